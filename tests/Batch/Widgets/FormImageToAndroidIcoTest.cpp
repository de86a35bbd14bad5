/*
 * Drives the Android and iPhone icon wizards with simulated keys and clicks, then judges the
 * result from outside: the written PNG files are read back through Pillow, and the messages come
 * from the scripted dialog service. A test opens a picture first, because the wizard commands act
 * on it, and sets up the wizard inside the callback given to RunWizard. Answers to folder and
 * overwrite questions are queued before the click that raises them. Wizard options survive from
 * one run to the next, so runs either set each input they depend on or deliberately rely on what
 * was left.
 */
#include "Batch/Widgets/FormImageToAndroidIco.h"
#include "Batch/Widgets/FormImageToIPhoneIco.h"
#include "Model/VTImage.h"
#include "WizardFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

namespace velto {
namespace {

using MobileIconWizards = test::WizardFixture;

// A file that cannot be opened reads as empty, so a missing file fails a check for the PNG
// signature instead of stopping the test.
QByteArray Bytes(const QString& File)
{
    QFile file(File);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole content, since WriteOnly truncates, and returns true only if the full byte
// count was accepted.
bool Write(const QString& File, const QByteArray& Data)
{
    // The result of mkpath is not needed: if the folder could not be made, opening the file below
    // fails and the helper returns false.
    QDir().mkpath(QFileInfo(File).path());
    QFile file(File);
    return file.open(QIODevice::WriteOnly) && file.write(Data) == Data.size();
}

// Pillow's mode and size of a picture file: "RGBA 192 192".
QString PillowMode(const QString& File)
{
    // The script prints the format first, so callers compare with text such as "PNG RGBA 192 192".
    // A failed run gives a null string, which cannot match that.
    QByteArray out;
    if (!test::RunPillow(QStringLiteral("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                                        "print(im.format, im.mode, im.size[0], im.size[1])"),
                         {File}, &out))
        return {};
    return QString::fromUtf8(out).trimmed();
}

// Clicks just the boxes whose state differs from the wanted one, so the form's own click handling
// runs and no box is toggled twice. With all six Android sizes ticked, {"cbXP48"} clicks the other
// five. A name that matches no box is silently ignored.
void SetOnly(TfrmIconWizard& Form, const std::set<QString>& Ticked)
{
    for (size_t i = 0; i < Form.Rows().size(); ++i)
        if (Form.Box(i)->isChecked() != (Ticked.count(Form.Box(i)->objectName()) > 0))
            test::WizardFixture::ClickBox(Form.Box(i));
}

// Replaces the text by keystrokes, so the form reacts as it would to a user. Backspace on the
// selection does the clearing; without it an empty Text would send no key and leave the old
// content in place.
void Type(QLineEdit* Edit, const QString& Text)
{
    Edit->selectAll();
    QTest::keyClick(Edit, Qt::Key_Backspace);
    QTest::keyClicks(Edit, Text);
}

// An edit marks bad input through the Base colour of its palette, so the check compares that
// colour and not a separate flag.
bool IsRed(const QLineEdit* Edit)
{
    return Edit->palette().color(QPalette::Base) == TfrmIconFilesWizard::InvalidColor();
}

// Counts over the whole message log, which keeps growing during a test. Callers therefore note the
// count before a run and compare the difference.
int Questions(const TScriptedDialogService& Dialogs)
{
    int count = 0;
    for (const TMessageRequest& message : Dialogs.Messages)
        count += message.Message.contains(QStringLiteral("already exists")) ? 1 : 0;
    return count;
}

TEST_F(MobileIconWizards, AndroidOkNeedsASizeAnExistingFolderAndAFileName)
{
    ASSERT_NE(OpenPicture(Photo()), nullptr);
    const QString folder = test::NewTempFolder();
    struct TCase {
        bool Exists;
        bool Chosen;
        bool OneSize;
        QString Name;
        bool Ok;
    };
    // The first two rows differ only in whether the folder exists, and the next two repeat them
    // through the Browse button. The rest spoil one other condition each: no size ticked, an empty
    // name, a name with a separator, and a name that is a folder reference.
    const TCase cases[] = {
        {true, false, true, "ic_launcher", true},
        {false, false, true, "ic_launcher", false},
        {true, true, true, "ic_launcher", true},
        {false, true, true, "ic_launcher", false},
        {true, false, false, "ic_launcher", false},
        {true, true, false, "ic_launcher", false},
        {true, false, true, "", false},
        {true, false, true, "a/b", false},
        {true, false, true, "..", false},
    };
    for (const TCase& c : cases) {
        RunWizard<TfrmImageToAndroidIco>("actCreateAndroidIco", [&](TfrmImageToAndroidIco& form) {
            const QString dir = c.Exists ? folder : folder + "/missing";
            SetOnly(form, c.OneSize ? std::set<QString>{"cbXP48"} : std::set<QString>{});
            if (c.Chosen) {
                // The answer has to be queued before the click, because the dialog service is
                // asked for it while the click is being handled.
                FDialogs.AnswerFile(TFileAnswer{{dir}, 1});
                Click(form.btnBrowse);
                ASSERT_FALSE(FDialogs.FileRequests.empty());
                EXPECT_EQ(FDialogs.FileRequests.back().Kind, TFileDialogKind::fkFolder);
                EXPECT_EQ(FDialogs.FileRequests.back().Title, "Select the output folder.");
            } else {
                Type(form.edtDir, dir);
            }
            Type(form.edtName, c.Name);
            const QString what = dir + " " + c.Name + (c.OneSize ? " one" : " none");
            EXPECT_EQ(form.edtDir->text(), dir);
            EXPECT_EQ(form.btnOK->isEnabled(), c.Ok) << what.toStdString();
            EXPECT_EQ(IsRed(form.edtDir), !c.Exists) << what.toStdString();
            EXPECT_EQ(IsRed(form.edtName), !TfrmIconFilesWizard::IsValidName(c.Name)) << what.toStdString();
            // Enter does nothing while OK is disabled.
            QTest::keyClick(form.edtName, Qt::Key_Return);
            // An accepted Enter closes the form, so visibility is the exact opposite of Ok. A form
            // that stayed open is cancelled before the next case.
            EXPECT_EQ(form.isVisible(), !c.Ok);
            if (form.isVisible())
                Click(form.btnCancel);
        });
    }
    // The runs whose OK was enabled wrote their one size.
    EXPECT_TRUE(QFileInfo::exists(folder + "/drawable-mdpi/ic_launcher.png"));
}

TEST_F(MobileIconWizards, AndroidWritesEveryDensityAndAsksBeforeOverwriting)
{
    ASSERT_NE(OpenPicture(Photo()), nullptr);
    const QString folder = test::NewTempFolder() + "/res";
    ASSERT_TRUE(QDir().mkpath(folder));
    std::vector<TGPBitmap> frames;
    // Sets sizes, folder, name and the overwrite box on every run, because the wizard starts from
    // the options the previous run left behind.
    auto run = [&](const QString& Name, const std::set<QString>& Ticked, bool Overwrite) {
        RunWizard<TfrmImageToAndroidIco>("actCreateAndroidIco", [&](TfrmImageToAndroidIco& form) {
            SetOnly(form, Ticked);
            Type(form.edtDir, folder);
            Type(form.edtName, Name);
            if (form.cbOverwrite->isChecked() != Overwrite)
                ClickBox(form.cbOverwrite);
            // The previews are copied before OK, so they can still be compared with the files once
            // the form has closed. Clearing first keeps only the latest run's frames.
            frames.clear();
            for (const TWizardRow& row : form.Rows())
                frames.push_back(form.PreviewFrame(row)->FBitmap.Clone());
            Click(form.btnOK);
        });
    };
    const std::set<QString> all = {"cbXP192", "cbXP144", "cbXP96", "cbXP72", "cbXP48", "cbXP36"};
    // Folder names, sides and captured frames share one index, which follows the order of the
    // wizard's rows: index 4 is mdpi, 48 pixels and the preview of that row. Reordering one list
    // alone breaks the checks.
    const QString densities[] = {"xxxhdpi", "xxhdpi", "xhdpi", "hdpi", "mdpi", "ldpi"};
    const int sides[] = {192, 144, 96, 72, 48, 36};
    // A name that already ends in the extension, in either case, is kept, so x.PNG stays x.PNG.
    // Another extension counts as part of the name, so x.jpg becomes x.jpg.png.
    for (const auto& [name, written] :
         {std::pair<QString, QString>{"ic_launcher", "ic_launcher.png"}, {"x.PNG", "x.PNG"}, {"x.jpg", "x.jpg.png"}}) {
        run(name, all, false);
        ASSERT_EQ(frames.size(), 6u);
        for (int i = 0; i < 6; ++i) {
            const QString file = folder + "/drawable-" + densities[i] + "/" + written;
            EXPECT_EQ(PillowMode(file), QStringLiteral("PNG RGBA %1 %1").arg(sides[i])) << file.toStdString();
            const std::optional<TGPBitmap> pixels = test::PillowDecode(file);
            ASSERT_TRUE(pixels.has_value()) << file.toStdString();
            // PNG is lossless, so the tolerance is zero: the file must hold exactly the pixels of
            // the preview.
            EXPECT_EQ(test::MaxChannelDifference(*pixels, frames[size_t(i)]), 0) << file.toStdString();
        }
        ASSERT_FALSE(FDialogs.Messages.empty());
        EXPECT_EQ(FDialogs.Messages.back().Message, "File saved successfully!");
    }

    // Again: one question per file; No keeps the old file, Yes replaces it.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(Write(folder + "/drawable-" + densities[i] + "/ic_launcher.png", "old"));
    // The answers are used in the order the files are written. Even indexes get No and keep "old"
    // (xxxhdpi, xhdpi, mdpi); odd ones get Yes and are replaced (xxhdpi, hdpi, ldpi).
    for (int i = 0; i < 6; ++i)
        FDialogs.PressButton(i % 2 ? TMsgDlgBtn::mbYes : TMsgDlgBtn::mbNo);
    int before = Questions(FDialogs);
    run("ic_launcher", all, false);
    EXPECT_EQ(Questions(FDialogs) - before, 6);
    for (int i = 0; i < 6; ++i) {
        const QByteArray bytes = Bytes(folder + "/drawable-" + densities[i] + "/ic_launcher.png");
        EXPECT_EQ(bytes == "old", i % 2 == 0) << i;
    }
    // Files kept by a No do not count as failures, so the run still ends with the success message.
    EXPECT_EQ(FDialogs.Messages.back().Message, "File saved successfully!");
    // Ticked "Overwrite files" asks nothing.
    before = Questions(FDialogs);
    run("ic_launcher", all, true);
    EXPECT_EQ(Questions(FDialogs), before);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(Bytes(folder + "/drawable-" + densities[i] + "/ic_launcher.png").startsWith("\x89PNG"));

    // Unticked sizes leave their files as they were.
    std::vector<QByteArray> old;
    for (int i = 0; i < 6; ++i)
        old.push_back(Bytes(folder + "/drawable-" + densities[i] + "/x.PNG"));
    // Done after the snapshot, so a rewrite of the mdpi file shows as a change from "old" to a
    // PNG. Its snapshot entry is not compared below.
    ASSERT_TRUE(Write(folder + "/drawable-mdpi/x.PNG", "old"));
    run("x.PNG", {"cbXP48"}, true);
    for (int i = 0; i < 6; ++i) {
        const QByteArray now = Bytes(folder + "/drawable-" + densities[i] + "/x.PNG");
        if (i == 4)
            EXPECT_TRUE(now.startsWith("\x89PNG"));
        else
            EXPECT_EQ(now, old[size_t(i)]) << i;
    }
}

// One failure must not stop the run: hdpi comes fourth in row order, and mdpi and ldpi after it
// must still be written.
TEST_F(MobileIconWizards, AndroidNamesEachFileThatCouldNotBeWritten)
{
    ASSERT_NE(OpenPicture(Photo()), nullptr);
    const QString folder = test::NewTempFolder();
    // A file where the density folder must go: that folder cannot be made.
    ASSERT_TRUE(Write(folder + "/drawable-hdpi", "in the way"));
    // Sizes and name are left as the wizard offers them; the checks below rely on all six sizes
    // and the name ic_launcher.
    RunWizard<TfrmImageToAndroidIco>("actCreateAndroidIco", [&](TfrmImageToAndroidIco& form) {
        Type(form.edtDir, folder);
        Click(form.btnOK);
    });
    ASSERT_FALSE(FDialogs.Messages.empty());
    const TMessageRequest& message = FDialogs.Messages.back();
    EXPECT_EQ(message.DlgType, TMsgDlgType::mtError);
    EXPECT_EQ(message.Message, "Cannot save file " + folder + "/drawable-hdpi/ic_launcher.png!");
    for (const char* density : {"xxxhdpi", "xxhdpi", "xhdpi", "mdpi", "ldpi"})
        EXPECT_TRUE(QFileInfo::exists(folder + "/drawable-" + density + "/ic_launcher.png")) << density;
}

TEST_F(MobileIconWizards, IPhoneWritesTheEightNamesIntoAnExistingFolder)
{
    ASSERT_NE(OpenPicture(Photo()), nullptr);
    const QString folder = test::NewTempFolder();
    RunWizard<TfrmImageToIPhoneIco>("actCreateiPhoneIco", [&](TfrmImageToIPhoneIco& form) {
        // The output names are fixed by the row table, so this wizard has no name edit and the
        // pointer stays null.
        EXPECT_EQ(form.edtName, nullptr);
        Type(form.edtDir, folder + "/missing");
        EXPECT_FALSE(form.btnOK->isEnabled());
        EXPECT_TRUE(IsRed(form.edtDir));
        // A size click does not enable OK while the folder is missing.
        ClickBox(form.Box(QStringLiteral("cbXP57")));
        // The second click restores the box, so all eight sizes are still ticked when OK is
        // finally pressed.
        ClickBox(form.Box(QStringLiteral("cbXP57")));
        EXPECT_FALSE(form.btnOK->isEnabled());
        Type(form.edtDir, folder);
        EXPECT_TRUE(form.btnOK->isEnabled());
        EXPECT_FALSE(IsRed(form.edtDir));
        Click(form.btnOK);
    });
    for (const TWizardRow& row : ImageToIPhoneIcoRows()) {
        const QString file = folder + '/' + QString::fromLatin1(row.Output);
        EXPECT_EQ(PillowMode(file), QStringLiteral("PNG RGBA %1 %1").arg(row.Width)) << file.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(folder + "/missing"));
    EXPECT_EQ(FDialogs.Messages.back().Message, "File saved successfully!");

    // Overwriting asks per file; one that cannot be written is named.
    ASSERT_TRUE(QFile::remove(folder + "/Icon.png"));
    // A folder that is not empty now holds the name Icon.png, so a file can neither be opened
    // there nor take its place by a plain removal.
    ASSERT_TRUE(QDir().mkpath(folder + "/Icon.png/in the way"));
    for (int i = 0; i < 8; ++i)
        FDialogs.PressButton(TMsgDlgBtn::mbYes);
    const int before = Questions(FDialogs);
    RunWizard<TfrmImageToIPhoneIco>("actCreateiPhoneIco", [&](TfrmImageToIPhoneIco& form) {
        EXPECT_EQ(form.edtDir->text(), folder);
        Click(form.btnOK);
    });
    // Seven ordinary files surely raise a question. Whether the folder named Icon.png raises one
    // too is left open, which is why eight answers are queued and the check is a lower bound.
    EXPECT_GE(Questions(FDialogs) - before, 7);
    EXPECT_EQ(FDialogs.Messages.back().DlgType, TMsgDlgType::mtError);
    EXPECT_EQ(FDialogs.Messages.back().Message, "Cannot save file " + folder + "/Icon.png!");
}

TEST_F(MobileIconWizards, OptionsPersistAfterCancel)
{
    ASSERT_NE(OpenPicture(Photo()), nullptr);
    const QString folder = test::NewTempFolder();
    RunWizard<TfrmImageToAndroidIco>("actCreateAndroidIco", [&](TfrmImageToAndroidIco& form) {
        SetOnly(form, {"cbXP96"});
        Type(form.edtDir, folder);
        Type(form.edtName, "app");
        ClickBox(form.cbOverwrite);
        // Leaving by Escape, not OK, shows that the options are stored however the wizard is
        // closed.
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    // Reading with at() throws on a key that was not stored, so a missing option fails the test.
    // Unticked sizes are expected as "0", not as absent keys.
    const std::map<QString, QString> stored = StoredSection(QStringLiteral("frmImageToAndroidIco"));
    EXPECT_EQ(stored.at("Path"), folder);
    EXPECT_EQ(stored.at("Name"), "app");
    EXPECT_EQ(stored.at("Overwrite"), "1");
    EXPECT_EQ(stored.at("SaveXHDPI"), "1");
    EXPECT_EQ(stored.at("SaveXXXHDPI"), "0");
    // The section is also the dialog's placement.
    for (const char* key : {"SaveXXHDPI", "SaveHDPI", "SaveMDPI", "SaveLDPI", "Sharpen", "SharpenValue", "Left"})
        EXPECT_EQ(stored.count(QLatin1String(key)), 1u) << key;
    RunWizard<TfrmImageToAndroidIco>("actCreateAndroidIco", [&](TfrmImageToAndroidIco& form) {
        EXPECT_EQ(form.edtDir->text(), folder);
        EXPECT_EQ(form.edtName->text(), "app");
        EXPECT_TRUE(form.cbOverwrite->isChecked());
        EXPECT_TRUE(form.btnOK->isEnabled());
        // Equal minimum and maximum pin the height, while the width may grow but must not fall
        // below 450 or what the layout needs.
        const int height = form.height();
        EXPECT_EQ(form.minimumHeight(), height);
        EXPECT_EQ(form.maximumHeight(), height);
        EXPECT_GE(form.minimumWidth(), 450);
        EXPECT_GE(form.width(), form.layout()->minimumSize().width());
        Click(form.btnCancel);
    });
}

} // namespace
} // namespace velto
