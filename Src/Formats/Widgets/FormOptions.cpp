/*
 * Supplies the shared frame and modal run of the export option dialogs, and registers the concrete
 * dialogs with the dialog service. A request reaches RunOptions, which creates the form and calls
 * Execute; this fills the controls through SetOptions, waits in ShowModal and, after OK, collects
 * the values through GetOptions. Derived forms supply those two methods and place their controls
 * in the layout made here.
 */
#include "Formats/Widgets/FormOptions.h"

#include "Formats/Widgets/FormOptionsGif.h"
#include "Formats/Widgets/FormOptionsJpeg.h"
#include "Formats/Widgets/FormOptionsJpeg2000.h"
#include "Services/Widgets/FormSetting.h"
#include "Services/Widgets/MessageDialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

TfrmOptions::TfrmOptions(const QString& name, const QString& caption) : TfrmBase(name)
{
    FCentreOnMainForm = false;
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    FControls = new QVBoxLayout;
    layout->addLayout(FControls);

    cbDefault = new QCheckBox(QStringLiteral("Use this setting as default"), this);
    cbDefault->setObjectName(QStringLiteral("cbDefault"));
    layout->addWidget(cbDefault);

    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    layout->addWidget(bevel);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter belongs to the form, which clicks OK whatever has the focus.
    for (QPushButton* button : {btnOK, btnCancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    Components().Add(cbDefault);
    Components().Add(btnOK);
    Components().Add(btnCancel);
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TfrmOptions::~TfrmOptions() = default;

std::optional<TExportOptions> TfrmOptions::Execute(const TExportOptionsRequest& Request)
{
    cbDefault->setChecked(Request.Preset.UseAsDefault);
    cbDefault->setVisible(Request.ShowDefault);
    SetOptions(Request.Preset);
    if (ShowModal() != mrOk)
        return std::nullopt;
    // Starts from the preset, so a field that GetOptions does not set keeps its preset value.
    TExportOptions options = Request.Preset;
    GetOptions(options);
    options.UseAsDefault = Request.ShowDefault ? cbDefault->isChecked() : Request.Preset.UseAsDefault;
    return options;
}

int TfrmOptions::ShowModal()
{
    // Fixed at the size its visible controls need.
    layout()->activate();
    // Measured on every run, after Execute has shown or hidden cbDefault, since that changes the
    // height needed.
    setFixedSize(sizeHint());
    // Clears the result of an earlier run; anything but mrOk then counts as cancelled.
    setResult(mrCancel);
    return exec() == mrOk ? mrOk : mrCancel;
}

void TfrmOptions::FormClose(TCloseAction& action)
{
    // The base class goes first because it may set the action too; caHide must have the last word.
    TfrmBase::FormClose(action);
    action = TCloseAction::caHide;
}

void TfrmOptions::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Going through click() gives the key the button's own behaviour: a disabled OK button
        // ignores Enter as well.
        btnOK->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        btnCancel->click();
        return;
    }
    TfrmBase::keyPressEvent(event);
}

void TfrmOptions::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    // Made on the first showing only; later showings keep the same object.
    if (!FFormSetting)
        FFormSetting = std::make_unique<TFormSetting>(this, false);
}

namespace {

template <class TForm> std::optional<TExportOptions> RunOptions(const TExportOptionsRequest& request)
{
    // The form is owned here and freed after Execute has read its controls, so each request gets a
    // fresh dialog and nothing carries over from the last one.
    std::unique_ptr<TForm> form(CreateForm<TForm>());
    return form->Execute(request);
}

} // namespace

// Each kind is tied to its own instance of RunOptions. No form is created until a request arrives;
// a further dialog needs a line here and a default-constructible way through CreateForm.
void InstallOptionsDialogs(TMessageBoxDialogService& Service)
{
    Service.SetOptionsDialog(TExportOptionsKind::okGif, RunOptions<TfrmOptionsGif>);
    Service.SetOptionsDialog(TExportOptionsKind::okJpeg, RunOptions<TfrmOptionsJpeg>);
    Service.SetOptionsDialog(TExportOptionsKind::okJpeg2000, RunOptions<TfrmOptionsJpeg2000>);
}

} // namespace velto
