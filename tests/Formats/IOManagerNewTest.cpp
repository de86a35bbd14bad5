/*
 * Checks the ways in which new documents and icon files come into being: from the new-document
 * dialogs, by duplicating, from a selection or a frame, through the icon wizards and by screen
 * capture. A test queues choices in the fake dialogs or wizards of FRoad, makes the call and then
 * inspects the selected window, the recorded history steps and the messages. An empty queue stands
 * for a cancelled dialog. The Android and iPhone sets are different in that they write PNG files
 * and open no window. Written files are read back with outside tools, so an error shared by writer
 * and reader would not go unnoticed.
 */
#include "FileRoadFakes.h"
#include "Formats/MultiImageIO.h"
#include "Formats/ScreenCapture.h"
#include "Model/Selection.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Model/VTLayeredImage.h"
#include "Model/VTPalette.h"
#include "Model/VTToolbar.h"
#include "PeerDecode.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Settings.h"
#include "Services/Core/Timer.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace velto {

namespace {

// "WxHxBits" of every frame in document order, joined by blanks.
std::string FramesOf(const TVTMultiImage* doc)
{
    // A null document gives an empty string, so a missing window shows up as a failed comparison
    // and not as a crash.
    QStringList frames;
    for (int i = 0; doc && i < doc->GetImageCount(); ++i) {
        const TVTImage& frame = *doc->GetImage(i);
        frames << QString("%1x%2x%3").arg(frame.GetWidth()).arg(frame.GetHeight()).arg(int(frame.FDataType));
    }
    return frames.join(QChar(0x20)).toStdString();
}

// The rows and columns that hold a pixel with alpha above 0, as a rectangle.
TGPRect Covered(const TGPBitmap& bitmap)
{
    // The limits start inverted, beyond the far edges, so that the first visible pixel sets all
    // four. If there is none, right stays at -1 and the result is an empty rectangle. Both ends
    // count: columns 47 to 251 give a width of 251 - 47 + 1 = 205.
    int left = bitmap.GetWidth();
    int top = bitmap.GetHeight();
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            if (bitmap.ScanLine(y)[x] >> 24) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? TGPRect{0, 0, 0, 0} : TGPRect{left, top, right - left + 1, bottom - top + 1};
}

// Fills with the colour exactly as given, alpha included. Despite the name the result can be
// translucent, as with 0x80102030 in the new image test.
TGPBitmap Opaque(int width, int height, uint32_t argb)
{
    TGPBitmap bitmap(width, height);
    bitmap.Fill(argb);
    return bitmap;
}

// Holds the fakes and settings for the length of one test. The global Setting points into this
// object between SetUp and TearDown, so it must be put back before the object goes.
class IOManagerNew : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The formats have to be registered before a test saves a document by its file name.
        RegisterDocumentFormats();
        FSaved = Setting;
        Setting = &FSettings;
        FFolder = test::NewTempFolder();
    }
    void TearDown() override
    {
        // The capture test installs functions that refer to its local variables. They must be
        // removed here, since those variables are gone once the test body has ended; the clock
        // likewise has to run normally again.
        TIOManager::SetCtrlDown(nullptr);
        SetScreenSource(nullptr);
        TTimer::UseVirtualClock(false);
        Setting = FSaved;
    }
    // Needs at least one recorded step; on an empty list back() would be undefined.
    const test::THistoryStep& LastStep() const { return FRoad.Recorder.FSteps.back(); }
    // The window keeps ownership, so the pointer holds only as long as the window keeps this
    // image. It is null when no window is selected.
    TVTMultiImage* Current() const
    {
        return FRoad.Windows.Selected() ? FRoad.Windows.Selected()->FImage.get() : nullptr;
    }

    TScriptedDialogService FDialogs;
    TGlobalSetting FSettings;
    TGlobalSetting* FSaved = nullptr;
    QString FFolder;
    test::TFileRoad FRoad;
};

TEST_F(IOManagerNew, NewDocumentsFromTheirDialogs)
{
    // The last value asks for a Mac icon. It shows in two places: the preferred extension and, at
    // 8 bits, the palette, which must be the one FillMac256 gives.
    FRoad.Dialogs.FIcons.push_back(TNewIconChoice{48, 48, bc8Bits, true});
    ASSERT_TRUE(FRoad.IO->CreateNewIcon());
    {
        const auto* icon = dynamic_cast<const TVTIcon*>(Current());
        ASSERT_TRUE(icon);
        EXPECT_EQ(FramesOf(icon), "48x48x8");
        EXPECT_EQ(icon->FPreferedExtension, ftMacIcon);
        TVTPalette mac;
        mac.Resize(bc8Bits);
        mac.FillMac256();
        ASSERT_EQ(icon->GetImage(0)->FPalette->Count(), 256);
        // Samples both ends and two entries between them instead of comparing all 256.
        for (const int index : {0, 17, 128, 255})
            EXPECT_EQ(icon->GetImage(0)->FPalette->GetPalette(index), mac.GetPalette(index)) << index;
        EXPECT_EQ(LastStep().Key, "actNewIcon");
    }
    FRoad.Dialogs.FIcons.push_back(TNewIconChoice{24, 24, bc32Bits, false});
    ASSERT_TRUE(FRoad.IO->CreateNewIcon());
    EXPECT_EQ(Current()->FPreferedExtension, ftIco);

    // Both choices are queued at once and taken in order. The last value decides the type: true
    // gives a still cursor, false an animated one.
    FRoad.Dialogs.FCursors.push_back(TNewCursorChoice{32, 32, bc4Bits, true});
    FRoad.Dialogs.FCursors.push_back(TNewCursorChoice{48, 48, bc32Bits, false});
    ASSERT_TRUE(FRoad.IO->CreateNewCursor());
    EXPECT_TRUE(dynamic_cast<const TVTCursor*>(Current()));
    EXPECT_EQ(FramesOf(Current()), "32x32x4");
    ASSERT_TRUE(FRoad.IO->CreateNewCursor());
    EXPECT_TRUE(dynamic_cast<const TVTAni*>(Current()));
    EXPECT_EQ(FramesOf(Current()), "48x48x32");
    EXPECT_EQ(LastStep().Key, "actNewCursor");
    // One entry for each cursor dialog opened so far, in order.
    EXPECT_EQ(FRoad.Dialogs.FCursorImagesShown, (std::vector<bool>{false, false}));

    // The colour has alpha 0x80, so the comparison below proves that the layer takes it unchanged,
    // neither blended nor made opaque.
    FRoad.Dialogs.FImages.push_back(TNewImageChoice{300, 200, 0x80102030});
    ASSERT_TRUE(FRoad.IO->CreateNewImage());
    {
        const auto* layered = dynamic_cast<const TVTLayeredImage*>(Current());
        ASSERT_TRUE(layered);
        EXPECT_EQ(FramesOf(layered), "300x200x32");
        EXPECT_EQ(dynamic_cast<const TVTImageLayer*>(layered->GetImage(0))->FName, "Layer 1");
        EXPECT_TRUE(test::SameArgb(layered->GetImage(0)->FBitmap, Opaque(300, 200, 0x80102030)));
        EXPECT_EQ(LastStep().Key, "actNewImage");
    }

    // The bit depth decides the format a new toolbar prefers: 32 bits give PNG, 8 bits give BMP.
    for (const auto& [bits, type] : {std::pair{bc32Bits, ftPng}, std::pair{bc8Bits, ftBmp}}) {
        FRoad.Dialogs.FToolbars.push_back(TNewToolbarChoice{16, 16, bits});
        ASSERT_TRUE(FRoad.IO->CreateNewToolbar());
        EXPECT_TRUE(dynamic_cast<const TVTToolbar*>(Current()));
        EXPECT_EQ(Current()->FPreferedExtension, type);
        EXPECT_EQ(LastStep().Key, "actNewToolbar");
    }
    // Two icons, two cursors, one image and two toolbars.
    EXPECT_EQ(FRoad.Windows.GetCount(), 7);
    for (const auto& step : FRoad.Recorder.FSteps) {
        EXPECT_EQ(step.Section, "frmMain");
        EXPECT_EQ(step.Type, htAllImages);
    }
    for (const auto& wnd : FRoad.Windows.FWindows) {
        EXPECT_TRUE(wnd->FPath.startsWith("Untitled-"));
        EXPECT_GE(wnd->FZoomFits, 1);
    }
}

TEST_F(IOManagerNew, CancelledDialogsMakeNothing)
{
    // Nothing has been queued in any dialog or wizard, which the fakes report as a cancel.
    EXPECT_FALSE(FRoad.IO->CreateNewIcon());
    EXPECT_FALSE(FRoad.IO->CreateNewCursor());
    EXPECT_FALSE(FRoad.IO->CreateNewImage());
    EXPECT_FALSE(FRoad.IO->CreateNewToolbar());
    EXPECT_FALSE(FRoad.IO->Capture());
    TVTIcon icon;
    icon.AddNewImage(32, 32, bc32Bits);
    icon.Select(0);
    EXPECT_FALSE(FRoad.IO->ImageToIco(icon));
    EXPECT_FALSE(FRoad.IO->ImageToMacIco(icon));
    EXPECT_FALSE(FRoad.IO->ImageToCur(icon));
    // The odd one out: a cancelled Android wizard gives true, whereas the others give false. The
    // same holds below where there is no wizard at all.
    EXPECT_TRUE(FRoad.IO->ImageToAndroidIco(icon));
    EXPECT_FALSE(FRoad.IO->ImageToiPhoneIco(icon));
    EXPECT_EQ(FRoad.Windows.GetCount(), 0);
    EXPECT_TRUE(FRoad.Recorder.FSteps.empty());
    EXPECT_TRUE(FDialogs.Messages.empty());
    // The busy count must be back at zero, or the program would seem to be working on after a
    // cancel.
    EXPECT_EQ(FRoad.Recorder.FBusy, 0);
    // Without any dialog the same.
    test::TFileRoad bare;
    // Only the window list is supplied, so the calls below have to cope with absent dialogs,
    // wizards and recorder.
    TIOManagerSeams seams;
    seams.Windows = &bare.Windows;
    TIOManager road(seams);
    EXPECT_FALSE(road.CreateNewIcon());
    EXPECT_FALSE(road.Capture());
    EXPECT_TRUE(road.ImageToAndroidIco(icon));
    EXPECT_FALSE(road.ImageToiPhoneIco(icon));
    EXPECT_EQ(bare.Windows.GetCount(), 0);

    // There is no editor behind this one, so the call must simply return. The two entries checked
    // below come from the two calls after it.
    road.CreateNewIconLibrary();
    FRoad.IO->CreateNewIconLibrary();
    FRoad.IO->CreateNewCursorLibrary();
    ASSERT_EQ(FRoad.Extraction.FEditor.size(), 2u);
    EXPECT_EQ(FRoad.Extraction.FEditor[0], std::make_pair(QString(), rtIcon));
    EXPECT_EQ(FRoad.Extraction.FEditor[1], std::make_pair(QString(), rtCursor));
}

TEST_F(IOManagerNew, DuplicateCopiesUnderTheNewIconStep)
{
    TVTAni ani;
    ani.AddNewImage(32, 32, bc32Bits);
    ani.AddNewImage(32, 32, bc32Bits);
    // Random pixels in the second frame make sure that the comparison tells a real copy from a
    // fresh blank frame.
    ani.GetImage(1)->FBitmap = test::RandomBitmap(32, 32, 5);
    ani.Select(1);
    ASSERT_TRUE(FRoad.IO->Duplicate(ani));
    const auto* copy = dynamic_cast<const TVTAni*>(Current());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, &ani);
    EXPECT_EQ(copy->GetImageCount(), 2);
    EXPECT_TRUE(test::SameArgb(copy->GetImage(1)->FBitmap, ani.GetImage(1)->FBitmap));
    EXPECT_EQ(FRoad.Windows.Selected()->FZoomsFromImage, 1);
    ASSERT_EQ(FRoad.Recorder.FSteps.size(), 1u);
    // A duplicate is recorded under the key of a new icon, whatever type is copied; here it is an
    // animated cursor.
    EXPECT_EQ(LastStep().Key, "actNewIcon");
    EXPECT_EQ(FRoad.Recorder.FDrops, 1);

    // Makes the window list turn down the next window. The failure then has to show one message,
    // add no step and leave the busy count at zero.
    FRoad.Windows.FRefuseNew = true;
    EXPECT_FALSE(FRoad.IO->Duplicate(ani));
    ASSERT_EQ(FDialogs.Messages.size(), 1u);
    EXPECT_EQ(FDialogs.Messages[0].Message, "Cannot duplicate file!");
    EXPECT_EQ(FRoad.Recorder.FSteps.size(), 1u);
    EXPECT_EQ(FRoad.Recorder.FBusy, 0);
}

TEST_F(IOManagerNew, ASelectionBecomesALayeredImageFittedInto1024)
{
    TVTLayeredImage doc;
    doc.AddNewImage(64, 64, bc32Bits);
    doc.Select(0);
    // The floating selection is set directly. It is larger than the document and too wide for the
    // limit, so both the limit and the scaling are put to work.
    doc.FSelection->FSel = Opaque(2000, 600, 0xFF336699);
    ASSERT_TRUE(FRoad.IO->SelToVEL(doc));
    const auto* layered = dynamic_cast<const TVTLayeredImage*>(Current());
    ASSERT_TRUE(layered);
    // Each side of the new frame is limited on its own: the width drops from 2000 to 1024, while
    // 600 is below the limit and stays.
    EXPECT_EQ(FramesOf(layered), "1024x600x32");
    const TGPRect covered = Covered(layered->GetImage(0)->FBitmap);
    EXPECT_EQ(covered.X, 0);
    EXPECT_EQ(covered.Width, 1024);
    // The picture shrinks by 1024 / 2000 = 0.512, so 600 rows become 307. They sit in the middle
    // of the 600 rows, about 146 from the top; one row of rounding is allowed.
    EXPECT_EQ(covered.Height, 307);
    EXPECT_NEAR(covered.Y, (600 - 307) / 2, 1);
    EXPECT_EQ(dynamic_cast<const TVTImageLayer*>(layered->GetImage(0))->FName, "Layer 1");
    EXPECT_EQ(LastStep().Key, "actNewImage");

    // Nothing floating: no document, no window.
    TVTLayeredImage empty;
    empty.AddNewImage(8, 8, bc32Bits);
    EXPECT_FALSE(FRoad.IO->SelToVEL(empty));
    EXPECT_EQ(FRoad.Windows.GetCount(), 1);
}

TEST_F(IOManagerNew, AFrameBecomesALayeredImage)
{
    struct TCase {
        int Width;
        int Height;
        const char* Frames;
        // The area the scaled picture should fill within the new frame. For 2048 x 512 the frame
        // is 1024 x 512 and the picture 1024 x 256, starting at row (512 - 256) / 2 = 128. For 300
        // x 1500 the factor is 1024 / 1500, which gives 205 columns starting at (300 - 205) / 2 =
        // 47.
        TGPRect Covered;
    } cases[] = {
        {40, 30, "40x30x32", {0, 0, 40, 30}},
        {2048, 512, "1024x512x32", {0, 128, 1024, 256}},
        {300, 1500, "300x1024x32", {47, 0, 205, 1024}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Frames);
        TVTImage frame(c.Width, c.Height, bc32Bits);
        frame.FBitmap = Opaque(c.Width, c.Height, 0xFF00FF00);
        ASSERT_TRUE(FRoad.IO->ImageToVEL(frame));
        EXPECT_EQ(FramesOf(Current()), c.Frames);
        const TGPRect covered = Covered(Current()->GetImage(0)->FBitmap);
        EXPECT_EQ(covered.Width, c.Covered.Width);
        EXPECT_EQ(covered.Height, c.Covered.Height);
        EXPECT_NEAR(covered.X, c.Covered.X, 1);
        EXPECT_NEAR(covered.Y, c.Covered.Y, 1);
    }
    // A window that cannot open leaves nothing.
    FRoad.Windows.FRefuseNew = true;
    TVTImage frame(16, 16, bc32Bits);
    EXPECT_FALSE(FRoad.IO->ImageToVEL(frame));
    // The three steps are those of the cases above; the refused window must not add one.
    EXPECT_EQ(FRoad.Recorder.FSteps.size(), 3u);
}

TEST_F(IOManagerNew, IconWizardsMakeTheTickedFormatsInTableOrder)
{
    TVTLayeredImage source;
    source.AddNewImage(200, 100, bc32Bits);
    source.AddNewImage(200, 100, bc32Bits);
    // The picture is 2:1 and fully opaque, so the area covered in a target frame shows directly
    // how it was fitted.
    source.GetImage(0)->FBitmap = Opaque(200, 100, 0xFFFF0000);
    source.Select(0);

    std::vector<bool> windows(TIOManager::WindowsIconSet().size(), false);
    // The ticks below are positions in this table. Should its length change, this stops the test
    // before they quietly select other formats.
    ASSERT_EQ(windows.size(), 25u);
    for (const size_t i : {0u, 3u, 10u, 13u, 20u})
        windows[i] = true; // 32-bit 16, 32, 256; 8-bit 24; 4-bit 24
    // Automatic ordering could rearrange the frames, and the test is about the order of the table.
    FSettings.AutoOrderIconImages = false;
    FRoad.Wizards.FWindows.push_back(TIconSetChoice{windows, slMore});
    ASSERT_TRUE(FRoad.IO->ImageToIco(source));
    EXPECT_EQ(FramesOf(Current()), "16x16x32 32x32x32 256x256x32 24x24x8 24x24x4");
    EXPECT_EQ(Current()->SelectedIndex(), 0);
    EXPECT_EQ(FRoad.Wizards.FSources.back(), std::make_pair(200, 100));
    EXPECT_EQ(LastStep().Key, "actNewIcon");
    // Saved, the icon lists as made.
    const QString ico = FFolder + "/wizard.ico";
    ASSERT_TRUE(Current()->SaveToFile(ico));
    QByteArray listing;
    // An independent program reads the file, so the result does not rest on this program's own
    // loader.
    ASSERT_EQ(test::RunTool("icotool", {"-l", ico}, &listing), 0);
    EXPECT_EQ(listing.count("--icon"), 5);
    EXPECT_TRUE(listing.contains("--width=256 --height=256 --bit-depth=32"));
    EXPECT_TRUE(listing.contains("--width=24 --height=24 --bit-depth=4"));

    std::vector<bool> mac(TIOManager::MacIconSet().size(), false);
    ASSERT_EQ(mac.size(), 15u);
    for (const size_t i : {0u, 1u, 4u, 7u, 11u})
        mac[i] = true; // 32-bit 16, 32, 256; 8-bit 16 x 12; 4-bit 16 x 12
    FRoad.Wizards.FMac.push_back(TIconSetChoice{mac, slNone});
    ASSERT_TRUE(FRoad.IO->ImageToMacIco(source));
    EXPECT_EQ(FramesOf(Current()), "16x16x32 32x32x32 256x256x32 16x12x8 16x12x4");
    // The set made by the Mac wizard still prefers ICO, unlike a new icon for which the dialog
    // asks for the Mac kind.
    EXPECT_EQ(Current()->FPreferedExtension, ftIco);
    // The 16 x 12 frame keeps the picture's 2:1 aspect, centred.
    const TGPRect covered = Covered(Current()->GetImage(3)->FBitmap);
    // 200 x 100 fitted into 16 x 12 gives 16 x 8, which leaves (12 - 8) / 2 = 2 empty rows above
    // it.
    EXPECT_EQ(covered.Width, 16);
    EXPECT_EQ(covered.Height, 8);
    EXPECT_EQ(covered.Y, 2);
    const QString icns = FFolder + "/wizard.icns";
    ASSERT_TRUE(Current()->SaveToFile(icns));
    ASSERT_EQ(test::RunTool("icns2png", {"-l", icns}, &listing), 0);
    EXPECT_TRUE(listing.contains("256x256"));
    EXPECT_TRUE(listing.contains("16x12"));

    FRoad.Dialogs.FCursors.push_back(TNewCursorChoice{48, 48, bc8Bits, true});
    ASSERT_TRUE(FRoad.IO->ImageToCur(source));
    EXPECT_TRUE(dynamic_cast<const TVTCursor*>(Current()));
    EXPECT_EQ(FramesOf(Current()), "48x48x8");
    EXPECT_EQ(LastStep().Key, "actNewCursor");
    EXPECT_EQ(FRoad.Dialogs.FCursorImagesShown, std::vector<bool>{false});

    // No box ticked: nothing made.
    FRoad.Wizards.FWindows.push_back(TIconSetChoice{std::vector<bool>(25, false), slNone});
    EXPECT_FALSE(FRoad.IO->ImageToIco(source));
    // The windows of the two icon sets and the cursor; the wizard without a tick adds none.
    EXPECT_EQ(FRoad.Windows.GetCount(), 3);
}

TEST_F(IOManagerNew, AndroidAndIPhoneSetsLandInTheirFoldersAsPngs)
{
    TVTIcon source;
    source.AddNewImage(256, 256, bc32Bits);
    source.Select(0);
    source.GetImage(0)->FBitmap = test::RandomBitmap(256, 256, 9);

    TIconFilesChoice android;
    // Positions 0, 2 and 5 are ticked. The table runs from the largest size to the smallest, so
    // they stand for 192, 96 and 36 pixels a side.
    android.Ticked = {true, false, true, false, false, true};
    android.Folder = FFolder + "/res";
    // The capital extension must be recognised and kept, so that neither ".png" is appended nor
    // the case changed.
    android.Name = "launcher.PNG";
    FRoad.Wizards.FAndroid.push_back(android);
    ASSERT_TRUE(FRoad.IO->ImageToAndroidIco(source));
    // In order of name, as the listing below is sorted, and not in order of size. The parent
    // folder did not exist before, so the call has to create it along with these.
    const QStringList expected = {"drawable-ldpi", "drawable-xhdpi", "drawable-xxxhdpi"};
    EXPECT_EQ(QDir(android.Folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name), expected);
    for (const auto& [folder, side] :
         {std::pair{"drawable-xxxhdpi", 192}, {"drawable-xhdpi", 96}, {"drawable-ldpi", 36}}) {
        const QString path = android.Folder + '/' + folder + "/launcher.PNG";
        const std::optional<TGPBitmap> written = test::PillowDecode(path);
        ASSERT_TRUE(written) << path.toStdString();
        EXPECT_EQ(written->GetWidth(), side);
        EXPECT_EQ(written->GetHeight(), side);
    }
    ASSERT_EQ(FDialogs.Messages.size(), 1u);
    EXPECT_EQ(FDialogs.Messages[0].Message, "File saved successfully!");

    // Again without "Overwrite files": every existing file is asked about; the name gets
    // its extension.
    android.Name = "launcher.PNG";
    FRoad.Wizards.FAndroid.push_back(android);
    // One refusal for each of the three files that the first run wrote.
    FDialogs.PressButton(TMsgDlgBtn::mbNo);
    FDialogs.PressButton(TMsgDlgBtn::mbNo);
    FDialogs.PressButton(TMsgDlgBtn::mbNo);
    EXPECT_FALSE(FRoad.IO->ImageToAndroidIco(source));
    // The success message of the first run, three questions and the final error.
    ASSERT_EQ(FDialogs.Messages.size(), 5u);
    EXPECT_EQ(FDialogs.Messages[1].Message, "The file drawable-xxxhdpi/ launcher.PNG already exists. Overwrite?");
    EXPECT_EQ(FDialogs.Messages[4].Message, "Cannot save file launcher.PNG!");
    // With overwriting allowed no answer has to be scripted. The name comes without an extension
    // this time, and position 4 stands for the mdpi folder.
    android.Overwrite = true;
    android.Name = "plain";
    android.Ticked = {false, false, false, false, true, false};
    FRoad.Wizards.FAndroid.push_back(android);
    ASSERT_TRUE(FRoad.IO->ImageToAndroidIco(source));
    EXPECT_TRUE(QFile::exists(android.Folder + "/drawable-mdpi/plain.png"));

    TIconFilesChoice iphone;
    iphone.Ticked = std::vector<bool>(8, true);
    iphone.Folder = FFolder + "/ios";
    // The folder is made beforehand because, unlike the Android set, the iPhone set does not
    // create a missing one, as the last part of the test shows.
    ASSERT_TRUE(QDir().mkpath(iphone.Folder));
    FRoad.Wizards.FIPhone.push_back(iphone);
    ASSERT_TRUE(FRoad.IO->ImageToiPhoneIco(source));
    for (const auto& [name, side] : TIOManager::IPhoneIconSet()) {
        const std::optional<TGPBitmap> written = test::PillowDecode(iphone.Folder + '/' + name);
        ASSERT_TRUE(written) << name.toStdString();
        EXPECT_EQ(written->GetWidth(), side);
    }
    // Exactly the eight icons, with no temporary or additional file left beside them.
    EXPECT_EQ(QDir(iphone.Folder).entryList(QDir::Files).size(), 8);
    // A folder that does not exist takes nothing.
    iphone.Folder = FFolder + "/missing";
    FRoad.Wizards.FIPhone.push_back(iphone);
    EXPECT_FALSE(FRoad.IO->ImageToiPhoneIco(source));
    EXPECT_EQ(FDialogs.Messages.back().Message, "Cannot save file");
    EXPECT_EQ(FDialogs.Messages.back().DlgType, TMsgDlgType::mtError);
    // Both sets go to disk only, so no document window may have opened.
    EXPECT_EQ(FRoad.Windows.GetCount(), 0);
    EXPECT_EQ(FRoad.Recorder.FBusy, 0);
}

TEST_F(IOManagerNew, CaptureMakesOneImagePerConfirmationWhileCtrlIsHeld)
{
    // With the virtual clock the pauses between captures pass at once and can be measured exactly.
    TTimer::UseVirtualClock(true);
    const TGPBitmap screen = test::RandomBitmap(400, 300, 4);
    std::vector<QRect> grabbed;
    // Stands in for the screen: it notes the requested area and returns that part of a fixed
    // random picture, against which the documents can be compared bit by bit.
    SetScreenSource([&](const QRect& area) {
        grabbed.push_back(area);
        return screen.Image().copy(area);
    });
    // Ctrl is held for the first two confirmations; each pause passes on the clock.
    int ctrlAsked = 0;
    TIOManager::SetCtrlDown([&] {
        // Queued instead of called directly, so that the clock moves only once control is back in
        // the event loop, after this function has given its answer.
        QTimer::singleShot(0, [] { TTimer::AdvanceClock(750); });
        // True for the first and second question and false for the third, which makes three
        // captures in all.
        return ++ctrlAsked < 3;
    });
    std::vector<int64_t> shownAt;
    // Notes the virtual time at which the capture frame appears, for the check of the pauses
    // below.
    FRoad.Dialogs.FOnCapture = [&] { shownAt.push_back(TTimer::VirtualNow()); };
    FRoad.Dialogs.FImages.push_back(TNewImageChoice{64, 48, 0});
    FRoad.Dialogs.FAreas = {QRect(10, 20, 64, 48), QRect(100, 0, 64, 48), QRect(300, 200, 64, 48)};
    ASSERT_TRUE(FRoad.IO->Capture());
    ASSERT_EQ(FRoad.Windows.GetCount(), 3);
    ASSERT_EQ(grabbed.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const QRect& area = grabbed[size_t(i)];
        EXPECT_EQ(area.size(), QSize(64, 48));
        const TVTMultiImage& doc = *FRoad.Windows.GetWindow(i)->FImage;
        EXPECT_EQ(FramesOf(&doc), "64x48x32");
        // Bit-exact, alpha 255.
        TGPBitmap expected(64, 48);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                expected.ScanLine(y)[x] = screen.ScanLine(area.top() + y)[area.left() + x] | 0xFF000000u;
        EXPECT_TRUE(test::SameArgb(doc.GetImage(0)->FBitmap, expected)) << i;
        EXPECT_EQ(FRoad.Recorder.FSteps[size_t(i)].Key, "actCapture");
    }
    // The times are compared with the first one, so the start value of the clock does not matter.
    // There are 750 units between one frame and the next.
    EXPECT_EQ(shownAt, (std::vector<int64_t>{shownAt[0], shownAt[0] + 750, shownAt[0] + 1500}));
    EXPECT_EQ(FRoad.Dialogs.FCaptureSizes[0], std::make_pair(64, 48));
    EXPECT_TRUE(FRoad.Windows.FShown);
    // The first change of visibility must be hiding the program, otherwise its own windows could
    // be part of the picture.
    EXPECT_EQ(FRoad.Windows.FVisibility.front(), false);

    // Cancelling the frame ends the series; a screen that cannot be read too, and the
    // program comes back every time.
    SetScreenSource([](const QRect&) { return QImage(); });
    for (const bool confirmed : {false, true}) {
        test::TFileRoad road;
        road.Dialogs.FImages.push_back(TNewImageChoice{32, 32, 0});
        // Without an area the frame counts as cancelled. With one, the capture goes on to the
        // screen source, which now returns a null image.
        if (confirmed)
            road.Dialogs.FAreas.push_back(QRect(0, 0, 32, 32));
        EXPECT_FALSE(road.IO->Capture());
        EXPECT_EQ(road.Windows.GetCount(), 0);
        EXPECT_TRUE(road.Windows.FShown);
        EXPECT_TRUE(road.Recorder.FSteps.empty());
    }
}

} // namespace

} // namespace velto
