/*
 * Builds a dialog that shows the images of one file as thumbnails, fed by one extractor for icons
 * or an optional second one for cursors. The opener supplies the extractors and calls ShowModal;
 * the first show queues FirstActivation, which chooses the kind and calls FillList, and a later
 * choice in the combo box reaches FillList through TypeChanged. FResType decides which extractor
 * is listed and which message an empty list gets. The buttons end the dialog with a result code
 * that ShowModal narrows for the caller.
 */
#include "Batch/Widgets/FormExtract.h"

#include "Batch/Extractors.h"
#include "Batch/Widgets/ListFillers.h"
#include "Model/GDIColors.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Workspace/GDIList.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velto {

TfrmExtract* frmExtract = nullptr;

namespace {

constexpr int ItemWidth = 75;
constexpr int ItemHeight = 90;

QColor WindowColor()
{
    // Keeps the low 24 bits, so 0xFF336699 becomes 0x336699; fromRgb then yields an opaque colour.
    return QColor::fromRgb(TGDIColors::Window() & 0xFFFFFF);
}

} // namespace

TfrmExtract::TfrmExtract() : TfrmDialog(QStringLiteral("frmExtract"))
{
    setWindowTitle(QStringLiteral("Extract"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint);
    setSizeGripEnabled(true);
    setMinimumSize(320, 240);
    resize(520, 400);
    auto* layout = new QVBoxLayout(this);
    auto* area = new QGridLayout;
    lstRes = new TGDIList(this);
    lstRes->setObjectName(QStringLiteral("lstRes"));
    lstRes->SetItemType(TItemType::itCustom);
    lstRes->SetCustomItemWidth(ItemWidth);
    lstRes->SetCustomItemHeight(ItemHeight);
    lstRes->SetItemDistance(10);
    lstRes->SetSelectionType(TSelectionType::stMultipple);
    lstRes->SetAlwaysSelected(true);
    lstRes->SetShowTextAsHint(true);
    lstRes->SetBGColor(TGDIColors::Window());
    lstRes->OnItemDblClicked = [this](QObject*) { PressExtract(); };
    pnlEmpty = new QLabel(this);
    pnlEmpty->setObjectName(QStringLiteral("pnlEmpty"));
    pnlEmpty->setAlignment(Qt::AlignCenter);
    pnlEmpty->setWordWrap(true);
    pnlEmpty->setAutoFillBackground(true);
    QPalette empty = pnlEmpty->palette();
    empty.setColor(QPalette::Window, WindowColor());
    pnlEmpty->setPalette(empty);
    pnlEmpty->hide();
    area->addWidget(lstRes, 0, 0);
    // Shares the grid cell with the list, so the message covers it exactly; the filled background
    // keeps the list from showing through.
    area->addWidget(pnlEmpty, 0, 0);
    layout->addLayout(area, 1);

    auto* row = new QHBoxLayout;
    lblType = new QLabel(QStringLiteral("Resource Type"), this);
    lblType->setObjectName(QStringLiteral("lblType"));
    cmbType = new QComboBox(this);
    cmbType->setObjectName(QStringLiteral("cmbType"));
    cmbType->addItem(QStringLiteral("Icons"));
    cmbType->addItem(QStringLiteral("Cursors"));
    cmbType->setCurrentIndex(0);
    lblType->setBuddy(cmbType);
    btnEdit = new QPushButton(QStringLiteral("Edit Library"), this);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnEdit->setAutoDefault(false);
    // Matches FAllowEdit, which starts false; SetAllowEdit changes both together.
    btnEdit->hide();
    btnExtract = new QPushButton(QStringLiteral("Extract"), this);
    btnExtract->setObjectName(QStringLiteral("btnExtract"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* button : {btnExtract, btnCancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    btnOK = btnExtract;
    row->addWidget(lblType);
    row->addWidget(cmbType);
    row->addStretch();
    row->addWidget(btnEdit);
    row->addWidget(btnExtract);
    row->addWidget(btnCancel);
    layout->addLayout(row);
    for (QWidget* w : std::initializer_list<QWidget*>{lblType, btnEdit, btnExtract, btnCancel})
        Components().Add(w);
    Components().Add(cmbType);

    connect(btnExtract, &QPushButton::clicked, this, [this] { PressExtract(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { done(mrAbort); });
    // Qt emits activated only for a choice by the user, so setCurrentIndex in FirstActivation does
    // not fill the list a second time.
    connect(cmbType, &QComboBox::activated, this, &TfrmExtract::TypeChanged);
}

TfrmExtract::~TfrmExtract()
{
    // Runs while lstRes still exists, since child widgets are deleted later, by the base class
    // destructor.
    CloseFillers();
    if (frmExtract == this)
        frmExtract = nullptr;
}

void TfrmExtract::SetAllowEdit(bool Value)
{
    FAllowEdit = Value;
    btnEdit->setVisible(Value);
}

void TfrmExtract::ShowResTypeSelector()
{
    lblType->show();
    cmbType->show();
}

void TfrmExtract::HideResTypeSelector()
{
    lblType->hide();
    cmbType->hide();
}

void TfrmExtract::CloseFillers()
{
    // Resetting an empty pointer does nothing, so this may be called repeatedly and before the
    // first fill.
    Filler.reset();
    CurFiller.reset();
}

void TfrmExtract::FillList()
{
    // The old fillers must go before the list is cleared, because they may still be delivering
    // thumbnails for its items.
    CloseFillers();
    lstRes->Clear();
    if (FResType == rtIcon) {
        Filler = std::make_unique<TResourceListFiller>(FExtractor);
        Filler->Fill(lstRes);
    } else if (FCurExtractor) {
        CurFiller = std::make_unique<TCursorResourceListFiller>(FCurExtractor);
        CurFiller->Fill(lstRes);
    }
    // The count can be tested right after Fill because only the thumbnails arrive later. Without a
    // cursor extractor nothing is filled, and the cursor message appears.
    if (lstRes->GetCount() > 0) {
        pnlEmpty->hide();
        // PressExtract needs a selection, so the first item gives Extract something to take at
        // once.
        lstRes->Select(lstRes->GetItem(0));
        lstRes->ScrollToStart();
        btnExtract->setEnabled(true);
    } else {
        pnlEmpty->setText(FResType == rtIcon ? Lang.ReadMessage(QStringLiteral("msgNoIcon"),
                                                                QStringLiteral("The file does not contain icons."))
                                             : Lang.ReadMessage(QStringLiteral("msgNoCursor"),
                                                                QStringLiteral("The file does not contain cursors.")));
        pnlEmpty->show();
        pnlEmpty->raise();
        btnExtract->setEnabled(false);
    }
}

void TfrmExtract::TypeChanged(int Index)
{
    // Index 1 is the Cursors entry added in the constructor; every other index means icons.
    FResType = Index == 1 ? rtCursor : rtIcon;
    FillList();
}

void TfrmExtract::PressExtract()
{
    // A double-click on an item gets here without the button, so its enabled state is checked too.
    // With nothing selected the dialog stays open.
    if (btnExtract->isEnabled() && lstRes->GetSelectedCount() > 0)
        done(mrOk);
}

int TfrmExtract::ShowModal()
{
    setResult(mrCancel);
    const int result = exec();
    return result == mrOk || result == mrAbort ? result : mrCancel;
}

void TfrmExtract::FormClose(TCloseAction& action)
{
    TfrmDialog::FormClose(action);
    CloseFillers();
}

bool TfrmExtract::KeepsReturn(QWidget* Focus) const
{
    // The list passes Enter on to Extract; an open drop-down keeps it.
    return qobject_cast<const QComboBox*>(Focus) != nullptr;
}

void TfrmExtract::showEvent(QShowEvent* event)
{
    TfrmDialog::showEvent(event);
    frmExtract = this;
    if (!FActivated) {
        // Set before the call is queued, so hiding and showing the dialog again keeps the chosen
        // kind and list.
        FActivated = true;
        // Once, after the first show; not on an activation event, which a session
        // without a window manager may never send.
        QMetaObject::invokeMethod(this, &TfrmExtract::FirstActivation, Qt::QueuedConnection);
    }
}

void TfrmExtract::hideEvent(QHideEvent* event)
{
    // The pointer is cleared only if it still names this dialog, so another one shown since then
    // keeps its entry.
    TfrmDialog::hideEvent(event);
    if (frmExtract == this)
        frmExtract = nullptr;
}

void TfrmExtract::FirstActivation()
{
    // The cursor extractor has to be set before this runs; SetCurExtractor alone does not update
    // the selector afterwards.
    if (FCurExtractor)
        ShowResTypeSelector();
    else
        HideResTypeSelector();
    // Cursors come first only when there are no icons: 0 icons and 3 cursors start with cursors, 2
    // and 3 with icons, 0 and 0 with icons and their empty message.
    const bool cursors =
        FCurExtractor && FCurExtractor->IconNumber() > 0 && FExtractor && FExtractor->IconNumber() == 0;
    FResType = cursors ? rtCursor : rtIcon;
    cmbType->setCurrentIndex(cursors ? 1 : 0);
    FillList();
    lstRes->setFocus();
    FActivationDone = true;
}

} // namespace velto
