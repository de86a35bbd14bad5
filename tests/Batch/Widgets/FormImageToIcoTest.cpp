/*
 * Checks the icon wizards, mainly the Windows one, against frames built independently of the form.
 * The expected frame of a row is made by calling TIOManager directly on the same source, then
 * compared pixel by pixel with the wizard's preview, with the control that shows it, or with the
 * icon that OK produces. The row tables tie it together, since they supply box names, sizes,
 * depths and settings keys for both the form and the expectations. A picture must be open before a
 * wizard runs, and closing a wizard stores its choices for the next one.
 */
#include "Batch/Widgets/FormImageToIco.h"
#include "Batch/Widgets/FormImageToAndroidIco.h"
#include "Batch/Widgets/FormImageToIPhoneIco.h"
#include "Batch/Widgets/FormImageToMacIco.h"
#include "Formats/IOManager.h"
#include "Model/History.h"
#include "Model/VTImage.h"
#include "WizardFixture.h"
#include "Workspace/GDIImage.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>

#include <set>
#include <tuple>

namespace velto {
namespace {

using WindowsIconWizard = test::WizardFixture;

// What a row's preview control must show: the frame at its own size in the middle of a
// transparent control.
TGPBitmap ExpectedPreview(const TVTImage& Frame, int Width, int Height)
{
    // The background is white with zero alpha. The frame must not be larger than the control, or
    // the offsets below would turn negative.
    TGPBitmap expected(Width, Height);
    expected.Fill(0x00FFFFFF);
    // Integer division rounds down, so an odd spare pixel goes to the right or bottom: a 16 pixel
    // frame in a 49 pixel control starts at 16 and leaves 17 behind it.
    const int left = (Width - Frame.GetWidth()) / 2;
    const int top = (Height - Frame.GetHeight()) / 2;
    for (int y = 0; y < Frame.GetHeight(); ++y)
        for (int x = 0; x < Frame.GetWidth(); ++x)
            expected.SetPixel(left + x, top + y, Frame.FBitmap.GetPixel(x, y));
    return expected;
}

// Wraps a copy of the picture as a 32-bit image, so the caller keeps its own bitmap and can go on
// using it.
std::unique_ptr<TVTImage> SourceOf(const TGPBitmap& Picture)
{
    auto source = std::make_unique<TVTImage>(Picture.GetWidth(), Picture.GetHeight(), bc32Bits);
    source->FBitmap = Picture.Clone();
    return source;
}

// The frame the road makes for a row from a source.
std::unique_ptr<TVTIcon> FrameFor(const TVTImage& Source, const TWizardRow& Row, TSharpenLevel Sharpen, bool Windows)
{
    // The target is a whole icon because that is what the conversion fills; callers read the new
    // frame through Selected().
    auto icon = std::make_unique<TVTIcon>();
    TIOManager::CreateImageFromImage(*icon, Source, Row.Width, Row.Height, Row.Bits, Sharpen, Windows);
    return icon;
}

// Returns a set, so comparisons depend on which boxes are ticked and not on row order.
std::set<QString> Checked(const TfrmIconWizard& Form)
{
    std::set<QString> names;
    for (size_t i = 0; i < Form.Rows().size(); ++i)
        if (Form.Box(i)->isChecked())
            names.insert(Form.Box(i)->objectName());
    return names;
}

// Reads the static row table and not the form, so the expected names do not depend on the state
// under test. Pick is a plain function pointer, so a lambda passed here cannot capture anything.
std::set<QString> RowNames(bool (*Pick)(const TWizardRow&))
{
    std::set<QString> names;
    for (const TWizardRow& row : ImageToIcoRows())
        if (Pick(row))
            names.insert(QString::fromLatin1(row.Box));
    return names;
}

TEST_F(WindowsIconWizard, CommandsNeedAWindowAndOpenTheirWizards)
{
    for (const char* name : {"actCreateWinIco", "actCreateMacIco", "actCreateAndroidIco", "actCreateiPhoneIco"})
        EXPECT_FALSE(IsEnabled(name)) << name;
    ASSERT_NE(OpenPicture(Photo()), nullptr);
    struct TCase {
        const char* Command;
        QString Caption;
        size_t Boxes;
        int Previews;
    };
    // Rows and previews are counted separately because some rows have a box but no picture: 25 -
    // 22 = 3 in the Windows wizard and 15 - 10 = 5 in the Macintosh one.
    const TCase cases[] = {{"actCreateWinIco", "Windows Icon From Image", 25, 22},
                           {"actCreateMacIco", "Macintosh Icon From Image", 15, 10},
                           {"actCreateAndroidIco", "Android Icon From Image", 6, 6},
                           {"actCreateiPhoneIco", "iOS Icon From Image", 8, 8}};
    for (const TCase& c : cases) {
        EXPECT_TRUE(IsEnabled(c.Command)) << c.Command;
        // The base class is enough here, since titles, rows, boxes and previews are shared by all
        // four wizards.
        RunWizard<TfrmIconWizard>(c.Command, [&](TfrmIconWizard& form) {
            EXPECT_EQ(form.windowTitle(), c.Caption);
            EXPECT_EQ(form.Rows().size(), c.Boxes);
            int previews = 0;
            for (size_t i = 0; i < form.Rows().size(); ++i) {
                EXPECT_EQ(form.Box(i)->text(), QString::fromLatin1(form.Rows()[i].Caption));
                EXPECT_TRUE(form.Box(i)->isVisible());
                if (form.Image(i)) {
                    ++previews;
                    EXPECT_NE(form.PreviewFrame(form.Rows()[i]), nullptr) << form.Rows()[i].Box;
                }
            }
            EXPECT_EQ(previews, c.Previews);
            QTest::keyClick(&form, Qt::Key_Escape);
            EXPECT_FALSE(form.isVisible());
        });
    }
    // Four wizards were opened and left with Escape, so the picture's own window must still be the
    // only one.
    EXPECT_EQ(WinMngr->GetCount(), 1);
}

TEST_F(WindowsIconWizard, PreviewsShowTheFramesAtTheirSizeInTheMiddleOfTheirControls)
{
    // A wide picture: every square frame gets transparent margins above and below.
    for (const auto& [width, height] : {std::pair{300, 200}, std::pair{100, 50}}) {
        const TGPBitmap picture = Photo(width, height);
        ASSERT_NE(OpenPicture(picture), nullptr);
        const std::unique_ptr<TVTImage> source = SourceOf(picture);
        RunWizard<TfrmImageToIco>("actCreateWinIco", [&](TfrmImageToIco& form) {
            for (size_t i = 0; i < form.Rows().size(); ++i) {
                const TWizardRow& row = form.Rows()[i];
                // A negative Index marks a row without a preview, so there is no image control and
                // no frame to compare.
                if (row.Index < 0) {
                    EXPECT_EQ(form.Image(i), nullptr);
                    continue;
                }
                const std::unique_ptr<TVTIcon> made = FrameFor(*source, row, slNone, true);
                const TVTImage* frame = form.PreviewFrame(row);
                ASSERT_NE(frame, nullptr) << row.Box;
                EXPECT_TRUE(TGDIBitmap::IsEqual(frame->FBitmap, made->Selected()->FBitmap)) << row.Box;
                TGDIImage* image = form.Image(i);
                // The control name swaps the two-letter prefix of the box name: cbXP48 gives
                // imgXP48.
                EXPECT_EQ(image->objectName(), "img" + QString::fromLatin1(row.Box).mid(2));
                // The panel exceeds the preview by four pixels in each direction, so a 48 x 48
                // preview needs a 52 x 52 panel.
                EXPECT_EQ(form.Panel(i)->size(), QSize(row.PreviewWidth + 4, row.PreviewHeight + 4));
                ASSERT_NE(image->GetBitmap(), nullptr);
                EXPECT_TRUE(TGDIBitmap::IsEqual(*image->GetBitmap(),
                                                ExpectedPreview(*frame, row.PreviewWidth, row.PreviewHeight)))
                    << row.Box;
                // The picture's aspect inside the square frame: rows outside its height stay
                // transparent, the rows inside are covered (whole rows for 100 x 50).
                if (width != 100)
                    continue;
                // For 100 x 50 and a 48 pixel row, covered is 48 * 50 / 100 = 24 and top is (48 -
                // 24) / 2 = 12, so rows 12 to 35 hold the picture. With 300 x 200 a 16 pixel row
                // would cover 10.67 rows, which has no sharp edge to test.
                const int covered = row.Width * height / width;
                const int top = (row.Height - covered) / 2;
                for (int y = 0; y < row.Height; ++y) {
                    const bool inside = y >= top && y < top + covered;
                    // The top byte of a pixel is its alpha. One column in the middle is enough,
                    // because the picture spans the full width of the frame.
                    const uint32_t alpha = frame->FBitmap.GetPixel(row.Width / 2, y) >> 24;
                    EXPECT_EQ(alpha != 0, inside) << row.Box << " row " << y;
                }
            }
        });
    }
}

TEST_F(WindowsIconWizard, LayeredPicturesPreviewTheCompositeOfTheirVisibleLayers)
{
    auto doc = std::make_unique<TVTLayeredImage>();
    doc->InsertNewImage(120, 80, bc32Bits);
    doc->InsertNewImage(120, 80, bc32Bits);
    doc->GetImage(0)->FBitmap.Fill(0x00FFFFFF);
    // Only the upper 40 of 80 rows become opaque; the lower half of this layer stays transparent.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            doc->GetImage(0)->FBitmap.SetPixel(x, y, 0xFF2040E0);
    doc->GetImage(1)->FBitmap = Photo(120, 80);
    // Selects a single layer on purpose: a preview taken from the selected layer alone would
    // differ from the composite.
    doc->Select(0);
    // Rendered before the document is handed over, because the move into Open leaves doc empty.
    TGPBitmap composite(120, 80);
    composite.Fill(0x00FFFFFF);
    doc->RenderToBitmap(composite);
    ASSERT_NE(Open(std::move(doc)), nullptr);
    const std::unique_ptr<TVTImage> source = SourceOf(composite);
    RunWizard<TfrmImageToIco>("actCreateWinIco", [&](TfrmImageToIco& form) {
        for (const TWizardRow& row : form.Rows()) {
            if (row.Index < 0)
                continue;
            ASSERT_NE(form.PreviewFrame(row), nullptr);
            {
                EXPECT_TRUE(TGDIBitmap::IsEqual(form.PreviewFrame(row)->FBitmap,
                                                FrameFor(*source, row, slNone, true)->Selected()->FBitmap))
                    << row.Box;
            }
        }
    });
}

TEST_F(WindowsIconWizard, ButtonsPanelsAndBoxesGiveTheirSetsAndColours)
{
    ASSERT_NE(OpenPicture(Photo()), nullptr);
    RunWizard<TfrmImageToIco>("actCreateWinIco", [&](TfrmImageToIco& form) {
        const QColor on = form.palette().color(QPalette::Highlight);
        const QColor off = form.palette().color(QPalette::Dark);
        // A panel's colour must follow its box whichever way the box was changed, so this runs
        // after every kind of change. Rows without a panel are skipped.
        auto panelsAgree = [&] {
            for (size_t i = 0; i < form.Rows().size(); ++i) {
                if (form.Panel(i)) {
                    EXPECT_EQ(form.Panel(i)->Color(), form.Box(i)->isChecked() ? on : off) << form.Rows()[i].Box;
                }
            }
        };
        const std::set<QString> recommended = RowNames([](const TWizardRow& r) { return r.Recommended; });
        const std::set<QString> every = RowNames([](const TWizardRow&) { return true; });
        // The defaults are the recommended set.
        EXPECT_EQ(Checked(form), recommended);
        panelsAgree();

        Click(form.btnNone);
        EXPECT_TRUE(Checked(form).empty());
        EXPECT_FALSE(form.btnOK->isEnabled());
        panelsAgree();
        // Enter on a box would normally press OK. With nothing ticked OK is disabled, so the form
        // has to stay open.
        QTest::keyClick(form.Box(QStringLiteral("cbXP16")), Qt::Key_Return);
        EXPECT_TRUE(form.isVisible());

        struct TStep {
            const char* Control;
            bool Panel;
            std::set<QString> After;
        };
        // The steps build on each other from an empty selection, so their order matters. The panel
        // ticks cb25664, the box adds cbXP72, the panel clicked again removes cb25664, and the
        // last click empties the set, which must disable OK once more.
        const TStep steps[] = {
            {"pnl25664", true, {"cb25664"}},
            {"cbXP72", false, {"cb25664", "cbXP72"}},
            {"pnl25664", true, {"cbXP72"}},
            {"cbXP72", false, {}},
        };
        for (const TStep& step : steps) {
            if (step.Panel)
                Click(form.findChild<QWidget*>(QString::fromLatin1(step.Control)));
            else
                ClickBox(form.Box(QString::fromLatin1(step.Control)));
            EXPECT_EQ(Checked(form), step.After) << step.Control;
            EXPECT_EQ(form.btnOK->isEnabled(), !step.After.empty()) << step.Control;
            panelsAgree();
        }
        Click(form.btnRecomended);
        EXPECT_EQ(Checked(form), recommended);
        // With 25 rows in the table, 12 outside the recommended set leave 13 recommended.
        EXPECT_EQ(every.size() - recommended.size(), 12u);
        EXPECT_TRUE(form.btnOK->isEnabled());
        panelsAgree();
        // A click on a preview reaches its panel.
        const size_t xp16 = 7;
        // Guards the fixed index against a reordered table. Wrapping the literal in std::string
        // compares the characters, not two pointers.
        ASSERT_EQ(form.Rows()[xp16].Box, std::string("cbXP16"));
        Click(form.Image(xp16));
        // The box was ticked by the recommended set, so one click that reaches the panel must
        // untick it.
        EXPECT_FALSE(form.Box(xp16)->isChecked());
        Click(form.btnCancel);
    });
}

TEST_F(WindowsIconWizard, SharpeningFiltersOnlyScaledFrames)
{
    // A 64 x 64 picture: its own size is one of the frames.
    const TGPBitmap picture = Photo(64, 64);
    ASSERT_NE(OpenPicture(picture), nullptr);
    const std::unique_ptr<TVTImage> source = SourceOf(picture);
    RunWizard<TfrmImageToIco>("actCreateWinIco", [&](TfrmImageToIco& form) {
        EXPECT_FALSE(form.barSharpen->isEnabled());
        ClickBox(form.cbSharpen);
        EXPECT_TRUE(form.barSharpen->isEnabled());
        // The slider position converts directly to the sharpening level, and each level is paired
        // with the built-in filter that should give the same pixels.
        const std::pair<int, TFilterType> levels[] = {{1, ftSharpenLess}, {2, ftSharpen}, {3, ftSharpenMore}};
        for (const auto& [level, kernel] : levels) {
            form.barSharpen->setValue(level);
            EXPECT_EQ(form.Sharpen(), TSharpenLevel(level));
            for (const TWizardRow& row : form.Rows()) {
                if (row.Index < 0)
                    continue;
                const TVTImage* frame = form.PreviewFrame(row);
                ASSERT_NE(frame, nullptr);
                const std::unique_ptr<TVTIcon> plain = FrameFor(*source, row, slNone, true);
                // The source is 64 pixels wide, so this row needs no scaling and must stay
                // unsharpened at every level.
                if (row.Width == 64) {
                    EXPECT_TRUE(TGDIBitmap::IsEqual(frame->FBitmap, plain->Selected()->FBitmap)) << row.Box;
                } else if (row.Bits == bc32Bits) {
                    // The filter changes its bitmap in place, so it works on a copy of the
                    // unsharpened frame. This shortcut holds for 32-bit rows only, as they have no
                    // colour reduction after the filter.
                    TGPBitmap filtered = plain->Selected()->FBitmap.Clone();
                    TProcessFilter().Process(filtered, BuiltInFilter(kernel), false);
                    EXPECT_TRUE(TGDIBitmap::IsEqual(frame->FBitmap, filtered)) << row.Box << " level " << level;
                } else {
                    // A palette frame is reduced after the sharpening.
                    EXPECT_TRUE(TGDIBitmap::IsEqual(
                        frame->FBitmap, FrameFor(*source, row, TSharpenLevel(level), true)->Selected()->FBitmap))
                        << row.Box;
                }
            }
        }
        // Off keeps the position; the frames are plain again.
        ClickBox(form.cbSharpen);
        // The box overrides the slider: the level reads as none although the position stays at 3.
        // Both are stored separately, which the settings check after the run confirms.
        EXPECT_EQ(form.Sharpen(), slNone);
        EXPECT_FALSE(form.barSharpen->isEnabled());
        EXPECT_EQ(form.barSharpen->value(), 3);
        const TWizardRow& xp16 = form.Rows()[7];
        EXPECT_TRUE(TGDIBitmap::IsEqual(form.PreviewFrame(xp16)->FBitmap,
                                        FrameFor(*source, xp16, slNone, true)->Selected()->FBitmap));
        Click(form.btnCancel);
    });
    const std::map<QString, QString> stored = StoredSection(QStringLiteral("TfrmImageToIco"));
    EXPECT_EQ(stored.at(QStringLiteral("SharpenValue")), "3");
    EXPECT_EQ(stored.at(QStringLiteral("Sharpen")), "0");
}

// The formats icotool lists for an icon file: width, height, depth.
std::multiset<std::tuple<int, int, int>> IcotoolFormats(const QString& File)
{
    // A multiset keeps duplicates, so an icon that holds the same format twice does not pass for
    // one that holds it once.
    std::multiset<std::tuple<int, int, int>> formats;
    const QString listing = test::WizardFixture::Peer(QStringLiteral("icotool"), {QStringLiteral("-l"), File});
    static const QRegularExpression line(QStringLiteral("--width=(\\d+) --height=(\\d+) --bit-depth=(\\d+)"));
    for (auto match = line.globalMatch(listing); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        formats.insert({m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()});
    }
    return formats;
}

TEST_F(WindowsIconWizard, OkMakesOneIconOfTheTickedFormats)
{
    ASSERT_NE(OpenPicture(Photo()), nullptr);
    // Filled inside the wizard callback but compared after it, because the new icon exists only
    // once OK has closed the form.
    std::multiset<std::tuple<int, int, int>> expected;
    std::vector<TGPBitmap> previews;
    RunWizard<TfrmImageToIco>("actCreateWinIco", [&](TfrmImageToIco& form) {
        Click(form.btnRecomended);
        ClickBox(form.Box(QStringLiteral("cbXP128")));
        ClickBox(form.Box(QStringLiteral("cb1640")));
        for (size_t i = 0; i < form.Rows().size(); ++i)
            if (form.Box(i)->isChecked()) {
                const TWizardRow& row = form.Rows()[i];
                expected.insert({row.Width, row.Height, int(row.Bits)});
                // Every ticked row counts as expected, but a row without a preview adds nothing to
                // previews. The two lists can therefore differ in length.
                if (const TVTImage* frame = form.PreviewFrame(row))
                    previews.push_back(frame->FBitmap.Clone());
            }
        // Enter on a box acts as OK while at least one size is ticked.
        QTest::keyClick(form.Box(QStringLiteral("cbXP16")), Qt::Key_Return);
    });
    // The picture keeps its window and the icon gets a second one, which becomes the selected
    // window.
    ASSERT_EQ(WinMngr->GetCount(), 2);
    TVTMultiImage* icon = WinMngr->Selected()->GetImage();
    ASSERT_NE(dynamic_cast<TVTIcon*>(icon), nullptr);
    std::multiset<std::tuple<int, int, int>> made;
    for (int i = 0; i < icon->GetImageCount(); ++i) {
        const TVTImage* frame = icon->GetImage(i);
        made.insert({frame->GetWidth(), frame->GetHeight(), int(frame->FDataType)});
        // Each previewed format is the frame the wizard showed.
        const bool shown = std::any_of(previews.begin(), previews.end(),
                                       [&](const TGPBitmap& p) { return TGDIBitmap::IsEqual(p, frame->FBitmap); });
        // The 128 pixel format has no preview to match, so it is checked only through its size and
        // depth in the comparison below.
        if (frame->GetWidth() != 128) {
            EXPECT_TRUE(shown) << frame->GetWidth() << " " << int(frame->FDataType);
        }
    }
    EXPECT_EQ(made, expected);
    // The 13 recommended rows plus the two clicked on top make 15. A smaller number would mean
    // that a click had unticked a recommended row.
    EXPECT_EQ(expected.size(), 15u);
    THistory* history = icon->GetHistory();
    ASSERT_NE(history, nullptr);
    ASSERT_GE(history->GetCount(), 1);
    EXPECT_EQ(history->GetItem(history->GetCount() - 1)->FKey, "actNewIcon");

    const QString file = test::NewTempFolder() + "/made.ico";
    ASSERT_TRUE(icon->SaveToFile(file));
    // icotool reads the saved file independently of the program's own loader, so sizes and depths
    // are confirmed from the file itself.
    EXPECT_EQ(IcotoolFormats(file), expected);
}

TEST_F(WindowsIconWizard, CancelMakesNothingAndStoresTheChoice)
{
    ASSERT_NE(OpenPicture(Photo()), nullptr);
    for (const bool escape : {false, true}) {
        RunWizard<TfrmImageToIco>("actCreateWinIco", [&](TfrmImageToIco& form) {
            // Clearing first gives a known start. In the second round the wizard opens with the
            // two boxes from the first already ticked, and clicking them directly would untick
            // them.
            Click(form.btnNone);
            ClickBox(form.Box(QStringLiteral("cbXP96")));
            ClickBox(form.Box(QStringLiteral("cb1620")));
            if (escape)
                QTest::keyClick(&form, Qt::Key_Escape);
            else
                Click(form.btnCancel);
        });
        EXPECT_EQ(WinMngr->GetCount(), 1);
        const std::map<QString, QString> stored = StoredSection(QStringLiteral("TfrmImageToIco"));
        // One key for each of the 25 rows, plus Sharpen and SharpenValue.
        EXPECT_EQ(stored.size(), 27u);
        for (const TWizardRow& row : ImageToIcoRows()) {
            // These are the settings keys of the two ticked boxes: cbXP96 is stored as Save96_32
            // and cb1620 as Save20_4.
            const bool on = row.Key == std::string("Save96_32") || row.Key == std::string("Save20_4");
            EXPECT_EQ(stored.at(QString::fromLatin1(row.Key)), on ? "1" : "0") << row.Key;
        }
        // The next run starts from what was left.
        RunWizard<TfrmImageToIco>("actCreateWinIco", [&](TfrmImageToIco& form) {
            EXPECT_EQ(Checked(form), (std::set<QString>{"cbXP96", "cb1620"}));
            EXPECT_TRUE(form.btnOK->isEnabled());
            Click(form.btnCancel);
        });
    }
}

TEST_F(WindowsIconWizard, HostileSettingsAndOddPicturesOpenEveryWizard)
{
    // The Android section name has no leading T, unlike the other three, and must be spelled as
    // the wizard reads it.
    for (const char* section :
         {"TfrmImageToIco", "TfrmImageToMacIco", "frmImageToAndroidIco", "TfrmImageToIPhoneIco"}) {
        test::DialogFixture::Store(QLatin1String(section), QStringLiteral("SharpenValue"), QStringLiteral("7"));
        test::DialogFixture::Store(QLatin1String(section), QStringLiteral("Sharpen"), QStringLiteral("1"));
        // A path of 5000 characters names no existing folder and the name is far too long for a
        // file, so the file wizards must fall back to the home folder and ic_launcher.
        test::DialogFixture::Store(QLatin1String(section), QStringLiteral("Path"), QString(5000, 'x'));
        test::DialogFixture::Store(QLatin1String(section), QStringLiteral("Name"), QString(5000, 'n'));
        // A size switch that is not a number has no expected value here; the wizard just has to
        // open and show its previews.
        test::DialogFixture::Store(QLatin1String(section), QStringLiteral("Save16_32"), QStringLiteral("banana"));
    }
    // 8000 x 8000 is a 64-million-pixel picture.
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{1, 4000}, std::pair{8000, 8000}}) {
        // The sizes probe the ends of scaling: a single pixel, a strip 4000 times as high as wide,
        // and a very large picture.
        ASSERT_NE(OpenPicture(Photo(width, height)), nullptr);
        for (const char* command : {"actCreateWinIco", "actCreateMacIco", "actCreateAndroidIco", "actCreateiPhoneIco"})
            RunWizard<TfrmIconWizard>(command, [&](TfrmIconWizard& form) {
                // The stored 7 lies outside the slider's range and must fall back to 1. Sharpen
                // was stored as on, so the level in force is slLess and not none.
                EXPECT_EQ(form.barSharpen->value(), 1) << command;
                EXPECT_EQ(form.Sharpen(), slLess) << command;
                if (auto* files = qobject_cast<TfrmIconFilesWizard*>(&form)) {
                    EXPECT_EQ(files->edtDir->text(), QDir::homePath());
                    // The iPhone wizard is a file wizard too but has no name edit, so the pointer
                    // is tested before use.
                    if (files->edtName) {
                        EXPECT_EQ(files->edtName->text(), "ic_launcher");
                    }
                }
                for (const TWizardRow& row : form.Rows()) {
                    if (row.Index >= 0) {
                        EXPECT_NE(form.PreviewFrame(row), nullptr) << command << " " << row.Box;
                    }
                }
                Click(form.btnCancel);
            });
    }
}

} // namespace
} // namespace velto
