/*
 * Runs the Mac icon wizard on an open photo through its menu action and checks the outcome at
 * three levels: the boxes the presets tick, the frames of the new document, and the saved .icns
 * file as icns2png reads it. Preview bitmaps are cloned while the dialog is open and compared with
 * the document's frames after it has closed. The expected formats come from
 * TIOManager::MacIconSet(), so the test follows that table.
 */
#include "Batch/Widgets/FormImageToMacIco.h"
#include "Formats/IOManager.h"
#include "Model/VTImage.h"
#include "WizardFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QRegularExpression>

#include <set>
#include <tuple>

namespace velto {
namespace {

using MacIconWizard = test::WizardFixture;

// Rows() and Box(i) share one index. The result is a set, so the order of the rows does not matter
// to the comparisons.
std::set<QString> Unchecked(const TfrmIconWizard& Form)
{
    std::set<QString> names;
    for (size_t i = 0; i < Form.Rows().size(); ++i)
        if (!Form.Box(i)->isChecked())
            names.insert(Form.Box(i)->objectName());
    return names;
}

TEST_F(MacIconWizard, RecommendedLeavesOutTheSmallAndTheFourBitFortyEight)
{
    ASSERT_NE(OpenPicture(Photo()), nullptr);
    RunWizard<TfrmImageToMacIco>("actCreateMacIco", [&](TfrmImageToMacIco& form) {
        Click(form.btnNone);
        // All 15 boxes are off after None; Recommended then leaves three of them off and ticks the
        // other 12.
        EXPECT_EQ(Unchecked(form).size(), 15u);
        Click(form.btnRecomended);
        EXPECT_EQ(Unchecked(form), (std::set<QString>{"cb25612", "cb1612", "cb1648"}));
        for (const char* note : {"lblTiger", "lblLeopard", "lblLion"})
            EXPECT_NE(form.findChild<QWidget*>(QLatin1String(note)), nullptr) << note;
        Click(form.btnCancel);
    });
}

TEST_F(MacIconWizard, OkMakesTheFramesThePreviewsShowAndAnAppleIconOfThem)
{
    ASSERT_NE(OpenPicture(Photo()), nullptr);
    // The clones must outlive the form, which is only at hand inside the callback.
    std::vector<std::tuple<int, int, int, TGPBitmap>> previews;
    RunWizard<TfrmImageToMacIco>("actCreateMacIco", [&](TfrmImageToMacIco& form) {
        // Every format, the 16 x 12 ones included.
        Click(form.btnRecomended);
        // These three are the ones Recommended leaves off, so one click on each turns it on.
        for (const char* box : {"cb25612", "cb1612", "cb1648"})
            ClickBox(form.Box(QLatin1String(box)));
        for (const TWizardRow& row : form.Rows())
            if (const TVTImage* frame = form.PreviewFrame(row))
                previews.emplace_back(row.Width, row.Height, int(row.Bits), frame->FBitmap.Clone());
        Click(form.btnOK);
    });
    ASSERT_EQ(WinMngr->GetCount(), 2);
    TVTMultiImage* icon = WinMngr->Selected()->GetImage();
    // A multiset keeps duplicates, so a format made twice fails the comparison as surely as a
    // missing one.
    std::multiset<std::tuple<int, int, int>> made;
    for (int i = 0; i < icon->GetImageCount(); ++i) {
        const TVTImage* frame = icon->GetImage(i);
        made.insert({frame->GetWidth(), frame->GetHeight(), int(frame->FDataType)});
    }
    std::multiset<std::tuple<int, int, int>> expected;
    for (const TIconFormat& format : TIOManager::MacIconSet())
        expected.insert({format.Width, format.Height, int(format.BitCount)});
    EXPECT_EQ(made, expected);
    ASSERT_EQ(previews.size(), 10u);
    // The palette previews are made with the palettes of the result.
    for (const auto& [width, height, bits, pixels] : previews) {
        // This overload looks a frame up by size and depth and returns its index, negative if
        // there is none.
        const int index = icon->GetImage(width, height, TBitCount(bits));
        ASSERT_GE(index, 0);
        EXPECT_TRUE(TGDIBitmap::IsEqual(icon->GetImage(index)->FBitmap, pixels)) << width << " " << bits;
    }

    const QString folder = test::NewTempFolder();
    const QString file = folder + "/made.icns";
    ASSERT_TRUE(icon->SaveToFile(file));
    const QString listing = Peer(QStringLiteral("icns2png"), {QStringLiteral("-l"), file});
    ASSERT_FALSE(listing.isEmpty());
    // One image element per kind of frame: every size and depth the icon holds.
    static const QRegularExpression element(QStringLiteral("'(\\w{4})'.*?(\\d+)x(\\d+)"));
    // Depth is dropped here: a 32x32 element counts once as (32, 32), however many depths list it.
    std::set<std::pair<int, int>> sizes;
    for (auto match = element.globalMatch(listing); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        sizes.insert({m.captured(2).toInt(), m.captured(3).toInt()});
    }
    for (const TIconFormat& format : TIOManager::MacIconSet())
        EXPECT_TRUE(sizes.count({format.Width, format.Height})) << format.Width << "x" << format.Height << "\n"
                                                                << listing.toStdString();
    // The 32-bit elements extract to the frames' pixels.
    QProcess extract;
    extract.setWorkingDirectory(folder);
    extract.start(QStringLiteral("icns2png"), {QStringLiteral("-x"), QStringLiteral("-d"), QStringLiteral("32"), file});
    ASSERT_TRUE(extract.waitForFinished(60000));
    int compared = 0;
    for (const QString& png : QDir(folder).entryList({QStringLiteral("*.png")})) {
        // A name ending in "_48x48x32.png" yields 48 and 48; other files in the folder are passed
        // over.
        static const QRegularExpression name(QStringLiteral("_(\\d+)x(\\d+)x32\\.png$"));
        const QRegularExpressionMatch m = name.match(png);
        if (!m.hasMatch())
            continue;
        const int side = m.captured(1).toInt();
        const int index = icon->GetImage(side, m.captured(2).toInt(), bc32Bits);
        ASSERT_GE(index, 0) << png.toStdString();
        const std::optional<TGPBitmap> pixels = test::PillowDecode(folder + '/' + png);
        ASSERT_TRUE(pixels.has_value());
        EXPECT_EQ(test::MaxChannelDifference(*pixels, icon->GetImage(index)->FBitmap), 0) << png.toStdString();
        ++compared;
    }
    // Without this minimum the loop would also pass if no extracted file had matched the name.
    EXPECT_GE(compared, 4) << listing.toStdString();
}

} // namespace
} // namespace velto
