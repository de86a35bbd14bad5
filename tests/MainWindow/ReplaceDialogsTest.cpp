/*
 * Drives the Replace Color and Replace Pixels dialogs through their real widgets and compares the
 * resulting frame with the same adjustment computed directly. A test starts the window, shows an
 * icon of known colours and opens a dialog by its command; the checks on the open dialog run
 * inside the lambda passed to RunWithDialog or DriveDialogs. The picker tests follow the longer
 * path: the dialog closes, a pick tool takes over, and a canvas click opens the dialog again with
 * its state restored from the settings or from Last.rep. Answers to file and colour dialogs are
 * queued in FDialogs before the click that asks for them.
 */
#include "MainWindow/AdjustmentDialogFixture.h"

#include "Model/Convert.h"
#include "Processing/Adjustment.h"
#include "Processing/ReplaceFile.h"
#include "Processing/Widgets/FormReplaceColor.h"
#include "Processing/Widgets/FormReplacePixels.h"
#include "Services/Core/Settings.h"
#include "Tools/Tool.h"
#include "Tools/ToolPick.h"
#include "Workspace/AppContext.h"
#include "Workspace/ColorManager.h"
#include "Workspace/GDIColor.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/ToolSeam.h"

#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>

namespace velto {

namespace {

// Builds an opaque ARGB colour from a hue in degrees and saturation and brightness up to 100;
// FromHsb(0, 100, 100) is 0xFFFF0000.
uint32_t FromHsb(int H, int S, int B)
{
    int r = 0, g = 0, b = 0;
    TConvertColor::HSBToRGB(H, S, B, r, g, b);
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// The reverse of FromHsb, with alpha ignored. The shift binds tighter than the mask, so each
// channel is moved down before it is cut to eight bits.
void Hsb(uint32_t Color, int& H, int& S, int& B)
{
    TConvertColor::RGBToHSB(int(Color >> 16 & 0xFF), int(Color >> 8 & 0xFF), int(Color & 0xFF), H, S, B);
}

// Saturated colours: every 15th hue across, brightness and saturation steps down.
void PaintHues(TGPBitmap& bitmap)
{
    // On a 24 pixel wide picture each hue from 0 to 345 fills one column. Pixel (8, 5) has hue
    // 120, saturation 100 - 1 * 8 = 92 and brightness 100 - 1 * 10 = 90. At 24 rows saturation
    // stays at 76 or more and brightness at 50 or more, so no pixel turns grey or black, where a
    // hue would mean nothing.
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            bitmap.SetPixel(x, y, FromHsb(x * 15 % 360, 100 - y % 4 * 8, 100 - y / 4 * 10));
}

// Adds to the dialog fixture the hue picture, mouse helpers, a look at the active tool and a way
// to read stored settings from disk.
class ReplaceDialogs : public test::AdjustmentDialogFixture {
protected:
    TVTMultiImage& ShowHues() { return Show(Icon({24}, PaintHues)); }
    static void ClickAt(QWidget* Widget, QPoint At)
    {
        // The pointer is moved first, so the widget sees it arrive at the spot before the button
        // goes down.
        QTest::mouseMove(Widget, At);
        QTest::mouseClick(Widget, Qt::LeftButton, {}, At);
    }
    ITool* Tool() const { return AppContext->ToolMngr->Tool(); }
    // Gives an empty string when there is no tool or it is not a TTool. The tests compare the key
    // before and after picking to see that the earlier tool is active again.
    QString ToolKey() const
    {
        auto* tool = dynamic_cast<TTool*>(Tool());
        return tool ? tool->KeyName() : QString();
    }
    static void Toolbar(TfrmReplacePixels& Dialog, QAction* Action)
    {
        // Clicks the action's button instead of triggering the action, so the tool bar is tested
        // too. A failed assertion here leaves only this helper, not the calling test.
        QWidget* button = Dialog.ActionToolBar1->widgetForAction(Action);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static QString Stored(const QString& Section, const QString& Key)
    {
        EXPECT_TRUE(UpdateFile());
        TIniFile file(TPathUtilities::GetConfigFileName());
        return file.ReadString(Section, Key, QStringLiteral("<none>"));
    }
};

} // namespace

// Notes which pixels the dialog's mask shows, accepts the dialog, and then requires that exactly
// those pixels differ in the frame.
TEST_F(ReplaceDialogs, TheLightMaskShowsExactlyThePixelsOkChanges)
{
    Start();
    Setting->PreviewAdjustments = true;
    ShowHues();
    const TGPBitmap before = Frame().FBitmap.Clone();
    const int steps = HistoryMngr->GetCount();
    // Declared outside the dialog's lambda because the mask is compared only after OK, when the
    // dialog is gone.
    std::vector<bool> lit(24 * 24);
    RunWithDialog<TfrmReplaceColor>("actReplace", [&](TfrmReplaceColor& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Replace Color");
        EXPECT_TRUE(dialog.rbSelection->isChecked());
        EXPECT_EQ(dialog.barToler->GetPosition(), 30);
        // The plain command starts without changes.
        EXPECT_EQ(dialog.GetNewColor(), dialog.GetOldColor());
        // The picture is shown at one pixel per image pixel, starting at (63, 63), so a click at
        // (68, 65) hits image pixel (5, 2).
        const TGPRect at = dialog.PrevRect();
        ASSERT_EQ(at, (TGPRect{63, 63, 24, 24}));
        // A click in the picture picks its pixel.
        ClickAt(dialog.imgPrev, QPoint(at.X + 5, at.Y + 2));
        EXPECT_EQ(dialog.GetOldColor(), before.GetPixel(5, 2));
        Type(dialog.barToler->Edit(), "12");
        Type(dialog.barHue->Edit(), "90");
        // In the selection view an unaffected pixel is black. The colour bits alone are tested,
        // since alpha says nothing about the mask.
        const TGPBitmap& shown = *dialog.imgPrev->GetBitmap();
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                lit[size_t(y * 24 + x)] = (shown.GetPixel(at.X + x, at.Y + y) & 0xFFFFFFu) != 0;
        dialog.btnOK->click();
    });
    // However many values were typed, accepting the dialog adds a single undo step.
    EXPECT_EQ(HistoryMngr->GetCount(), steps + 1);
    EXPECT_EQ(LastKey(), "actReplace");
    int changed = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const bool differs = Frame().FBitmap.GetPixel(x, y) != before.GetPixel(x, y);
            changed += differs;
            EXPECT_EQ(differs, lit[size_t(y * 24 + x)]) << x << ", " << y;
        }
    // If nothing had been lit and nothing changed, the comparison above would pass as well; this
    // rules that out.
    EXPECT_GT(changed, 3);
    // The same replacement computed directly, with tolerance 12, hue change 90 and no change of
    // saturation or brightness.
    TGPBitmap expected = before.Clone();
    TAdjustment::ReplaceColor(expected, nullptr, before.GetPixel(5, 2), 12, 90, 0, 0);
    EXPECT_TRUE(test::SameArgb(Frame().FBitmap, expected));
    Undo();
    EXPECT_TRUE(test::SameArgb(Frame().FBitmap, before));
}

TEST_F(ReplaceDialogs, ReplaceColourWindowsAndTheResultColour)
{
    Start();
    Setting->PreviewAdjustments = false;
    // Pure red lies at (1, 0). Its neighbours in colour differ from it in one component: hue by 5
    // at (0, 0), saturation by 1 at (0, 1) and brightness by 1 at (1, 1), so a tolerance of 0 that
    // is too generous shows up.
    TVTMultiImage& document = Show(Icon({4}, [](TGPBitmap& bitmap) {
        bitmap.SetPixel(0, 0, FromHsb(5, 100, 100));
        bitmap.SetPixel(1, 0, FromHsb(0, 100, 100));
        bitmap.SetPixel(2, 0, FromHsb(120, 100, 100));
        bitmap.SetPixel(3, 0, FromHsb(240, 100, 100));
        bitmap.SetPixel(0, 1, FromHsb(0, 99, 100));
        bitmap.SetPixel(1, 1, FromHsb(0, 100, 99));
    }));
    const TGPBitmap before = document.Selected()->FBitmap.Clone();
    // Fuzziness 0 on pure red changes pure red only.
    FDialogs.AnswerColor(QColor(255, 0, 0));
    RunWithDialog<TfrmReplaceColor>("actReplace", [&](TfrmReplaceColor& dialog) {
        // A click on the colour field opens the colour dialog, which takes the answer queued just
        // before.
        QTest::mouseClick(dialog.colCol, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(dialog.GetOldColor(), 0xFFFF0000u);
        Type(dialog.barToler->Edit(), "0");
        // A result 200 degrees above sets the hue change to -160.
        FDialogs.AnswerColor(QColor::fromRgb(FromHsb(200, 100, 100)));
        QTest::mouseClick(dialog.colNewCol, Qt::LeftButton, {}, QPoint(5, 5));
        // The hue change takes the short way round the circle: 200 is more than 180, so it becomes
        // 200 - 360 = -160.
        EXPECT_EQ(dialog.barHue->GetPosition(), -160);
        EXPECT_EQ(dialog.barSat->GetPosition(), 0);
        dialog.btnOK->click();
    });
    // Both sides are truth values: a pixel may differ exactly when it is the one at (1, 0).
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Frame().FBitmap.GetPixel(x, y) != before.GetPixel(x, y), x == 1 && y == 0) << x << ", " << y;
    int h = 0, s = 0, b = 0;
    // Hue 0 changed by -160 wraps round to 200, the hue that was asked for.
    Hsb(Frame().FBitmap.GetPixel(1, 0), h, s, b);
    EXPECT_EQ(h, 200);
    Undo();

    // Old hue 350 with fuzziness 20 takes in the red of hue 5; with "Image" no mask is
    // made and the picture is the frame itself.
    FDialogs.AnswerColor(QColor::fromRgb(FromHsb(350, 100, 100)));
    RunWithDialog<TfrmReplaceColor>("actReplace", [&](TfrmReplaceColor& dialog) {
        // The click goes to the left end, where the round mark is, because a radio button ignores
        // clicks outside its mark and text.
        QTest::mouseClick(dialog.rbImage, Qt::LeftButton, {}, QPoint(5, dialog.rbImage->height() / 2));
        QTest::mouseClick(dialog.colCol, Qt::LeftButton, {}, QPoint(5, 5));
        Type(dialog.barToler->Edit(), "20");
        Type(dialog.barHue->Edit(), "120");
        // The picture has to show the unchanged pixels even though a hue change of 120 has been
        // typed.
        const TGPRect at = dialog.PrevRect();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(dialog.imgPrev->GetBitmap()->GetPixel(at.X + x, at.Y + y), before.GetPixel(x, y));
        dialog.btnOK->click();
    });
    // Counted across 360, hue 5 is 15 degrees from the old hue 350 and changes; hue 120 is 130
    // degrees away and stays.
    EXPECT_NE(Frame().FBitmap.GetPixel(0, 0), before.GetPixel(0, 0));
    EXPECT_EQ(Frame().FBitmap.GetPixel(2, 0), before.GetPixel(2, 0));
    // Accepting stores the view and the fuzziness; "0" stands for the image view chosen above.
    EXPECT_EQ(Stored("frmReplaceColor", "Selection"), "0");
    EXPECT_EQ(Stored("frmReplaceColor", "Fuzziness"), "20");
}

// Follows both pick buttons through the full round: the dialog closes, the canvas is clicked, the
// dialog comes back with the picked colour, and the earlier tool is active again.
TEST_F(ReplaceDialogs, BothReplaceColourPickersComeBackWithTheirColour)
{
    Start();
    Setting->PreviewAdjustments = true;
    ShowHues();
    const TGPBitmap before = Frame().FBitmap.Clone();
    const QString previous = ToolKey();
    const int steps = HistoryMngr->GetCount();
    // A hue change of 60 on the first opening, then the old colour picked on the canvas.
    RunWithDialog<TfrmReplaceColor>("actReplace", [&](TfrmReplaceColor& dialog) {
        Type(dialog.barHue->Edit(), "60");
        QTest::mouseClick(dialog.btnPick, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    // Leaving for the picker is no acceptance: the previewed hue change is gone from the frame and
    // no undo step has been added.
    EXPECT_TRUE(test::SameArgb(Frame().FBitmap, before));
    EXPECT_EQ(HistoryMngr->GetCount(), steps);
    auto* picker = dynamic_cast<TToolPickForForm*>(Tool());
    ASSERT_NE(picker, nullptr);
    // The pick tool carries the field it picks for, and pfReplaceColor1 is the one set by the old
    // colour's button.
    EXPECT_EQ(picker->PickerForm(), pfReplaceColor1);
    const uint32_t picked = before.GetPixel(8, 5);
    int hue = 0, saturation = 0, brightness = 0;
    // The canvas click is what opens the dialog again; the result counts the openings, so a dialog
    // that never appears fails the check below instead of skipping its checks.
    int opened = DriveDialogs<TfrmReplaceColor>([&] { ClickCanvas(8, 5); }, {[&](TfrmReplaceColor& dialog) {
                                                    EXPECT_EQ(dialog.GetOldColor(), picked);
                                                    // The change comes back through the stored
                                                    // colours, to within their rounding.
                                                    hue = dialog.barHue->GetPosition();
                                                    // The positions are kept for the comparison after
                                                    // OK, because the hue may have come back as 59 or 61
                                                    // instead of 60.
                                                    saturation = dialog.barSat->GetPosition();
                                                    brightness = dialog.barBright->GetPosition();
                                                    EXPECT_NEAR(hue, 60, 1);
                                                    EXPECT_NEAR(saturation, 0, 1);
                                                    EXPECT_NEAR(brightness, 0, 1);
                                                    dialog.btnOK->click();
                                                }});
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(ToolKey(), previous);
    TGPBitmap expected = before.Clone();
    // Uses the values read back from the dialog, and 30 because the fuzziness was left at the
    // value the dialog opens with.
    TAdjustment::ReplaceColor(expected, nullptr, picked, 30, hue, saturation, brightness);
    EXPECT_TRUE(test::SameArgb(Frame().FBitmap, expected));
    EXPECT_EQ(LastKey(), "actReplace");

    // The result colour picked: the changes that lead to it.
    RunWithDialog<TfrmReplaceColor>(
        "actReplace", [&](TfrmReplaceColor& dialog) { QTest::mouseClick(dialog.btnPickRes, Qt::LeftButton); });
    ASSERT_NE(dynamic_cast<TToolPickForForm*>(Tool()), nullptr);
    // Read from the frame as it is now, after the first replacement, since that is what the picker
    // sees. The old colour must still be the one picked earlier.
    const uint32_t result = Frame().FBitmap.GetPixel(17, 10);
    opened = DriveDialogs<TfrmReplaceColor>([&] { ClickCanvas(17, 10); }, {[&](TfrmReplaceColor& dialog) {
                                                EXPECT_EQ(dialog.GetNewColor(), result);
                                                EXPECT_EQ(dialog.GetOldColor(), picked);
                                            }});
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(ToolKey(), previous);
}

// Takes the list through one session of the dialog: first entry, thumbnail, adding, saving,
// deleting, loading, refused files and an empty list. Cancel at the end has to undo what the
// preview did to the frame.
TEST_F(ReplaceDialogs, ReplacePixelsListCommandsThumbnailsAndFiles)
{
    Start();
    Setting->PreviewAdjustments = true;
    // These two colours become the dialog's first pair: the foreground as the old colour, the
    // background as the new one.
    ColorMngr->SetFGColor(0xFF102030u);
    ColorMngr->SetBGColor(0xFFA0B0C0u);
    ShowHues();
    const TGPBitmap before = Frame().FBitmap.Clone();
    const QString folder = test::NewTempFolder();
    // Row 0 has full saturation and brightness, so x = 0 gives pure red and x = 8, with hue 120,
    // pure green.
    const uint32_t red = before.GetPixel(0, 0), green = before.GetPixel(8, 0);
    RunWithDialog<TfrmReplacePixels>("actReplacePixels", [&](TfrmReplacePixels& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Replace Pixels");
        ASSERT_EQ(dialog.lstColors->GetCount(), 1);
        EXPECT_EQ(dialog.GetOldColor(), 0xFF102030u);
        EXPECT_EQ(dialog.GetNewColor(), 0xFFA0B0C0u);
        // The list is never left without an entry, so a single one cannot be deleted.
        EXPECT_FALSE(dialog.actDelete->isEnabled());
        // The thumbnail: the old colour left of the notch, the new colour down the right.
        TGPBitmap& thumb = dialog.SelectedEntry()->Bitmap();
        const int w = thumb.GetWidth(), hgt = thumb.GetHeight();
        // From a width of 7 on, w / 3 - 1 is at least 1, so the loop over the left part really
        // checks a column.
        ASSERT_GT(w, 6);
        for (int y = 0; y < hgt; ++y) {
            for (int x = 0; x < w / 3 - 1; ++x)
                ASSERT_EQ(thumb.GetPixel(x, y), 0xFF102030u) << x << ", " << y;
            ASSERT_EQ(thumb.GetPixel(w - 1, y), 0xFFA0B0C0u) << y;
        }
        // Two overlapping entries: the first wins.
        dialog.SetOldColor(red);
        dialog.SetNewColor(0xFF0000FFu);
        // With tolerance 255 the red entry takes in green too, which makes it overlap the entry
        // added next.
        Type(dialog.barToler->Edit(), "255");
        Toolbar(dialog, dialog.actAdd);
        ASSERT_EQ(dialog.lstColors->GetCount(), 2);
        EXPECT_TRUE(dialog.actDelete->isEnabled());
        // The added entry is selected, so the colours set next go to it and leave the red one
        // alone.
        EXPECT_EQ(dialog.lstColors->IndexOf(dialog.SelectedEntry()), 1);
        dialog.SetOldColor(green);
        dialog.SetNewColor(0xFFFFFFFFu);
        // The new entry starts at tolerance 0 and does not take over the 255 typed for the first.
        EXPECT_EQ(dialog.SelectedEntry()->GetText(), "Tolerance: 0");
        TGPBitmap expected = before.Clone();
        TAdjustment::ExactReplaceColor(expected, nullptr, dialog.Entries());
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, expected));
        // Green matches both entries and turns blue, the new colour of entry 0, not the white of
        // entry 1.
        EXPECT_EQ(Frame().FBitmap.GetPixel(8, 0), 0xFF0000FFu);

        // Saved as the layout says, and read back.
        FDialogs.AnswerFile(TFileAnswer{{folder + "/pairs.rep"}});
        Toolbar(dialog, dialog.actSave);
        EXPECT_EQ(test::ReadAll(folder + "/pairs.rep"), TReplaceFile::Encode(dialog.Entries()));
        // One entry is removed first, so that the count going back to 2 proves the file was
        // loaded.
        Toolbar(dialog, dialog.actDelete);
        EXPECT_EQ(dialog.lstColors->GetCount(), 1);
        EXPECT_FALSE(dialog.actDelete->isEnabled());
        FDialogs.AnswerFile(TFileAnswer{{folder + "/pairs.rep"}});
        Toolbar(dialog, dialog.actLoad);
        ASSERT_EQ(dialog.lstColors->GetCount(), 2);
        EXPECT_EQ(dialog.lstColors->IndexOf(dialog.SelectedEntry()), 0);
        EXPECT_EQ(dialog.GetOldColor(), red);

        // Hostile files are refused with the message and the list as it was.
        const QByteArray good = test::ReadAll(folder + "/pairs.rep");
        // The count is read low byte first: 0x1001 is 4097, with no entries behind it. The cases
        // below also cover a wrong signature, a count with every bit set, the largest positive
        // 32-bit count, and a good file one byte short.
        QByteArray count4097("VTRC\x01\x10\x00\x00", 8);
        for (const QByteArray& bad :
             {QByteArray("XXXX") + good.mid(4), QByteArray("VTRC\xFF\xFF\xFF\xFF", 8),
              QByteArray("VTRC\xFF\xFF\xFF\x7F", 8) + good.mid(8), count4097, good.left(good.size() - 1)}) {
            ASSERT_TRUE(test::WriteAll(folder + "/bad.rep", bad));
            // Messages add up over the loop, so each file is measured against the number before
            // its own load and must add exactly one.
            const size_t messages = FDialogs.Messages.size();
            FDialogs.AnswerFile(TFileAnswer{{folder + "/bad.rep"}});
            Toolbar(dialog, dialog.actLoad);
            ASSERT_EQ(FDialogs.Messages.size(), messages + 1);
            EXPECT_EQ(FDialogs.Messages.back().Message, "Invalid replace file!");
            EXPECT_EQ(dialog.Entries().size(), 2u);
        }
        // An empty list gives the one colour-pair entry.
        ASSERT_TRUE(test::WriteAll(folder + "/empty.rep", QByteArray("VTRC\0\0\0\0", 8)));
        FDialogs.AnswerFile(TFileAnswer{{folder + "/empty.rep"}});
        Toolbar(dialog, dialog.actLoad);
        ASSERT_EQ(dialog.lstColors->GetCount(), 1);
        // The fallback pair comes from the current foreground colour again, not from the entries
        // that were in the list.
        EXPECT_EQ(dialog.GetOldColor(), 0xFF102030u);
        EXPECT_EQ(dialog.SelectedEntry()->GetData().Tolerance, 0);
        Toolbar(dialog, dialog.actNew);
        EXPECT_EQ(dialog.lstColors->GetCount(), 1);
        dialog.btnCancel->click();
    });
    // The preview had written into the frame itself, so the original pixels must be put back on
    // Cancel.
    EXPECT_TRUE(test::SameArgb(Frame().FBitmap, before));
}

// The list has to survive the dialog closing for the pick: its entries travel through a file and
// the selected position through the settings.
TEST_F(ReplaceDialogs, ReplacePixelsPickersCarryTheListThroughLastRep)
{
    Start();
    Setting->PreviewAdjustments = true;
    ShowHues();
    const TGPBitmap before = Frame().FBitmap.Clone();
    const QString previous = ToolKey();
    const uint32_t picked = before.GetPixel(3, 7);
    RunWithDialog<TfrmReplacePixels>("actReplacePixels", [&](TfrmReplacePixels& dialog) {
        dialog.SetNewColor(0xFF00FF00u);
        Toolbar(dialog, dialog.actAdd);
        Toolbar(dialog, dialog.actAdd);
        // The added entry is deselected first, so that the middle one of three is the only one
        // selected. An index of 1 cannot be mistaken for a default first entry or for the last one
        // added.
        dialog.lstColors->UnSelectAll();
        dialog.lstColors->Select(dialog.lstColors->GetItem(1));
        QTest::mouseClick(dialog.btnPickRes, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(Stored("", "SelectedIndex"), "1");
    // The index is stored under an empty section name, which appears in the file as a bare []
    // heading.
    EXPECT_TRUE(test::ReadAll(TPathUtilities::GetConfigFileName()).contains("[]"));
    ASSERT_NE(dynamic_cast<TToolPickForForm*>(Tool()), nullptr);
    const int opened =
        DriveDialogs<TfrmReplacePixels>([&] { ClickCanvas(3, 7); }, {[&](TfrmReplacePixels& dialog) {
                                            // The picked colour goes to entry 1 only; entry 0
                                            // keeps the green set before the pick, whose middle
                                            // channel is 0xFF.
                                            ASSERT_EQ(dialog.lstColors->GetCount(), 3);
                                            EXPECT_EQ(dialog.lstColors->IndexOf(dialog.SelectedEntry()), 1);
                                            EXPECT_EQ(dialog.GetNewColor(), picked);
                                            EXPECT_EQ(dialog.Entries()[0].NewG, 0xFF);
                                            dialog.btnOK->click();
                                        }});
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(ToolKey(), previous);
    EXPECT_EQ(LastKey(), "actReplacePixels");

    // Stored indexes outside the list select the first entry.
    for (const char* index : {"-3", "99"}) {
        // The list has three entries, so -3 lies below its range and 99 above it.
        SettingsStore()->WriteString(QString(), "SelectedIndex", index);
        FWindow->Catalogue().UpdateAll();
        // No canvas click is needed here: this call alone asks for the dialog, and the step given
        // to DriveDialogs is empty. The colour passed becomes the old colour of the selected
        // entry, which has to be the first.
        AppContext->AdjustMngr->ReplacePixelFromTool(0xFF010203u);
        const int reopened =
            DriveDialogs<TfrmReplacePixels>([] {}, {[&](TfrmReplacePixels& dialog) {
                                                EXPECT_EQ(dialog.lstColors->GetCount(), 3);
                                                EXPECT_EQ(dialog.lstColors->IndexOf(dialog.SelectedEntry()), 0);
                                                EXPECT_EQ(dialog.GetOldColor(), 0xFF010203u);
                                            }});
        EXPECT_EQ(reopened, 1) << index;
    }
}

// The list must be saved before the dialog may close for a pick. If that fails, the dialog stays
// open with its entries and the pick tool is not activated.
TEST_F(ReplaceDialogs, WithoutLastRepAPickerShowsTheMessageAndTheDialogStays)
{
    Start();
    ShowHues();
    // A folder where Last.rep should be: it cannot be written, whoever runs the test.
    ASSERT_TRUE(QDir().mkpath(TfrmReplacePixels::LastFileName()));
    RunWithDialog<TfrmReplacePixels>("actReplacePixels", [&](TfrmReplacePixels& dialog) {
        QTest::mouseClick(dialog.btnPick, Qt::LeftButton);
        ASSERT_FALSE(FDialogs.Messages.empty());
        EXPECT_EQ(FDialogs.Messages.back().Message, "Cannot save file Last.rep!");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dynamic_cast<TToolPickForForm*>(Tool()), nullptr);
    });
}

// Stores values that the dialog cannot take as they are, and checks what it opens with and what it
// writes back.
TEST_F(ReplaceDialogs, ReplaceColourSettingsRoundTripAndOpenClamped)
{
    Start();
    SettingsStore()->WriteString("frmReplaceColor", "Fuzziness", "1000000000");
    // Colours are stored as signed decimal numbers, so this one, with its top bit set, is written
    // as a negative value.
    SettingsStore()->WriteString("frmReplaceColor", "OldColor", QString::number(int32_t(0x80336699u)));
    ShowHues();
    RunWithDialog<TfrmReplaceColor>("actReplace", [&](TfrmReplaceColor& dialog) {
        // The huge fuzziness is cut to 100, the upper end of the bar, and the half-transparent
        // colour opens with its alpha raised to 0xFF.
        EXPECT_EQ(dialog.barToler->GetPosition(), 100);
        EXPECT_EQ(dialog.GetOldColor(), 0xFF336699u);
        Type(dialog.barToler->Edit(), "44");
        dialog.btnCancel->click();
    });
    // The values are stored although the dialog was cancelled. No change was set, so the new
    // colour written equals the old one.
    EXPECT_EQ(Stored("frmReplaceColor", "Fuzziness"), "44");
    EXPECT_EQ(Stored("frmReplaceColor", "OldColor"), QString::number(int32_t(0xFF336699u)));
    EXPECT_EQ(Stored("frmReplaceColor", "NewColor"), QString::number(int32_t(0xFF336699u)));
}

} // namespace velto
