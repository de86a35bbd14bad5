/*
 * Checks how TDataType brings image frames to a bit depth: alpha becomes all or nothing, a palette
 * is kept or replaced, and pixels are matched to it with or without dithering. The fixture swaps
 * in its own global settings and subjects, so tests steer the outcome through FSettings and
 * FDialogs and read it from the frame and the two counters. Small bitmaps give hand-computed
 * results, while random ones are held against a slow reference or a single-threaded run.
 */
#include "Model/DataType.h"
#include "Model/ObserverBase.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace velto {

namespace {

// Counts notifications without looking at the subject, so each subject under test needs a counter
// of its own.
class TCounter : public IObserver {
public:
    void UpdateObserver(TSubject*) override { ++Count; }
    int Count = 0;
};

// The first frame plays the selected one, and an empty list means no selection. The pointers are
// not owned; the tests point them at local frames.
class TFakeWindow : public IImageWindow {
public:
    TVTImage* SelectedImage() override { return Frames.empty() ? nullptr : Frames.front(); }
    std::vector<TVTImage*> Images() override { return Frames; }
    void Render() override { ++Renders; }
    std::vector<TVTImage*> Frames;
    int Renders = 0;
};

// Global settings, subjects and a scripted dialog service for the length of a test.
class DataTypeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The previous settings pointer is kept so that TearDown can restore it. Each test gets
        // fresh fixture members, so values it writes to FSettings do not reach the next one.
        FSavedSetting = Setting;
        Setting = &FSettings;
        SubjectMngr = &FSubjects;
        SubjectMngr->FPaletteChanged->Attach(&FPaletteChanges);
        SubjectMngr->FImageChanged->Attach(&FImageChanges);
    }
    void TearDown() override
    {
        // These globals point into the fixture and must be reset before its members are destroyed.
        // The hook is cleared as well, since a test may have installed a lambda that refers to its
        // own locals, which are gone by now.
        SubjectMngr = nullptr;
        Setting = FSavedSetting;
        TDataType::SetShowQuestion(nullptr);
    }

    static bool OnlyPaletteColors(const TVTImage& frame)
    {
        for (int y = 0; y < frame.GetHeight(); ++y)
            for (int x = 0; x < frame.GetWidth(); ++x) {
                // A value of 0 is a fully transparent pixel and needs no palette entry.
                const uint32_t p = frame.FBitmap.GetPixel(x, y);
                if (p != 0 && frame.FPalette->GetPaletteIndex(p) < 0)
                    return false;
            }
        return true;
    }

    TGlobalSetting FSettings;
    TGlobalSetting* FSavedSetting = nullptr;
    TSubjectManager FSubjects;
    TCounter FPaletteChanges;
    TCounter FImageChanges;
    TScriptedDialogService FDialogs;
    TDataType FDataType;
};

// Spreads the colours by (7x + 3y) modulo their number, so the list must not be empty. Pixel (0,
// 0) gets the first colour, which lets the tests predict the head of an optimised palette.
TGPBitmap FewColorBitmap(int w, int h, const std::vector<uint32_t>& colors)
{
    TGPBitmap bitmap(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bitmap.SetPixel(x, y, colors[size_t(x * 7 + y * 3) % colors.size()]);
    return bitmap;
}

} // namespace

TEST_F(DataTypeTest, ThirtyTwoBitFramesAreLeftAlone)
{
    TVTImage frame(8, 8, bc32Bits);
    frame.FBitmap = test::RandomBitmap(8, 8, 1);
    const TGPBitmap before = frame.FBitmap.Clone();
    EXPECT_FALSE(FDataType.ProcessImage(frame));
    EXPECT_FALSE(FDataType.ProcessImageWithoutAsk(frame));
    EXPECT_TRUE(test::SameArgb(frame.FBitmap, before));
}

TEST_F(DataTypeTest, AlphaThresholdAt128)
{
    TVTImage frame(4, 1, bc24Bits);
    // Alpha 127 falls below the threshold and the whole pixel becomes 0; alpha 128 is kept,
    // blended over white and made opaque.
    frame.FBitmap.SetPixel(0, 0, 0x7F102030u);
    frame.FBitmap.SetPixel(1, 0, 0x80102030u);
    frame.FBitmap.SetPixel(2, 0, 0xFF102030u);
    frame.FBitmap.SetPixel(3, 0, 0x00000000u);
    EXPECT_TRUE(FDataType.ProcessImage(frame));
    EXPECT_EQ(frame.FBitmap.GetPixel(0, 0), 0u);
    // Over white at 128/255: each channel moves halfway-ish towards 255.
    const uint32_t blended = frame.FBitmap.GetPixel(1, 0);
    EXPECT_EQ(blended >> 24, 0xFFu);
    // Red is (16 * 128 + 255 * 127) / 255 = 135 and blue, from 48, is 151. The tolerance of 1
    // leaves the blend's rounding open.
    EXPECT_NEAR(int((blended >> 16) & 0xFF), (0x10 * 128 + 255 * 127) / 255, 1);
    EXPECT_NEAR(int(blended & 0xFF), (0x30 * 128 + 255 * 127) / 255, 1);
    EXPECT_EQ(frame.FBitmap.GetPixel(2, 0), 0xFF102030u);
    EXPECT_EQ(frame.FBitmap.GetPixel(3, 0), 0u);
    // Nothing left to change, still reported as processed.
    EXPECT_TRUE(FDataType.ProcessImage(frame));
}

TEST_F(DataTypeTest, FrameThatMatchesItsPaletteRaisesNoQuestion)
{
    FSettings.PaletteAction = TPaletteAction::paPrompt;
    TVTImage frame(6, 6, bc8Bits);
    // Two colours straight from the palette plus transparent pixels: the latter must not count as
    // a mismatch.
    frame.FBitmap = FewColorBitmap(6, 6, {frame.FPalette->GetPalette(3), frame.FPalette->GetPalette(200), 0});
    const TGPBitmap before = frame.FBitmap.Clone();
    EXPECT_TRUE(FDataType.ImageMatchesPalette(frame));
    EXPECT_TRUE(FDataType.ProcessImage(frame));
    EXPECT_TRUE(FDialogs.Questions.empty());
    EXPECT_TRUE(test::SameArgb(frame.FBitmap, before));
    EXPECT_EQ(FPaletteChanges.Count, 0);
}

TEST_F(DataTypeTest, QuestionClosedWithoutChoiceChangesThePalette)
{
    FSettings.PaletteAction = TPaletteAction::paPrompt;
    TVTImage frame(16, 16, bc4Bits);
    frame.FBitmap = FewColorBitmap(16, 16, {0xFF123456u, 0xFF654321u, 0xFFABCDEFu});
    // No answer is scripted, and the result must be that of the first choice.
    EXPECT_TRUE(FDataType.ProcessImage(frame));
    ASSERT_EQ(FDialogs.Questions.size(), 1u);
    const TQuestionRequest& question = FDialogs.Questions[0];
    EXPECT_EQ(question.Caption, "Palette Change");
    EXPECT_EQ(question.Message, "The palette is about to be changed!");
    EXPECT_EQ(question.Choices,
              QStringList({"Change the palette (recommended for 8 bit images)",
                           "Don't change the palette (recommended for 4 or 1 bit images)", "Automatic"}));
    // Optimised: the frame's own colours head the palette, black follows.
    EXPECT_EQ(frame.FPalette->GetPalette(0), 0xFF123456u);
    // Three colours fill entries 0 to 2, so black lands at 3.
    EXPECT_EQ(frame.FPalette->GetPalette(3), 0xFF000000u);
    EXPECT_TRUE(OnlyPaletteColors(frame));
    EXPECT_EQ(FPaletteChanges.Count, 1);
    // A choice that was not stored leaves the setting on prompt.
    EXPECT_EQ(FSettings.PaletteAction.Get(), TPaletteAction::paPrompt);
}

TEST_F(DataTypeTest, AnswerStoredAsDefaultIsNotAskedAgain)
{
    FSettings.PaletteAction = TPaletteAction::paPrompt;
    // Index 1 is the second choice, to keep the palette; stored as the default it turns the
    // setting into paNoChange.
    FDialogs.Answer({1, true, true});
    TVTImage frame(8, 8, bc8Bits);
    frame.FBitmap = FewColorBitmap(8, 8, {0xFF123456u, 0xFF654321u});
    // A copy by value, since the call below works on the palette the frame points to.
    const TVTPalette windows = *frame.FPalette;
    EXPECT_TRUE(FDataType.ProcessImage(frame));
    EXPECT_EQ(FSettings.PaletteAction.Get(), TPaletteAction::paNoChange);
    EXPECT_TRUE(frame.FPalette->IsEqual(windows)) << "the palette was kept";
    EXPECT_TRUE(OnlyPaletteColors(frame));

    frame.FBitmap = FewColorBitmap(8, 8, {0xFF111111u, 0xFF777777u});
    EXPECT_TRUE(FDataType.ProcessImage(frame));
    // Still one question after two passes: the second pass takes the stored setting.
    EXPECT_EQ(FDialogs.Questions.size(), 1u);
}

TEST_F(DataTypeTest, WithoutAServiceTheQuestionGoesToTheDialogHook)
{
    FSettings.PaletteAction = TPaletteAction::paPrompt;
    SetDialogService(nullptr);
    int shown = 0;
    // The hook stands in for the dialog and picks index 2, which must come back as paAutomatic.
    TDataType::SetShowQuestion([&](const TQuestionRequest& request) {
        ++shown;
        EXPECT_EQ(request.Choices.size(), 3);
        return TQuestionAnswer{2, true, false};
    });
    EXPECT_EQ(FDataType.GetPaletteOption(), TPaletteAction::paAutomatic);
    EXPECT_EQ(shown, 1);
    // Put back so that questions reach the fixture's scripted service again.
    SetDialogService(&FDialogs);
}

TEST_F(DataTypeTest, AutomaticDecisionByDepth)
{
    FSettings.PaletteAction = TPaletteAction::paAutomatic;
    const std::vector<uint32_t> colors = {0xFF123456u, 0xFF654321u};
    for (bool optimised4 : {false, true}) {
        FSettings.UseOptimizedPaletteFor4Bit = optimised4;
        TVTImage frame4(8, 8, bc4Bits);
        frame4.FBitmap = FewColorBitmap(8, 8, colors);
        FDataType.ProcessImageWithoutAsk(frame4);
        // Entry 0 tells which way the decision went: it holds the frame's first colour when the
        // palette was optimised. A 4-bit frame follows the setting here.
        EXPECT_EQ(frame4.FPalette->GetPalette(0) == 0xFF123456u, optimised4);
    }
    TVTImage frame8(8, 8, bc8Bits);
    frame8.FBitmap = FewColorBitmap(8, 8, colors);
    FDataType.ProcessImage(frame8);
    EXPECT_EQ(frame8.FPalette->GetPalette(0), 0xFF123456u);
    EXPECT_TRUE(FDialogs.Questions.empty());
}

TEST_F(DataTypeTest, EightBitsWithFewColorsKeepsThemExactly)
{
    std::vector<uint32_t> colors;
    // These 254 colours and the black from the faint pixels make 255, one short of the 256
    // entries. None has to be merged, and entry 255 keeps its Windows colour.
    for (int i = 0; i < 254; ++i)
        colors.push_back(0xFF000000u | uint32_t(i * 0x010203 + 0x050505));
    TVTImage frame(64, 64, bc32Bits);
    frame.FBitmap = FewColorBitmap(64, 64, colors);
    // Two nearly transparent pixels: black counts as a colour of the frame.
    frame.FBitmap.SetPixel(0, 0, 0x10FFFFFFu);
    frame.FBitmap.SetPixel(1, 0, 0x00000000u);
    const TGPBitmap before = frame.FBitmap.Clone();
    FDataType.Change(frame, bc8Bits, pmOptimized);
    EXPECT_EQ(frame.FDataType, bc8Bits);
    ASSERT_EQ(frame.FPalette->Count(), 256);
    std::set<uint32_t> head;
    // Collected in a set because, apart from entry 0, the order of the colours is left open.
    for (int i = 0; i < 255; ++i)
        head.insert(frame.FPalette->GetPalette(i));
    for (uint32_t c : colors)
        EXPECT_TRUE(head.count(c)) << std::hex << c;
    EXPECT_TRUE(head.count(0xFF000000u));
    // The first colour in scan order heads the table: the pixel at (0, 0) became black.
    EXPECT_EQ(frame.FPalette->GetPalette(0), 0xFF000000u);
    TVTPalette windows;
    windows.Resize(bc8Bits);
    windows.FillWin256();
    EXPECT_EQ(frame.FPalette->GetPalette(255), windows.GetPalette(255));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (y > 0 || x > 1) {
                ASSERT_EQ(frame.FBitmap.GetPixel(x, y), before.GetPixel(x, y)) << x << "," << y;
            }
    EXPECT_EQ(frame.FBitmap.GetPixel(0, 0), 0u);
    EXPECT_EQ(FPaletteChanges.Count, 1);
}

TEST_F(DataTypeTest, EveryReductionLeavesOnlyPaletteColors)
{
    // One source for all 18 combinations of depth, palette and dithering; each works on its own
    // clone.
    const TGPBitmap picture = test::RandomBitmap(48, 40, 21);
    for (bool dithering : {true, false}) {
        FSettings.Dithering = dithering;
        for (TBitCount bits : {bc1Bit, bc4Bits, bc8Bits}) {
            for (TPaletteMode mode : {pmOptimized, pmWindows, pmMacintosh}) {
                TVTImage frame(48, 40, bc32Bits);
                frame.FBitmap = picture.Clone();
                FDataType.Change(frame, bits, mode);
                EXPECT_EQ(frame.FPalette->Count(), PaletteCountOf(bits));
                EXPECT_TRUE(OnlyPaletteColors(frame)) << bits << " mode " << mode << " dither " << dithering;
                if (mode == pmOptimized) {
                    // An optimised palette must contain black even if the picture has none.
                    EXPECT_GE(frame.FPalette->GetPaletteIndex(0xFF000000u), 0);
                }
                for (int y = 0; y < 40; ++y)
                    for (int x = 0; x < 48; ++x) {
                        const uint32_t alpha = frame.FBitmap.GetPixel(x, y) >> 24;
                        ASSERT_TRUE(alpha == 0 || alpha == 255);
                        // Transparency has to follow the source alpha alone, whatever the depth,
                        // palette or dithering.
                        ASSERT_EQ(alpha == 0, (picture.GetPixel(x, y) >> 24) < 128);
                    }
            }
        }
    }
}

TEST_F(DataTypeTest, OneBitWindowsPaletteDitheredAndNot)
{
    TVTImage frame(2, 1, bc32Bits);
    frame.FBitmap.Fill(0xFF646464u);
    // Without dithering each pixel is matched by itself: 100 is nearer to 0 than to 255, so both
    // turn black.
    FSettings.Dithering = false;
    FDataType.Change(frame, bc1Bit, pmWindows);
    EXPECT_EQ(frame.FPalette->GetPalette(0), 0xFF000000u);
    EXPECT_EQ(frame.FPalette->GetPalette(1), 0xFFFFFFFFu);
    EXPECT_EQ(frame.FBitmap.GetPixel(0, 0), 0xFF000000u);
    EXPECT_EQ(frame.FBitmap.GetPixel(1, 0), 0xFF000000u);

    // 100 goes to black; 7/16 of its error lifts the next pixel to 143.75, nearer white.
    TVTImage dithered(2, 1, bc32Bits);
    dithered.FBitmap.Fill(0xFF646464u);
    FSettings.Dithering = true;
    FDataType.Change(dithered, bc1Bit, pmWindows);
    EXPECT_EQ(dithered.FBitmap.GetPixel(0, 0), 0xFF000000u);
    EXPECT_EQ(dithered.FBitmap.GetPixel(1, 0), 0xFFFFFFFFu);
}

TEST_F(DataTypeTest, DitheringKeepsTheAverageBrightness)
{
    TVTImage frame(64, 64, bc32Bits);
    frame.FBitmap.Fill(0xFF404040u);
    FSettings.Dithering = true;
    FDataType.Change(frame, bc1Bit, pmWindows);
    int white = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            white += frame.FBitmap.GetPixel(x, y) == 0xFFFFFFFFu;
    // Grey 64 of 255 over 4096 pixels asks for about 1028 white ones. The margin of 40 allows for
    // error that is lost at the picture's edges.
    EXPECT_NEAR(white, 64 * 64 * 64 / 255, 40);
}

// Plain error diffusion with a scan of every entry, to hold the fast search to it.
TGPBitmap ReferenceDither(const TGPBitmap& source, const TVTPalette& palette)
{
    // Starting from a clone lets pixels that are not written below keep their source value.
    TGPBitmap result = source.Clone();
    const int w = source.GetWidth(), h = source.GetHeight();
    // One spare column on each side and one spare row below, so the spreading needs no bounds
    // checks: x - 1 = -1 lands in column 0 and x + 1 = w in column w + 1. The error that falls
    // there is lost.
    std::vector<float> error(size_t(w + 2) * size_t(h + 1) * 3);
    auto at = [&](int x, int y, int c) -> float& {
        return error[(size_t(y) * size_t(w + 2) + size_t(x + 1)) * 3 + size_t(c)];
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = source.GetPixel(x, y);
            float v[3];
            for (int c = 0; c < 3; ++c)
                v[c] = std::clamp(float((p >> (16 - 8 * c)) & 0xFF) + at(x, y, c), 0.0f, 255.0f);
            int best = 0;
            float bestDistance = 0;
            for (int i = 0; i < palette.Count(); ++i) {
                float d = 0;
                for (int c = 0; c < 3; ++c) {
                    const float diff = v[c] - float((palette.GetPalette(i) >> (16 - 8 * c)) & 0xFF);
                    d += diff * diff;
                }
                // Strictly less, so the first of equally near entries wins. The fast search has to
                // settle ties in the same way for the pictures to be equal.
                if (i == 0 || d < bestDistance) {
                    best = i;
                    bestDistance = d;
                }
            }
            const uint32_t chosen = palette.GetPalette(best);
            for (int c = 0; c < 3; ++c) {
                // An error of 16 would be split into 7 to the right and 3, 5 and 1 to the row
                // below, which adds up to 16 again. Later pixels depend on earlier ones, so the
                // scan order is fixed.
                const float e = v[c] - float((chosen >> (16 - 8 * c)) & 0xFF);
                at(x + 1, y, c) += e * 7.0f / 16.0f;
                at(x - 1, y + 1, c) += e * 3.0f / 16.0f;
                at(x, y + 1, c) += e * 5.0f / 16.0f;
                at(x + 1, y + 1, c) += e * 1.0f / 16.0f;
            }
            // A transparent pixel still takes in and hands on error, but its own value is left
            // alone.
            if (p >> 24)
                result.SetPixel(x, y, 0xFF000000u | (chosen & 0xFFFFFFu));
        }
    return result;
}

TEST_F(DataTypeTest, DitherSearchEqualsAFullScan)
{
    for (TBitCount bits : {bc1Bit, bc4Bits, bc8Bits}) {
        for (TPaletteMode mode : {pmWindows, pmMacintosh}) {
            TVTImage frame(40, 30, bits);
            frame.FBitmap = test::RandomBitmap(40, 30, 17);
            // Alpha has to be settled first, because the reference tells transparent pixels from
            // the others by any non-zero alpha.
            FDataType.MakeImageOpaque(frame);
            // In the Windows mode the palette the frame was constructed with is used as it is.
            if (mode == pmMacintosh) {
                if (bits == bc1Bit)
                    frame.FPalette->FillMac2();
                else if (bits == bc4Bits)
                    frame.FPalette->FillMac16();
                else
                    frame.FPalette->FillMac256();
            }
            // Computed before DitherImage, which overwrites the frame's pixels.
            const TGPBitmap expected = ReferenceDither(frame.FBitmap, *frame.FPalette);
            FDataType.DitherImage(frame);
            EXPECT_TRUE(test::SameArgb(frame.FBitmap, expected)) << bits << " " << mode;
        }
    }
}

TEST_F(DataTypeTest, ChangeToTrueColorOnlyRetags)
{
    TVTImage frame(8, 8, bc8Bits);
    frame.FBitmap = test::RandomBitmap(8, 8, 5);
    const TGPBitmap before = frame.FBitmap.Clone();
    // Moving to 32 bits empties the palette and leaves the pixels as they are, so no palette
    // change is announced.
    FDataType.Change(frame, bc32Bits, pmOptimized);
    EXPECT_EQ(frame.FDataType, bc32Bits);
    EXPECT_EQ(frame.FPalette->Count(), 0);
    EXPECT_TRUE(test::SameArgb(frame.FBitmap, before));
    FDataType.Change(frame, bc24Bits, pmWindows);
    EXPECT_EQ(frame.FPalette->Count(), 0);
    EXPECT_EQ(FPaletteChanges.Count, 0);
    // A depth of 16 is not handled and must leave the frame at 24 bits.
    FDataType.Change(frame, TBitCount(16), pmWindows);
    EXPECT_EQ(frame.FDataType, bc24Bits);
}

TEST_F(DataTypeTest, WindowPassesRenderOnceWhenSomethingChanged)
{
    TVTImage a(4, 4, bc24Bits), b(4, 4, bc32Bits);
    TFakeWindow window;
    // The 32-bit frame comes first and is the selected one, so the pass over the selection has
    // nothing to do. The pass over all frames reaches the 24-bit one and renders once for the
    // whole window.
    window.Frames = {&b, &a};
    FDataType.ProcessWindowImage(window);
    EXPECT_EQ(window.Renders, 0);
    EXPECT_EQ(FImageChanges.Count, 0);
    FDataType.ProcessWindowImageAll(window);
    EXPECT_EQ(window.Renders, 1);
    EXPECT_EQ(FImageChanges.Count, 1);
    // The frame was already processed above, yet it renders again: a 24-bit frame is reported as
    // processed even if no pixel changes.
    window.Frames = {&a};
    FDataType.ProcessWindowImage(window);
    EXPECT_EQ(window.Renders, 2);
    EXPECT_EQ(FImageChanges.Count, 2);
    // With no frames the selection is null, and both passes must return without rendering.
    window.Frames.clear();
    FDataType.ProcessWindowImage(window);
    FDataType.ProcessWindowImageAll(window);
    EXPECT_EQ(window.Renders, 2);
}

TEST_F(DataTypeTest, UnditheredReductionInRowBandsGivesWhatOneThreadGives)
{
    // Large enough for row bands; every entry is matched per pixel, each band with its
    // own memory of the colours it met.
    const TGPBitmap picture = test::RandomBitmap(613, 509, 41);
    // Error diffusion would tie each row to the one above it; without it, pixels can be matched
    // independently.
    FSettings.Dithering = false;
    // The lambda builds a new frame and palette for each run and hands the result back through the
    // bitmap, so nothing carries over from one run to the other.
    EXPECT_TRUE(test::SameOnOneThreadAndAll(picture, [&](TGPBitmap& bitmap) {
        TVTImage frame(bitmap.GetWidth(), bitmap.GetHeight(), bc32Bits);
        frame.FBitmap = bitmap.Clone();
        FDataType.Change(frame, bc8Bits, pmOptimized);
        bitmap = frame.FBitmap.Clone();
    }));
}

} // namespace velto
