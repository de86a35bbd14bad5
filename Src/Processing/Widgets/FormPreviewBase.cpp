/*
 * Drives the live preview that the adjustment dialogs share. Checking the box takes a snapshot
 * into FPreview, and from then on each refresh restores it and calls the dialog's Apply, which
 * works through ForEachTarget and RedrawImage. A null FPreview means no preview is running, and
 * refresh and cancel then return at once. FormCreate starts this cycle and FormClose ends it by
 * restoring the pixels.
 */
#include "Processing/Widgets/FormPreviewBase.h"

#include "Model/VTLayeredImage.h"
#include "Processing/Preview.h"
#include "Processing/Widgets/ImageCommand.h"
#include "Services/Widgets/FormSetting.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

TfrmPreviewBase::TfrmPreviewBase(const QString& name, QWidget* parent) : TfrmBase(name, parent)
{
    FContent = new QWidget(this);
    FContent->setObjectName(QStringLiteral("pnlContent"));
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    cbPreview = new QCheckBox(QStringLiteral("Preview"), this);
    cbPreview->setObjectName(QStringLiteral("cbPreview"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter and Escape belong to the form, whatever has the focus.
    for (QPushButton* button : {btnOK, btnCancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setMinimumWidth(75);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cbPreview);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(FContent, 1);
    layout->addWidget(Bevel1);
    layout->addLayout(buttons);
    for (QObject* component :
         {static_cast<QObject*>(cbPreview), static_cast<QObject*>(btnOK), static_cast<QObject*>(btnCancel)})
        Components().Add(component);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbPreview, &QCheckBox::toggled, this, [this] { cbPreviewClick(); });
}

// Defined here because the unique_ptr members need the full types of TPreview and TFormSetting,
// which the header only declares.
TfrmPreviewBase::~TfrmPreviewBase() = default;

TfrmCanvas* TfrmPreviewBase::Window()
{
    return TImageCommand::Window();
}

void TfrmPreviewBase::FormCreate()
{
    TfrmBase::FormCreate();
    const TfrmCanvas* window = Window();
    if (!FPreviewAllowed || !window || window->GetQuickMaskMode()) {
        // FPreviewAllowed may still be true here, so a toggle that got through would store the
        // unchecked state as the remembered option.
        const QSignalBlocker quiet(cbPreview);
        cbPreview->setChecked(false);
        cbPreview->hide();
        FPreviewAllowed = false;
        return;
    }
    // Checking the box runs its handling: the snapshot and the first application.
    cbPreview->setChecked(TImageCommand::PreviewAdjustments());
}

void TfrmPreviewBase::FormClose(TCloseAction& action)
{
    TfrmBase::FormClose(action);
    CancelPreview(result() != QDialog::Accepted);
    // Hiding keeps the dialog and its control values, which Apply(false) still has to read after
    // OK.
    action = TCloseAction::caHide;
}

void TfrmPreviewBase::cbPreviewClick()
{
    if (!FPreviewAllowed)
        return;
    // The restore must come before CreatePreviewIfNeeded, which drops the snapshot it needs. After
    // unchecking, the RefreshPreview at the end finds no snapshot and does nothing.
    if (!cbPreview->isChecked())
        CancelPreview(true);
    CreatePreviewIfNeeded();
    TImageCommand::SetPreviewAdjustments(cbPreview->isChecked());
    RefreshPreview();
}

void TfrmPreviewBase::CreatePreviewIfNeeded()
{
    // The old snapshot is released before another is taken, so two are never held at once.
    FPreview.reset();
    TfrmCanvas* window = Window();
    if (!cbPreview->isChecked() || !window)
        return;
    TVTMultiImage& document = *window->GetImage();
    if (document.FHasLayers)
        FPreview = std::make_unique<TPreviewAllImages>(document);
    else
        FPreview = std::make_unique<TPreviewSingleImage>(document);
}

void TfrmPreviewBase::RefreshPreview()
{
    if (!FPreview)
        return;
    // Without this, changes would pile up: a slider going from 10 to 20 would apply 20 on top of
    // 10.
    FPreview->Restore();
    Apply(true);
}

void TfrmPreviewBase::CancelPreview(bool Render)
{
    if (!FPreview)
        return;
    FPreview->Restore();
    if (!Render)
        return;
    if (TfrmCanvas* window = Window()) {
        window->Render(true);
        TImageCommand::Repaint(*window);
    }
}

void TfrmPreviewBase::RedrawImage(bool ResetLayered)
{
    TfrmCanvas* window = Window();
    if (!window)
        return;
    // For a document that is not layered the cast gives null and only the canvas is redrawn.
    if (ResetLayered)
        if (auto* layered = dynamic_cast<TVTLayeredImage*>(window->GetImage()))
            layered->ResetRender();
    window->Render(true);
    TImageCommand::Repaint(*window);
}

void TfrmPreviewBase::ForEachTarget(bool Preview,
                                    const std::function<void(TVTImage& Frame, const TGPBitmap* Mask)>& Operation)
{
    if (TfrmCanvas* window = Window())
        velto::ForEachTarget(*window->GetImage(), TImageCommand::AdjustAll(), Preview, Operation);
}

void TfrmPreviewBase::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        // The buttons are never default, so Enter is turned into a click here. With OK disabled
        // the key is swallowed and does not reach TfrmBase.
        if (btnOK->isEnabled())
            btnOK->click();
        return;
    }
    TfrmBase::keyPressEvent(event);
}

void TfrmPreviewBase::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    // Made at the first show only; later shows keep the same object.
    if (!FFormSetting)
        FFormSetting = std::make_unique<TFormSetting>(this, false);
}

} // namespace velto
