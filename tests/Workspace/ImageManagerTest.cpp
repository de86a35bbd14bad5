/*
 * Runs the image manager's commands on documents built in memory and checks what each leaves
 * behind: frames, selection, modified mark and last history step. Answers to dialogs are queued in
 * DocumentDialogs before the command runs. An empty queue or a std::nullopt entry makes the dialog
 * act as cancelled, and FShown records each dialog with its arguments. Questions and warnings go
 * to Messages, where PressButton sets the reply beforehand. Queue first, call second and check
 * third is therefore the order the tests follow. Opening another document within a test makes it
 * the one that Doc() and Modified() look at.
 */
#include "Workspace/ImageManager.h"

#include "EditingFixture.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Model/VTLayeredImage.h"
#include "Model/VTToolbar.h"
#include "Platform/PngCodec.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>

namespace velto {

namespace {

// The step texts compared with LastStep() end in the history type as a decimal number, so expected
// values are built from the enum and survive a renumbering.
QString Kind(THistoryType Type)
{
    return QString::number(int(Type));
}

class ImageManagerTest : public test::EditingTest {
protected:
    TImageManager& Manager() const { return *ImageMngr; }

    // A document of that kind with one frame per colour, every frame Side x Side at 32 bits.
    template <class TDoc> TfrmCanvas* OpenFrames(int Side, std::initializer_list<uint32_t> Colors)
    {
        // The frames must be of a kind with an FBitmap filled in 32-bit ARGB; colours are given
        // with full alpha so that later reads compare equal.
        auto doc = std::make_unique<TDoc>();
        for (const uint32_t color : Colors) {
            // The fill goes to the index AddNewImage returns, not to the loop count, so it reaches
            // the new frame wherever the document puts it.
            const int index = doc->AddNewImage(Side, Side, bc32Bits);
            EXPECT_GE(index, 0);
            doc->GetImage(index)->FBitmap.Fill(color);
        }
        // Tests start with the first frame selected, whatever adding the frames did to the
        // selection.
        doc->Select(0);
        return Open(std::move(doc));
    }
    // Frame comes first, then column and row; the coordinates are not checked, so they must lie
    // inside the frame.
    uint32_t Pixel(int Frame, int X, int Y) const { return Doc().GetImage(Frame)->FBitmap.ScanLine(Y)[X]; }
    // Each frame made by OpenFrames has one colour, so its top left pixel identifies it and this
    // list shows the frame order.
    std::vector<uint32_t> Corners() const
    {
        std::vector<uint32_t> colors;
        for (int i = 0; i < Doc().GetImageCount(); ++i)
            colors.push_back(Pixel(i, 0, 0));
        return colors;
    }
    // Writes the picture as a file in the test's folder, because ImportImage takes file names. A
    // failed encode or write is reported, and the path is returned all the same.
    QString WritePng(const QString& Name, const TGPBitmap& Picture) const
    {
        QByteArray png;
        EXPECT_TRUE(TPngCodec::Encode(Picture, png));
        const QString path = Folder + "/" + Name;
        EXPECT_TRUE(test::WriteAll(path, png));
        return path;
    }
    // Counts over every message recorded so far in the test, so an expected 1 also says that no
    // earlier command gave the same warning.
    int MessagesContaining(const QString& Text) const
    {
        return int(std::count_if(Messages.Messages.begin(), Messages.Messages.end(),
                                 [&](const TMessageRequest& m) { return m.Message.contains(Text); }));
    }
    bool Modified() const { return WinMngr->Selected()->GetModified(); }
};

TEST_F(ImageManagerTest, AnIconFormatThatExistsWarnsAndTheDialogComesBack)
{
    OpenFrames<TVTIcon>(32, {0xFFFF0000u});
    const int steps = Steps();
    // Two answers are queued: the first asks for the 32 x 32 format the icon already has, the
    // second cancels the dialog when it returns after the warning.
    DocumentDialogs.FIconImages = {TNewIconImageChoice{{32, 32, bc32Bits, false}, std::nullopt}, std::nullopt};
    Manager().AddNewImage();
    EXPECT_EQ(DocumentDialogs.FShown, (QStringList{"NewIconImage 1 0", "NewIconImage 1 0"}));
    EXPECT_EQ(MessagesContaining("There is already an image with this format"), 1);
    EXPECT_EQ(Doc().GetImageCount(), 1);
    // Neither the refused format nor the cancel may leave a history step.
    EXPECT_EQ(Steps(), steps);

    // A new size drawn from the listed frame, fitted, with its step.
    DocumentDialogs.FIconImages = {TNewIconImageChoice{{16, 16, bc32Bits, false}, 0}};
    Manager().AddNewImage();
    ASSERT_EQ(Doc().GetImageCount(), 2);
    EXPECT_EQ(Doc().Selected()->GetWidth(), 16);
    // The centre of the 16 x 16 frame is red, which proves that it was drawn from listed frame 0
    // and not left blank.
    EXPECT_EQ(Doc().Selected()->FBitmap.ScanLine(8)[8], 0xFFFF0000u);
    EXPECT_EQ(LastStep(), "frmMain/actNew/" + Kind(htImage));
}

TEST_F(ImageManagerTest, AFrameFromAnImageListedAfterTheInsertionTakesTheRightSource)
{
    auto doc = std::make_unique<TVTIcon>();
    doc->GetImage(doc->AddNewImage(32, 32, bc32Bits))->FBitmap.Fill(0xFFFF0000u);
    doc->GetImage(doc->AddNewImage(16, 16, bc32Bits))->FBitmap.Fill(0xFF0000FFu);
    doc->Select(0);
    Open(std::move(doc));
    // The rest of the test depends on the 16 x 16 frame being listed as item 1.
    ASSERT_EQ(Doc().GetImage(1)->GetWidth(), 16);
    // 24 x 24 goes between the two; listed item 1, the 16 x 16 frame, moves to index 2.
    DocumentDialogs.FIconImages = {TNewIconImageChoice{{24, 24, bc32Bits, false}, 1}};
    Manager().AddNewImage();
    ASSERT_EQ(Doc().GetImageCount(), 3);
    // The new frame takes index 1, the same number the dialog answer gave for its source.
    ASSERT_EQ(Doc().SelectedIndex(), 1);
    EXPECT_EQ(Doc().Selected()->GetWidth(), 24);
    // Blue comes from the 16 x 16 frame. Reading index 1 after the insertion would find the new
    // frame itself, and index 0 would give red.
    EXPECT_EQ(Doc().Selected()->FBitmap.ScanLine(12)[12], 0xFF0000FFu);
}

TEST_F(ImageManagerTest, ImportIntoACursorFillsAnEmptyFrameOfTheFormatOrRefuses)
{
    auto doc = std::make_unique<TVTCursor>();
    doc->AddNewImage(48, 48, bc32Bits);
    doc->AddNewImage(32, 32, bc32Bits);
    // The 48 x 48 frame is selected, so the import has to find the 32 x 32 frame by its format and
    // move the selection there.
    doc->Select(0);
    Open(std::move(doc));
    ASSERT_EQ(Doc().GetImage(1)->GetWidth(), 32);
    const QString file = WritePng("green.png", [] {
        TGPBitmap b(32, 32);
        b.Fill(0xFF00FF00u);
        return b;
    }());
    // Pixels as they are before the import, kept for the comparison after Undo.
    const TGPBitmap before = Doc().GetImage(1)->FBitmap.Clone();
    DocumentDialogs.FCursors = {TNewCursorChoice{32, 32, bc32Bits, true}};
    Manager().ImportImage(QStringList{file});
    EXPECT_EQ(DocumentDialogs.FShown, QStringList{"NewCursorFormat 1024"});
    // The count stays at 2 because the picture goes into the existing empty frame instead of a new
    // one.
    ASSERT_EQ(Doc().GetImageCount(), 2);
    EXPECT_EQ(Doc().SelectedIndex(), 1);
    EXPECT_EQ(Pixel(1, 5, 5), 0xFF00FF00u);
    EXPECT_EQ(LastStep(), "frmMain/actImportImage/" + Kind(htImage));
    // Undo gives the frame back exactly.
    HistoryMngr->Undo();
    EXPECT_TRUE(test::SameArgb(Doc().GetImage(1)->FBitmap, before));
    // Redo puts the green picture back, so the second import meets a frame that is no longer
    // empty.
    HistoryMngr->Redo();

    // Now the frame shows pixels: the command refuses.
    const int steps = Steps();
    DocumentDialogs.FCursors = {TNewCursorChoice{32, 32, bc32Bits, true}};
    Manager().ImportImage(QStringList{file});
    EXPECT_EQ(MessagesContaining("There is already an image with this format"), 1);
    EXPECT_EQ(Doc().GetImageCount(), 2);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(ImageManagerTest, APictureImportedIntoAnAnimatedCursorFollowsTheImportOption)
{
    // Red left half and blue right half, split at x = 500, so a result shows which part of the
    // picture it came from.
    TGPBitmap picture(1000, 700);
    for (int y = 0; y < 700; ++y)
        for (int x = 0; x < 1000; ++x)
            picture.ScanLine(y)[x] = x < 500 ? 0xFFFF0000u : 0xFF0000FFu;
    const QString file = WritePng("wide.png", picture);
    struct TCase {
        TResizeAction Action;
        int Frames;
    };
    // Resize and crop each add a second frame, while the advanced action leaves the document with
    // its one frame here.
    for (const TCase c :
         {TCase{TResizeAction::raResize, 2}, TCase{TResizeAction::raCrop, 2}, TCase{TResizeAction::raAdvanced, 1}}) {
        // Names the failing action in the output, since all three cases share the same checks.
        SCOPED_TRACE(int(c.Action));
        OpenFrames<TVTAni>(256, {0xFF000000u});
        Setting->ImportAction = c.Action;
        Manager().ImportImage(QStringList{file});
        ASSERT_EQ(Doc().GetImageCount(), c.Frames);
        // The width sets the scale: 700 * 256 / 1000 is 179.2, so 179 rows are filled, and of the
        // 77 left over 38 lie above the picture.
        if (c.Action == TResizeAction::raResize) {
            // 256 x 179, centred from row 38: rows above are clear, the halves keep their sides.
            EXPECT_EQ(Pixel(1, 128, 10) >> 24, 0u);
            // The colour border falls at column 128 after scaling, so columns 20 and 236 lie well
            // inside the red and the blue half.
            EXPECT_EQ(Pixel(1, 20, 128), 0xFFFF0000u);
            EXPECT_EQ(Pixel(1, 236, 128), 0xFF0000FFu);
            EXPECT_EQ(LastStep(), "frmMain/actImportImage/" + Kind(htImage));
        } else if (c.Action == TResizeAction::raCrop) {
            // Red in both opposite corners means that all 256 columns come from x below 500. A
            // crop from the middle, columns 372 to 627, would end in blue.
            EXPECT_EQ(Pixel(1, 0, 0), 0xFFFF0000u);
            EXPECT_EQ(Pixel(1, 255, 255), 0xFFFF0000u);
        }
        // Closes the document so that the next action starts with a fresh one-frame cursor.
        WinMngr->DestroyAll();
    }
}

TEST_F(ImageManagerTest, DeletingKeepsAtLeastOneFrame)
{
    OpenFrames<TVTAni>(32, {0xFF110000u, 0xFF220000u, 0xFF330000u});
    // The list is out of order, names every frame and adds 7 and -1, which are no frames at all.
    DocumentDialogs.FDeletes = {std::vector<int>{0, 2, 1, 7, -1}};
    Messages.PressButton(TMsgDlgBtn::mbYes);
    Manager().DeleteMultipleImage();
    // Frames 1 and 2 go and frame 0 stays, although the list asked for all three.
    EXPECT_EQ(Corners(), std::vector<uint32_t>{0xFF110000u});
    EXPECT_TRUE(Modified());

    // With one frame left the single delete asks nothing and deletes nothing.
    const size_t asked = Messages.Messages.size();
    // The comparison with the earlier message count is what shows that no question was asked.
    Manager().DeleteImage();
    EXPECT_EQ(Messages.Messages.size(), asked);
    EXPECT_EQ(Doc().GetImageCount(), 1);

    // No to the question keeps the frames; Yes deletes the selected one.
    OpenFrames<TVTIcon>(32, {0xFF010101u});
    DocumentDialogs.FIconImages = {TNewIconImageChoice{{16, 16, bc32Bits, false}, std::nullopt}};
    // Adds a 16 x 16 frame, which becomes the selected one, so the deletes below are aimed at it.
    Manager().AddNewImage();
    ASSERT_EQ(Doc().GetImageCount(), 2);
    Messages.PressButton(TMsgDlgBtn::mbNo);
    Manager().DeleteImage();
    EXPECT_EQ(Doc().GetImageCount(), 2);
    Messages.PressButton(TMsgDlgBtn::mbYes);
    Manager().DeleteImage();
    EXPECT_EQ(Doc().GetImageCount(), 1);
    // The 32 x 32 frame is the one left, so Yes removed the selected frame and not the first.
    EXPECT_EQ(Doc().Selected()->GetWidth(), 32);
}

TEST_F(ImageManagerTest, DeletingLayersGoesThroughTheLayerManagerAsOneStep)
{
    auto doc = std::make_unique<TVTLayeredImage>();
    doc->AddNewImage(8, 8, bc32Bits);
    doc->AddNewImage(8, 8, bc32Bits);
    doc->AddNewImage(8, 8, bc32Bits);
    doc->Select(0);
    Open(std::move(doc));
    // Two of the three layers are named, so one remains without the last-frame rule coming into
    // play.
    DocumentDialogs.FDeletes = {std::vector<int>{0, 1}};
    Manager().DeleteMultipleImage();
    EXPECT_EQ(Doc().GetImageCount(), 1);
    // Layers are deleted without a question, unlike the frames of the animated cursor above, and
    // so no button is set beforehand.
    EXPECT_TRUE(Messages.Messages.empty());
    // Both the command name and the type htLayer are those of the layer list, not of the frame
    // commands.
    EXPECT_EQ(LastStep(), "frmLayers/actDeleteLayer/" + Kind(htLayer));
}

TEST_F(ImageManagerTest, MovesAndReverseChangeTheOrderAndMarkOnlyWhenTheyDo)
{
    OpenFrames<TVTToolbar>(16, {0xFF000001u});
    // With one frame the reversed order equals the old one, so the document must stay unmarked.
    Manager().ReverseFrames();
    EXPECT_FALSE(Modified());

    OpenFrames<TVTAni>(16, {0xFF000001u, 0xFF000002u, 0xFF000003u});
    // Frame 0 is selected and has nowhere to go up; the same holds below for moving down from the
    // last index, 2.
    Manager().MoveUpFrame();
    EXPECT_FALSE(Modified());
    Doc().Select(2);
    Manager().MoveDownFrame();
    EXPECT_FALSE(Modified());
    EXPECT_EQ(Corners(), (std::vector<uint32_t>{0xFF000001u, 0xFF000002u, 0xFF000003u}));
    Doc().Select(0);
    // Swaps the selected frame 0 with frame 1, so the colours 1, 2, 3 become 2, 1, 3.
    Manager().MoveDownFrame();
    EXPECT_EQ(Corners(), (std::vector<uint32_t>{0xFF000002u, 0xFF000001u, 0xFF000003u}));
    EXPECT_TRUE(Modified());
    // The mark is cleared before each further command so that the command has to set it itself.
    WinMngr->Selected()->SetModified(false);
    Manager().ReverseFrames();
    // 2, 1, 3 read backwards is 3, 1, 2.
    EXPECT_EQ(Corners(), (std::vector<uint32_t>{0xFF000003u, 0xFF000001u, 0xFF000002u}));
    EXPECT_TRUE(Modified());
    WinMngr->Selected()->SetModified(false);
    Doc().Select(1);
    // Frame 1 of 3, 1, 2 swaps with the one before it, which gives 1, 3, 2.
    Manager().MoveUpFrame();
    EXPECT_EQ(Corners(), (std::vector<uint32_t>{0xFF000001u, 0xFF000003u, 0xFF000002u}));
    EXPECT_TRUE(Modified());
}

TEST_F(ImageManagerTest, AddDuplicateAndStepRecordTheirStepsOnFrameLists)
{
    OpenFrames<TVTAni>(16, {0xFF000001u, 0xFF000002u});
    Doc().Select(1);
    // Copies the selected frame 1; the copy lands at index 2, is selected, and has the same
    // colour.
    Manager().DuplicateFrames();
    ASSERT_EQ(Doc().GetImageCount(), 3);
    EXPECT_EQ(Doc().SelectedIndex(), 2);
    EXPECT_EQ(Pixel(2, 3, 3), 0xFF000002u);
    EXPECT_EQ(LastStep(), "frmMain/actDuplicateFrame/" + Kind(htImage));
    // No dialog answer is queued, yet a frame is added: an animated cursor does not need one here.
    Manager().AddNewImage();
    ASSERT_EQ(Doc().GetImageCount(), 4);
    EXPECT_EQ(LastStep(), "frmMain/actNew/" + Kind(htImage));

    Doc().Select(0);
    EXPECT_FALSE(Manager().HasPrevImage());
    EXPECT_TRUE(Manager().HasNextImage());
    Manager().NextImage();
    EXPECT_EQ(Doc().SelectedIndex(), 1);
    Manager().PrevImage();
    // The first call goes from index 1 to 0 and the second must stay at 0.
    Manager().PrevImage();
    EXPECT_EQ(Doc().SelectedIndex(), 0);
    Doc().Select(3);
    EXPECT_FALSE(Manager().HasNextImage());
}

TEST_F(ImageManagerTest, ADepthChangeIsOneStepThatUndoReturnsExactly)
{
    auto doc = std::make_unique<TVTIcon>();
    doc->AddNewImage(16, 16, bc32Bits);
    // A second frame of the same size at 8 bits makes a change of the first frame to 8 bits a
    // clash.
    doc->AddNewImage(16, 16, bc8Bits);
    doc->Select(0);
    Open(std::move(doc));
    Doc().Select(0);
    ASSERT_EQ(Doc().Selected()->FDataType, bc32Bits);
    TGPBitmap& bmp = Doc().Selected()->FBitmap;
    // Half-transparent pixels that differ everywhere, for example 0x80F00040 at x 15, y 0. A
    // 24-bit frame cannot hold that alpha, so Undo can match only by restoring stored pixels.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            bmp.ScanLine(y)[x] = 0x80000000u | uint32_t(x * 16) << 16 | uint32_t(y * 16) << 8 | 0x40u;
    // The pixels were written directly, past the history, so a step is recorded for them before
    // the command under test adds its own.
    HistoryMngr->AddToHistory("frmTools", "actBrush", htImage);
    const TGPBitmap before = bmp.Clone();
    // 8 bits exists at this size already.
    Manager().ChangeDataType(bc8Bits, pmOptimized);
    EXPECT_EQ(MessagesContaining("There is already an image with this format"), 1);
    // No 24-bit frame exists at this size, so this change goes through where the one to 8 bits was
    // refused.
    Manager().ChangeDataType(bc24Bits, pmWindows);
    ASSERT_EQ(Doc().Selected()->FDataType, bc24Bits);
    EXPECT_EQ(LastStep(), "Menu/14-14.Menu/" + Kind(htImage));
    HistoryMngr->Undo();
    EXPECT_EQ(Doc().Selected()->FDataType, bc32Bits);
    // Reads the frame from the document again, as the conversion and Undo may have replaced its
    // bitmap.
    EXPECT_TRUE(test::SameArgb(Doc().Selected()->FBitmap, before));

    // An animated cursor keeps one size on all frames: the step is for all of them.
    OpenFrames<TVTAni>(16, {0xFF000001u, 0xFF000002u});
    Manager().ChangeDataType(bc4Bits, pmWindows);
    EXPECT_EQ(LastStep(), "Menu/14-14.Menu/" + Kind(htAllImages));
}

TEST_F(ImageManagerTest, TheHotSpotIsStoredAndMarkedOnlyOnOk)
{
    OpenFrames<TVTCursor>(32, {0xFF000000u});
    Manager().SetHotSpot();
    // The dialog gets the current point and the largest one allowed, 31 on each axis for a 32 x 32
    // frame. No answer is queued, so it counts as cancelled.
    EXPECT_EQ(DocumentDialogs.FShown, QStringList{"HotSpot 0 0 31 31"});
    EXPECT_FALSE(Modified());
    DocumentDialogs.FHotSpots = {QPoint(5, 7)};
    Manager().SetHotSpot();
    auto* frame = dynamic_cast<TVTImageCursor*>(Doc().Selected());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->FHotSpotX, 5);
    EXPECT_EQ(frame->FHotSpotY, 7);
    EXPECT_TRUE(Modified());

    // From the tool: the previous tool first, then the dialog at the clicked point.
    DocumentDialogs.FHotSpots = {QPoint(40, -3)};
    // The dialog starts at the clicked 3, 4 and not at the stored 5, 7. Its answer 40, -3 is then
    // pulled into the range 0 to 31, giving 31, 0.
    Manager().SetHotSpotFromTool(3, 4);
    EXPECT_EQ(DocumentDialogs.FShown.last(), "HotSpot 3 4 31 31");
    EXPECT_NE(std::find(Fixture->Log.begin(), Fixture->Log.end(), "SelectPreviousTool"), Fixture->Log.end());
    EXPECT_EQ(frame->FHotSpotX, 31);
    EXPECT_EQ(frame->FHotSpotY, 0);

    // An animated cursor keeps one hot spot for the document.
    OpenFrames<TVTAni>(16, {0xFF000000u});
    DocumentDialogs.FHotSpots = {QPoint(2, 9)};
    Manager().SetHotSpot();
    // The values are read from the document itself, not from a frame.
    EXPECT_EQ(dynamic_cast<TVTAni&>(Doc()).FHotSpotX, 2);
    EXPECT_EQ(dynamic_cast<TVTAni&>(Doc()).FHotSpotY, 9);
}

TEST_F(ImageManagerTest, NameAndAuthorHoldWhatTheAnimatedCursorFileStores)
{
    OpenFrames<TVTAni>(32, {0xFF102030u});
    // A cancelled dialog must not mark the document.
    DocumentDialogs.FAuthors = {std::nullopt};
    Manager().SetAuthor();
    EXPECT_FALSE(Modified());
    DocumentDialogs.FAuthors = {TAuthorChoice{QString::fromUtf8("Café"), QString::fromUtf8("日本")}};
    Manager().SetAuthor();
    EXPECT_TRUE(Modified());
    auto& ani = dynamic_cast<TVTAni&>(Doc());
    // The file's text is single-byte: é fits, but neither of the two Japanese characters does, and
    // each becomes a question mark. This happens when the answer is stored, so the document
    // already shows what a save will keep.
    EXPECT_EQ(ani.FArtist, "??");
    const QString file = Folder + "/named.ani";
    ASSERT_TRUE(ani.SaveToFile(file));
    // A separate document reads the file, so the names come from the saved bytes and not from
    // memory.
    TVTAni read;
    ASSERT_TRUE(read.LoadFromFile(file));
    EXPECT_EQ(read.FName, QString::fromUtf8("Café"));
    EXPECT_EQ(read.FArtist, "??");
}

TEST_F(ImageManagerTest, FrameRatesAreClampedAndSkippedWhenTheFramesChanged)
{
    OpenFrames<TVTAni>(16, {0xFF000001u, 0xFF000002u, 0xFF000003u});
    // Index 7 is beyond the three frames, and the dialog opens with 0 in its place.
    Manager().SetFrameRate(7);
    EXPECT_EQ(DocumentDialogs.FShown, QStringList{"FrameRates 3 0"});
    EXPECT_FALSE(Modified());
    // One bad value per frame: zero and NaN both become the lowest rate, 0.1, and 1e300 becomes
    // the largest int, 2147483647.
    DocumentDialogs.FRates = {std::vector<double>{0, std::numeric_limits<double>::quiet_NaN(), 1e300}};
    Manager().SetFrameRate(1);
    // Looks the frame up on each call, so no pointer is held when a frame is deleted further down.
    auto rate = [this](int i) { return dynamic_cast<TVTImageAni*>(Doc().GetImage(i))->GetFrameRate(); };
    EXPECT_DOUBLE_EQ(rate(0), 0.1);
    EXPECT_DOUBLE_EQ(rate(1), 0.1);
    EXPECT_DOUBLE_EQ(rate(2), 2147483647.0);
    EXPECT_TRUE(Modified());

    // A frame deleted while the dialog was open leaves the rates as they were.
    DocumentDialogs.FRates = {std::vector<double>{1, 2, 3}};
    // The hook runs while the dialog is open. It leaves two frames, so the three returned rates no
    // longer fit the document.
    DocumentDialogs.FOnFrameRates = [this] { Doc().DeleteImage(2); };
    Manager().SetFrameRate(0);
    EXPECT_DOUBLE_EQ(rate(0), 0.1);
    EXPECT_DOUBLE_EQ(rate(1), 0.1);
}

TEST_F(ImageManagerTest, TheStripColourIsStoredOnOk)
{
    OpenFrames<TVTToolbar>(16, {0xFF000001u, 0xFF000002u});
    const uint32_t initial = dynamic_cast<TVTToolbar&>(Doc()).FTranspColor;
    // No colour is queued, so this is the cancelled case: the colour and the mark stay as they
    // were.
    Manager().SetToolbarTransparenColor();
    EXPECT_EQ(dynamic_cast<TVTToolbar&>(Doc()).FTranspColor, initial);
    EXPECT_FALSE(Modified());
    DocumentDialogs.FColors = {0xFF00FF00u};
    Manager().SetToolbarTransparenColor();
    EXPECT_EQ(dynamic_cast<TVTToolbar&>(Doc()).FTranspColor, 0xFF00FF00u);
    EXPECT_TRUE(Modified());
    // The first dialog was offered the document's own colour, written in hexadecimal.
    EXPECT_EQ(DocumentDialogs.FShown.first(), "TransparentColor 16 " + QString::number(initial, 16));
}

TEST_F(ImageManagerTest, TheCursorTestSeesAFreshFileThatIsGoneAfterwards)
{
    OpenFrames<TVTAni>(32, {0xFF000001u, 0xFF000002u});
    QStringList seen;
    // The hook runs while the test window is open, the one moment at which the file has to exist.
    DocumentDialogs.FOnCursorTest = [&](const QString& FileName) {
        QFile file(FileName);
        // A failed assertion leaves the lambda alone, not the test; the name is then missing from
        // seen and the size check below fails.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // A RIFF file starts with its tag, four bytes of length and the form type, so the type
        // sits at offset 8, and ACON marks an animated cursor.
        const QByteArray head = file.read(12);
        EXPECT_EQ(head.left(4), "RIFF");
        EXPECT_EQ(head.mid(8, 4), "ACON");
        seen << FileName;
    };
    Manager().TestCutsor();
    Manager().TestCutsor();
    ASSERT_EQ(seen.size(), 2);
    // Each run uses a new name, even though the file of the run before is already gone.
    EXPECT_NE(seen[0], seen[1]);
    for (const QString& name : seen) {
        EXPECT_TRUE(QFileInfo(name).fileName().startsWith("test"));
        EXPECT_TRUE(name.endsWith(".cur"));
        EXPECT_FALSE(QFile::exists(name));
    }

    // A work folder that cannot be made: the message, and no test window.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    // An ordinary file stands where a parent folder is needed, so no folder can be made below it.
    ASSERT_TRUE(test::WriteAll(Folder + "/plain", "x"));
    qputenv("XDG_DATA_HOME", (Folder + "/plain/data").toUtf8());
    Manager().TestCutsor();
    // Put back before the checks, because the environment belongs to the whole process and other
    // tests read it too.
    qputenv("XDG_DATA_HOME", saved);
    EXPECT_EQ(seen.size(), 2);
    EXPECT_EQ(MessagesContaining("Cannot save file"), 1);
}

// An icon has no hot spot, author, frame rates or strip colour, so these commands must return
// before they show a dialog.
TEST_F(ImageManagerTest, CommandsForOtherKindsDoNothing)
{
    OpenFrames<TVTIcon>(16, {0xFF000001u});
    Manager().SetHotSpot();
    Manager().SetAuthor();
    Manager().SetFrameRate(0);
    Manager().SetToolbarTransparenColor();
    Manager().TestCutsor();
    Manager().DuplicateFrames();
    Manager().CreateSnapshot();
    // The snapshot command does apply to an icon, and its entry is the only one recorded.
    EXPECT_EQ(DocumentDialogs.FShown, QStringList{"Snapshot"});
    EXPECT_EQ(Doc().GetImageCount(), 1);
    EXPECT_FALSE(Modified());
}

} // namespace

} // namespace velto
