/*
 * Drives the export options dialogs with simulated keys and clicks while they are shown modally,
 * and checks the answers they return. Since Execute blocks until the dialog closes, each showing
 * first queues an action with WhenShown; the action runs inside the dialog's own event loop, and
 * Execute then hands back the chosen values, or an empty answer on cancel. The fixture gives each
 * test a fresh settings store, so positions and defaults kept by one test do not reach the next.
 */
#include "Formats/Exporters.h"
#include "Formats/Widgets/FormOptionsGif.h"
#include "Formats/Widgets/FormOptionsJpeg.h"
#include "Formats/Widgets/FormOptionsJpeg2000.h"
#include "Services/Core/Settings.h"
#include "Services/Widgets/MessageDialog.h"
#include "Support/TestSupport.h"
#include "Workspace/GDITrackBarEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace velto {

namespace {

// The settings store has to be open before the global Setting is created, so TearDown goes in the
// reverse order. A failed open ends SetUp, and gtest then skips the test body.
class FormOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenSettingsStore(test::NewTempFolder() + "/Settings/config.cfg"));
        CreateGlobalSetting();
    }
    void TearDown() override
    {
        FreeGlobalSetting();
        CloseSettingsStore();
    }
};

// Runs action on the options dialog once it is shown modally; a dialog still open
// afterwards is cancelled so that no test waits in exec.
template <class TForm> void WhenShown(std::function<void(TForm&)> action)
{
    // A zero timer fires once the next event loop runs, which is the one in the dialog's exec; so
    // WhenShown must be called before Execute, once per showing. action is copied because
    // WhenShown has returned by then, while locals it captured by reference live on in the test
    // waiting in Execute.
    QTimer::singleShot(0, [action] {
        auto* form = qobject_cast<TForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        action(*form);
        if (form->isVisible())
            form->reject();
    });
}

template <class TForm> std::unique_ptr<TForm> Make()
{
    return std::unique_ptr<TForm>(CreateForm<TForm>());
}

// The defaults match what Reset gives, 95 and lossless, so the tests of Reset pass other values.
TExportOptionsRequest Request(TExportOptionsKind kind, int quality = 95, bool lossless = true, bool repeat = true)
{
    TExportOptionsRequest request;
    request.Kind = kind;
    request.Preset.Quality = quality;
    request.Preset.Lossless = lossless;
    request.Preset.Repeat = repeat;
    return request;
}

void Enter(QWidget* target)
{
    QTest::keyClick(target, Qt::Key_Return);
}

// Clicks near the left edge, as a QCheckBox reacts only over its box and text, and the default
// centre of a wide widget may lie beyond them.
void ClickBox(QCheckBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
}

void TypeQuality(TGDITrackBarEdit* bar, const QString& text)
{
    QLineEdit* edit = bar->Edit();
    edit->setFocus();
    // With the old text selected, the typed digits replace it instead of joining it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

} // namespace

TEST_F(FormOptions, EnterAnywhereClicksOkAndEscapeCancels)
{
    // Every focusable control of the JPEG dialog: Enter gives OK with what it holds.
    const std::vector<std::function<QWidget*(TfrmOptionsJpeg&)>> targets = {
        [](TfrmOptionsJpeg& f) -> QWidget* { return f.barQuality->Edit(); },
        [](TfrmOptionsJpeg& f) -> QWidget* { return f.cbDefault; },
        [](TfrmOptionsJpeg& f) -> QWidget* { return f.btnCancel; },
        [](TfrmOptionsJpeg& f) -> QWidget* { return f.btnReset; },
        [](TfrmOptionsJpeg& f) -> QWidget* { return f.btnOK; },
    };
    for (size_t i = 0; i < targets.size(); ++i) {
        SCOPED_TRACE(i);
        auto form = Make<TfrmOptionsJpeg>();
        WhenShown<TfrmOptionsJpeg>([&](TfrmOptionsJpeg& f) {
            QWidget* target = targets[i](f);
            target->setFocus();
            Enter(target);
        });
        // 61 tells the outcomes apart: Reset would give 95 and Cancel no answer, so even with the
        // focus on those buttons Enter must have meant OK.
        const auto answer = form->Execute(Request(TExportOptionsKind::okJpeg, 61));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->Quality, 61);
        EXPECT_FALSE(form->isVisible());
    }
    for (bool onEdit : {true, false}) {
        auto form = Make<TfrmOptionsJpeg2000>();
        WhenShown<TfrmOptionsJpeg2000>([&](TfrmOptionsJpeg2000& f) {
            // The request below has lossless off, since the quality edit is disabled otherwise.
            // The cast gives both branches the common type QWidget*.
            QWidget* target = onEdit ? static_cast<QWidget*>(f.barQuality->Edit()) : f.cbLossless;
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Escape);
        });
        EXPECT_FALSE(form->Execute(Request(TExportOptionsKind::okJpeg2000, 50, false)));
        EXPECT_FALSE(form->isVisible());
    }
    auto gif = Make<TfrmOptionsGif>();
    WhenShown<TfrmOptionsGif>([](TfrmOptionsGif& f) {
        EXPECT_TRUE(f.cbRepeat->isChecked());
        ClickBox(f.cbRepeat);
        Enter(f.cbRepeat);
    });
    const auto answer = gif->Execute(Request(TExportOptionsKind::okGif, 95, true, true));
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->Repeat);
    // The same form is shown a second time after an OK; cancelling must give no answer rather than
    // the earlier one.
    WhenShown<TfrmOptionsGif>([](TfrmOptionsGif& f) { QTest::mouseClick(f.btnCancel, Qt::LeftButton); });
    EXPECT_FALSE(gif->Execute(Request(TExportOptionsKind::okGif)));
}

TEST_F(FormOptions, ResetAndTheLosslessBoxDriveTheQuality)
{
    auto jpeg = Make<TfrmOptionsJpeg>();
    WhenShown<TfrmOptionsJpeg>([](TfrmOptionsJpeg& f) {
        EXPECT_EQ(f.barQuality->GetPosition(), 20);
        QTest::mouseClick(f.btnReset, Qt::LeftButton);
        EXPECT_EQ(f.barQuality->GetPosition(), 95);
        QTest::mouseClick(f.btnOK, Qt::LeftButton);
    });
    auto answer = jpeg->Execute(Request(TExportOptionsKind::okJpeg, 20));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->Quality, 95);

    auto jp2 = Make<TfrmOptionsJpeg2000>();
    WhenShown<TfrmOptionsJpeg2000>([](TfrmOptionsJpeg2000& f) {
        // Shown with lossless off: the quality can be set.
        EXPECT_FALSE(f.cbLossless->isChecked());
        EXPECT_TRUE(f.lblQuality->isEnabled());
        EXPECT_TRUE(f.barQuality->Edit()->isEnabled());
        // The box starts clear, so four clicks give on, off, on, off and leave the quality enabled
        // for the typing below.
        for (bool lossless : {true, false, true, false}) {
            ClickBox(f.cbLossless);
            EXPECT_EQ(f.cbLossless->isChecked(), lossless);
            EXPECT_EQ(f.lblQuality->isEnabled(), !lossless);
            EXPECT_EQ(f.barQuality->Edit()->isEnabled(), !lossless);
            EXPECT_EQ(f.barQuality->Track()->isEnabled(), !lossless);
        }
        TypeQuality(f.barQuality, "33");
        EXPECT_EQ(f.barQuality->GetPosition(), 33);
        QTest::mouseClick(f.btnReset, Qt::LeftButton);
        EXPECT_TRUE(f.cbLossless->isChecked());
        EXPECT_EQ(f.barQuality->GetPosition(), 95);
        EXPECT_FALSE(f.lblQuality->isEnabled());
        QTest::mouseClick(f.btnOK, Qt::LeftButton);
    });
    answer = jp2->Execute(Request(TExportOptionsKind::okJpeg2000, 40, false));
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->Lossless);
    EXPECT_EQ(answer->Quality, 95);
    // Shown again with lossless on, the quality starts disabled.
    WhenShown<TfrmOptionsJpeg2000>([](TfrmOptionsJpeg2000& f) {
        EXPECT_FALSE(f.lblQuality->isEnabled());
        EXPECT_FALSE(f.barQuality->Edit()->isEnabled());
    });
    EXPECT_FALSE(jp2->Execute(Request(TExportOptionsKind::okJpeg2000, 40, true)));
}

TEST_F(FormOptions, TheDefaultBoxCanBeHiddenAndIsReported)
{
    auto jpeg = Make<TfrmOptionsJpeg>();
    WhenShown<TfrmOptionsJpeg>([](TfrmOptionsJpeg& f) {
        EXPECT_TRUE(f.cbDefault->isVisible());
        EXPECT_FALSE(f.cbDefault->isChecked());
        ClickBox(f.cbDefault);
        Enter(f.cbDefault);
    });
    auto answer = jpeg->Execute(Request(TExportOptionsKind::okJpeg));
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->UseAsDefault);
    TExportOptionsRequest hidden = Request(TExportOptionsKind::okJpeg);
    hidden.ShowDefault = false;
    WhenShown<TfrmOptionsJpeg>([](TfrmOptionsJpeg& f) {
        EXPECT_FALSE(f.cbDefault->isVisible());
        Enter(f.btnOK);
    });
    answer = jpeg->Execute(hidden);
    ASSERT_TRUE(answer);
    // The box was ticked in the first showing of this same form; hidden, it must not report that
    // old tick.
    EXPECT_FALSE(answer->UseAsDefault);
}

TEST_F(FormOptions, ThePositionIsKeptAcrossTwoShowings)
{
    const QPoint place(123, 77);
    {
        // The first form is destroyed at the end of this block, so the second can only know the
        // position from something stored outside the widget.
        auto first = Make<TfrmOptionsGif>();
        WhenShown<TfrmOptionsGif>([&](TfrmOptionsGif& f) {
            f.move(place);
            Enter(&f);
        });
        ASSERT_TRUE(first->Execute(Request(TExportOptionsKind::okGif)));
    }
    auto second = Make<TfrmOptionsGif>();
    QPoint shownAt;
    WhenShown<TfrmOptionsGif>([&](TfrmOptionsGif& f) {
        // Read before Enter closes the dialog. Were the action not run, shownAt would stay at 0, 0
        // and the test would fail.
        shownAt = f.pos();
        Enter(&f);
    });
    ASSERT_TRUE(second->Execute(Request(TExportOptionsKind::okGif)));
    EXPECT_EQ(shownAt, place);
}

TEST_F(FormOptions, AnExportAnsweredInTheRealDialogWritesItsQuality)
{
    TMessageBoxDialogService service;
    InstallOptionsDialogs(service);
    // The service is a local whose address is now held globally, so it is cleared again before the
    // function ends; the checks until then are EXPECT, since a failed ASSERT would return first.
    SetDialogService(&service);
    const QString target = test::NewTempFolder() + "/picture.jpg";
    WhenShown<TfrmOptionsJpeg>([](TfrmOptionsJpeg& f) {
        EXPECT_EQ(f.barQuality->GetPosition(), 95);
        TypeQuality(f.barQuality, "40");
        Enter(f.barQuality->Edit());
    });
    TExportJpeg exporter;
    EXPECT_TRUE(exporter.ExportImage(test::RandomBitmap(16, 16, 1), target));
    SetDialogService(nullptr);
    QByteArray out;
    // identify estimates the quality from the quantization tables in the JPEG, so 40 here shows
    // that the typed value reached the encoder.
    ASSERT_EQ(test::RunTool("identify", {"-format", "%Q", target}, &out), 0);
    EXPECT_EQ(out, "40");
    EXPECT_EQ(static_cast<TExportJpgParam*>(exporter.GetParameter().get())->Quality(), 40);
    EXPECT_FALSE(Setting->UseDefJpegOptions.Get());
}

TEST_F(FormOptions, EachDialogIsGrabbedForALook)
{
    const QString folder = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(folder);
    // The form comes in as the base type, so one cast in WhenShown accepts the three dialogs. No
    // button is pressed; WhenShown cancels each afterwards.
    const auto grab = [&](TfrmOptions& form, const QString& name, TExportOptionsKind kind) {
        WhenShown<TfrmOptions>([&](TfrmOptions& f) {
            EXPECT_TRUE(f.grab().save(folder + "/" + name + ".png"));
            // Every control lies inside the dialog.
            for (QWidget* child : f.findChildren<QWidget*>()) {
                // geometry() is relative to the direct parent, so only immediate children can be
                // compared with the dialog's rect.
                if (child->isVisible() && child->parentWidget() == &f) {
                    EXPECT_TRUE(f.rect().contains(child->geometry())) << qPrintable(child->objectName());
                }
            }
        });
        form.Execute(Request(kind, 80, false));
    };
    auto gif = Make<TfrmOptionsGif>();
    grab(*gif, "FormOptionsGif", TExportOptionsKind::okGif);
    auto jpeg = Make<TfrmOptionsJpeg>();
    grab(*jpeg, "FormOptionsJpeg", TExportOptionsKind::okJpeg);
    auto jp2 = Make<TfrmOptionsJpeg2000>();
    grab(*jp2, "FormOptionsJpeg2000", TExportOptionsKind::okJpeg2000);
    for (const char* name : {"FormOptionsGif", "FormOptionsJpeg", "FormOptionsJpeg2000"})
        EXPECT_TRUE(QFile::exists(folder + "/" + name + ".png")) << name;
}

} // namespace velto
