/*
 * Opens six batch windows one after another and keeps a screenshot of each. ShootBatch creates a
 * window, lets the caller fill it, shows it, takes the picture and checks that the controls fit.
 * The settings store, in a temporary folder, is opened before the first window and closed after
 * the last.
 */
#include "Batch/Widgets/FormBatchExtract.h"
#include "Batch/Widgets/FormBatchHotSpot.h"
#include "Batch/Widgets/FormBatchIcon.h"
#include "Batch/Widgets/FormBatchImage.h"
#include "Batch/Widgets/FormBatchResult.h"
#include "Batch/Widgets/FormNewCol.h"
#include "Formats/MultiImageIO.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/SettingsBase.h"
#include "Support/TestSupport.h"
#include "Xvfb/XvfbSupport.h"

#include <QFileInfo>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velto {

namespace {

// Shows the window on the real server and keeps a screenshot of it for a person to look
// at; every control lies inside it.
template <class TForm> void ShootBatch(const QString& Name, const std::function<void(TForm&)>& Prepare = {})
{
    // The window is destroyed on return, so it is gone before the next one is shown.
    std::unique_ptr<TForm> form(CreateForm<TForm>());
    // Runs before the window is shown, so its first paint already has the data.
    if (Prepare)
        Prepare(*form);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTest::qWait(250);
    const QString shot = xvfb::SaveScreenshot("batch-" + Name);
    EXPECT_GT(QFileInfo(shot).size(), 0) << Name.toStdString();
    xvfb::ExpectChildrenInside(*form, Name);
}

} // namespace

TEST(BatchWindows, EveryBatchWindowOnARealServer)
{
    RegisterDocumentFormats();
    ASSERT_TRUE(OpenSettingsStore(test::NewTempFolder() + "/config.cfg"));
    TScriptedDialogService dialogs;
    // Names for the lists; the test creates none of these files. The long folder name shows how a
    // wide entry looks.
    const QStringList files = {"/home/user/pictures/star.png", "/home/user/pictures/moon.png",
                               "/home/user/pictures/a rather long folder name/sun.png"};
    const auto fill = [&](TfrmBatchBase& Form) {
        Form.lbFiles->addItems(files);
        // The items go straight into the list widget, so the numbers are refreshed by a separate
        // call.
        Form.RefreshFileNumbers();
    };
    ShootBatch<TfrmBatchIcon>("icon", [&](TfrmBatchIcon& Form) { fill(Form); });
    ShootBatch<TfrmBatchImage>("image", [&](TfrmBatchImage& Form) { fill(Form); });
    ShootBatch<TfrmBatchExtract>("extract", [&](TfrmBatchExtract& Form) { fill(Form); });
    ShootBatch<TfrmNewCol>("new-size");
    ShootBatch<TfrmBatchHotSpot>("hot-spot");
    ShootBatch<TfrmBatchProcess>("result", [&](TfrmBatchProcess& Form) {
        Form.SetFileCount(3);
        for (const QString& file : files) {
            Form.AddFile(file);
            // replace changes its string in place, so it works on a copy: star.png is reported as
            // star.ico.
            Form.AddResult(TMsgDlgType::mtInformation, QString(file).replace(".png", ".ico"),
                           "File created successfully");
        }
        // Adds a fourth result for the third file, so the picture shows an error below the three
        // successes.
        Form.AddResult(TMsgDlgType::mtError, files[2], "Cannot open file");
        Form.StepIt();
    });
    CloseSettingsStore();
}

} // namespace velto
