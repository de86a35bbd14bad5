/*
 * Keeps the zoom panel in step with the selected window and sends its commands to the Zoom member.
 * The four buttons mirror their actions, so icons, enabled state and triggers are handled on the
 * actions. A trigger goes through RunZoom, while text typed or picked in the box goes through
 * ApplyText. In the other direction, notifications from the subjects and each showing of the panel
 * lead to ShowZoom, which refreshes the box and then the enabled states.
 */
#include "Tools/FormToolZoom.h"

#include "Services/Widgets/ThemeManager.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/WindowManager.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace velto {

namespace {

// The form-image entries of the four buttons.
constexpr int ImageZoomIn = 8;
constexpr int ImageZoomOut = 9;
constexpr int ImageZoomFit = 10;
constexpr int ImageZoomOrig = 11;

std::array<TSubject*, 3> Subjects()
{
    // Without a subject manager the array holds three null pointers, which the loops that attach
    // and detach skip.
    if (!SubjectMngr)
        return {};
    return {SubjectMngr->FZoomChanged.get(), SubjectMngr->FWindowSelected.get(), SubjectMngr->FWindowClosed.get()};
}

QToolButton* Button(QWidget* parent, QAction* action)
{
    auto* button = new QToolButton(parent);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setFixedSize(24, 24);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return button;
}

} // namespace

TOutlineSuspension::TOutlineSuspension(TfrmCanvas* Window) : FWindow(Window)
{
    // A null FWindow means there is nothing to restore, so the destructor leaves the window alone
    // if it was in quick mask mode at the start.
    if (FWindow && FWindow->GetQuickMaskMode())
        FWindow = nullptr;
    if (FWindow) {
        // The old state is saved rather than assumed to be on, so an outline that was already off
        // stays off afterwards, also when suspensions are nested.
        FOld = FWindow->GetDrawSelection();
        FWindow->SetDrawSelection(false);
    }
}

TOutlineSuspension::~TOutlineSuspension()
{
    if (FWindow)
        FWindow->SetDrawSelection(FOld);
}

TfrmToolZoom::TfrmToolZoom(QWidget* parent) : TfrmTransparent(QStringLiteral("frmToolZoom"), parent)
{
    actZoomOrig = AddAction("actZoomOrig", QStringLiteral("Actual Pixels"), QStringLiteral("Original Size"));
    actZoomFit = AddAction("actZoomFit", QStringLiteral("Fit To Screen"), QStringLiteral("Fit Window"));
    actZoomIn = AddAction("actZoomIn", QStringLiteral("Zoom In"), QStringLiteral("Zoom In"));
    actZoomOut = AddAction("actZoomOut", QStringLiteral("Zoom Out"), QStringLiteral("Zoom Out"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    lblZoom = new QLabel(QStringLiteral("Zoom Level"), this);
    lblZoom->setObjectName(QStringLiteral("lblZoom"));
    btnZoomOut = Button(this, actZoomOut);
    btnZoomOut->setObjectName(QStringLiteral("btnZoomOut"));
    cmbZoom = new QComboBox(this);
    cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    cmbZoom->setEditable(true);
    cmbZoom->setInsertPolicy(QComboBox::NoInsert);
    cmbZoom->setMaxVisibleItems(25);
    for (auto it = TZoomBase::ZoomSteps.rbegin(); it != TZoomBase::ZoomSteps.rend(); ++it)
        cmbZoom->addItem(TZoomBase::FormatZoom(*it));
    cmbZoom->setEditText(QStringLiteral("100 %"));
    cmbZoom->setMinimumWidth(cmbZoom->fontMetrics().horizontalAdvance(QStringLiteral("10000%")) + 40);
    btnZoomIn = Button(this, actZoomIn);
    btnZoomIn->setObjectName(QStringLiteral("btnZoomIn"));
    lblView = new QLabel(QStringLiteral("View"), this);
    lblView->setObjectName(QStringLiteral("lblView"));
    btnZoomOrig = Button(this, actZoomOrig);
    btnZoomOrig->setObjectName(QStringLiteral("btnZoomOrig"));
    btnZoomFit = Button(this, actZoomFit);
    btnZoomFit->setObjectName(QStringLiteral("btnZoomFit"));
    for (QWidget* widget :
         std::initializer_list<QWidget*>{lblZoom, btnZoomOut, cmbZoom, btnZoomIn, lblView, btnZoomOrig, btnZoomFit}) {
        layout->addWidget(widget);
        Components().Add(widget);
    }
    // Index 4 counts the items added by the loop: the zoom label, zoom out, the box and zoom in
    // are 0 to 3, so the gap falls just before the View label. Adding a widget earlier in the row
    // means changing this index.
    layout->insertSpacing(4, 12);
    layout->addStretch(1);
    for (QAction* action : {actZoomOrig, actZoomFit, actZoomIn, actZoomOut})
        action->setEnabled(false);
    cmbZoom->setEnabled(false);

    connect(actZoomOrig, &QAction::triggered, this, [this] { RunZoom(&TZoomBase::ZoomOrig); });
    connect(actZoomFit, &QAction::triggered, this, [this] { RunZoom(&TZoomBase::ZoomFit); });
    // qOverload<>() picks the overload without parameters, the only form RunZoom can take.
    connect(actZoomIn, &QAction::triggered, this, [this] { RunZoom(qOverload<>(&TZoomBase::ZoomIn)); });
    connect(actZoomOut, &QAction::triggered, this, [this] { RunZoom(qOverload<>(&TZoomBase::ZoomOut)); });
    connect(cmbZoom->lineEdit(), &QLineEdit::returnPressed, this, &TfrmToolZoom::ApplyText);
    // activated is emitted only for a user's choice, so the setEditText call in ShowZoom does not
    // lead back into ApplyText.
    connect(cmbZoom, qOverload<int>(&QComboBox::activated), this, [this](int) { ApplyText(); });
    resize(sizeHint().width(), 38);
}

TfrmToolZoom::~TfrmToolZoom()
{
    for (TSubject* subject : Subjects())
        if (subject)
            subject->Detach(this);
}

QAction* TfrmToolZoom::AddAction(const char* Name, const QString& Caption, const QString& Hint)
{
    auto* action = new QAction(Caption, this);
    action->setObjectName(QString::fromLatin1(Name));
    action->setToolTip(Hint);
    Components().Add(action);
    return action;
}

void TfrmToolZoom::FormCreate()
{
    TfrmTransparent::FormCreate();
    for (QToolButton* button : {btnZoomOut, btnZoomIn, btnZoomOrig, btnZoomFit})
        button->setText(QString());
    for (TSubject* subject : Subjects())
        if (subject)
            subject->Attach(this);
    if (!ThemeMngr || !ThemeMngr->Loaded())
        SetImages(TThemeManager::BuiltInList(TThemeList::tlFormImages));
    ShowZoom();
}

void TfrmToolZoom::SetImages(const TPngImageList& Images)
{
    actZoomOut->setIcon(Images.Icon(ImageZoomOut));
    actZoomIn->setIcon(Images.Icon(ImageZoomIn));
    actZoomOrig->setIcon(Images.Icon(ImageZoomOrig));
    actZoomFit->setIcon(Images.Icon(ImageZoomFit));
}

void TfrmToolZoom::SetTheme()
{
    if (ThemeMngr && ThemeMngr->Loaded())
        SetImages(ThemeMngr->FormImages);
}

void TfrmToolZoom::UpdateObserver(TSubject*)
{
    ShowZoom();
}

void TfrmToolZoom::showEvent(QShowEvent* event)
{
    TfrmTransparent::showEvent(event);
    ShowZoom();
}

void TfrmToolZoom::ShowZoom()
{
    const QString text = Zoom.GetZoomStr();
    // When GetZoomStr returns nothing, the box keeps its last text, which at first is the "100 %"
    // set by the constructor. The buttons are updated either way.
    if (!text.isEmpty())
        cmbZoom->setEditText(text);
    UpdateButtons();
}

void TfrmToolZoom::UpdateButtons()
{
    const IZoomView* view = Zoom.GetImage();
    // The 0 is only a filler for the case without a view; both comparisons below test view first,
    // so it is never compared with the limits.
    const int zoom = view ? view->GetZoom() : 0;
    actZoomOut->setEnabled(view && zoom != TZoomBase::MinZoom);
    actZoomIn->setEnabled(view && zoom != TZoomBase::MaxZoom);
    actZoomOrig->setEnabled(view != nullptr);
    actZoomFit->setEnabled(view != nullptr);
    cmbZoom->setEnabled(view != nullptr);
}

void TfrmToolZoom::ApplyText()
{
    // SetZoom returning false means the text was not accepted, so the typed text is replaced by
    // the current zoom.
    if (!Zoom.SetZoom(cmbZoom->currentText()))
        ShowZoom();
}

void TfrmToolZoom::RunZoom(void (TZoomBase::*Operation)())
{
    // The object needs a name so that it lives until the function ends. An unnamed temporary would
    // be destroyed at the end of this statement, and the outline would be back before the zoom
    // ran. With no window manager it gets null and does nothing.
    TOutlineSuspension suspended(WinMngr ? WinMngr->Selected() : nullptr);
    (Zoom.*Operation)();
}

} // namespace velto
