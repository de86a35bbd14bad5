/*
 * Provides deselecting, seven alignment commands and a switch for the transform controls. The form
 * does not align anything itself: button clicks go out through FOnAlign, and a newly selected
 * window is reported through FOnWindowSelect. Between FormCreate and FormDestroy it observes the
 * window subjects, which keeps the alignment buttons enabled just while a window is open.
 */
#include "Tools/FormToolMovePix.h"

#include "Services/Widgets/ThemeManager.h"
#include "Tools/FormToolSel.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/WindowManager.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace velto {

namespace {

// An index into the toolbar list, unlike the alignment images, which come from the form list.
constexpr int ImageDeselect = 73;

// Attaching and detaching both go through this list, so they cover the same subjects. Without a
// manager the result is two null pointers, which is why the callers test each entry.
std::array<TSubject*, 2> Subjects()
{
    if (!SubjectMngr)
        return {};
    return {SubjectMngr->FWindowSelected.get(), SubjectMngr->FWindowClosed.get()};
}

QFrame* Separator(QWidget* parent, const char* name)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(QFrame::VLine);
    return line;
}

} // namespace

TfrmToolMovePix::TfrmToolMovePix(QWidget* parent) : TfrmTransparent(QStringLiteral("frmToolMovePix"), parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    btnDeselect = new QToolButton(this);
    btnDeselect->setObjectName(QStringLiteral("btnDeselect"));
    btnDeselect->setToolTip(QStringLiteral("Deselect"));
    btnDeselect->setAutoRaise(true);
    btnDeselect->setFixedSize(24, 24);
    connect(btnDeselect, &QToolButton::clicked, this, [] { RunSelectNone(); });
    Shape1 = Separator(this, "Shape1");
    lblAlign = new QLabel(QStringLiteral("Align"), this);
    lblAlign->setObjectName(QStringLiteral("lblAlign"));
    btnLeft = AlignButton("btnLeft", QStringLiteral("Left"), saLeft);
    btnCentVert = AlignButton("btnCentVert", QStringLiteral("Center Vertical"), saCenterVert);
    btnRight = AlignButton("btnRight", QStringLiteral("Right"), saRight);
    btnTop = AlignButton("btnTop", QStringLiteral("Top"), saTop);
    btnCentHoriz = AlignButton("btnCentHoriz", QStringLiteral("Center Horizontal"), saCenterHoriz);
    btnBottom = AlignButton("btnBottom", QStringLiteral("Bottom"), saBottom);
    btnCenter = AlignButton("btnCenter", QStringLiteral("Center"), saCenter);
    Shape3 = Separator(this, "Shape3");
    cbTransform = new QCheckBox(QStringLiteral("Show transform controls"), this);
    cbTransform->setObjectName(QStringLiteral("cbTransform"));
    // The toggled signal also fires when FormCreate changes the box from the stored setting, not
    // just on a click. The repaint lets the selected window pick up the new state at once.
    connect(cbTransform, &QCheckBox::toggled, this, [] {
        if (TfrmCanvas* window = WinMngr ? WinMngr->Selected() : nullptr)
            window->imgCanvas->Image()->Repaint();
    });
    for (QWidget* widget :
         std::initializer_list<QWidget*>{btnDeselect, Shape1, lblAlign, btnLeft, btnCentVert, btnRight, btnTop,
                                         btnCentHoriz, btnBottom, btnCenter, Shape3, cbTransform}) {
        layout->addWidget(widget);
        Components().Add(widget);
    }
    layout->addStretch(1);
    resize(sizeHint().width(), 38);
}

TfrmToolMovePix::~TfrmToolMovePix()
{
    FormDestroy();
}

// Alignment is captured by value, so one handler body serves all seven buttons. FOnAlign is looked
// up at the click, so it may be set after the form is built, and a click without it does nothing.
QToolButton* TfrmToolMovePix::AlignButton(const char* Name, const QString& Hint, TSelectionAlignment Alignment)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(Name));
    button->setToolTip(Hint);
    button->setAutoRaise(true);
    button->setFixedSize(24, 24);
    connect(button, &QToolButton::clicked, this, [this, Alignment] {
        if (FOnAlign)
            FOnAlign(Alignment);
    });
    return button;
}

void TfrmToolMovePix::FormCreate()
{
    TfrmTransparent::FormCreate();
    btnDeselect->setText(QString());
    Setting = std::make_unique<TFrmToolMovePixSetting>();
    cbTransform->setChecked(Setting->ShowTransform.Get());
    for (TSubject* subject : Subjects())
        if (subject)
            subject->Attach(this);
    FAttached = true;
    // The built-in images go in first, as SetTheme changes nothing while no theme is loaded.
    SetImages(TThemeManager::BuiltInList(TThemeList::tlFormImages), TThemeManager::BuiltInList(TThemeList::tlToolbar));
    SetTheme();
    // Notices arrive only for later changes, so the windows already open are counted here.
    SetActive();
}

void TfrmToolMovePix::FormDestroy()
{
    // Detaching has its own flag and comes before the Setting test, so the subjects are not left
    // with a pointer to a destroyed form. Clearing the flag and resetting Setting make a repeated
    // call harmless.
    if (FAttached) {
        for (TSubject* subject : Subjects())
            if (subject)
                subject->Detach(this);
        FAttached = false;
    }
    if (!Setting)
        return;
    Setting->ShowTransform.Set(cbTransform->isChecked());
    Setting->Save();
    Setting.reset();
}

void TfrmToolMovePix::SetImages(const TPngImageList& FormImages, const TPngImageList& ToolbarImages)
{
    // Pairs each button with its index in the form image list. The pairs follow the image numbers,
    // not the order on the panel: btnLeft comes first there but uses image 35.
    const std::pair<QToolButton*, int> images[] = {{btnBottom, 31},   {btnCenter, 32}, {btnCentHoriz, 33},
                                                   {btnCentVert, 34}, {btnLeft, 35},   {btnRight, 36},
                                                   {btnTop, 37}};
    for (const auto& [button, index] : images)
        button->setIcon(FormImages.Icon(index));
    btnDeselect->setIcon(ToolbarImages.Icon(ImageDeselect));
    btnDeselect->setText(QString());
}

void TfrmToolMovePix::SetTheme()
{
    if (ThemeMngr && ThemeMngr->Loaded())
        SetImages(ThemeMngr->FormImages, ThemeMngr->Toolbar);
}

bool TfrmToolMovePix::ShowTransform() const
{
    return cbTransform->isChecked();
}

void TfrmToolMovePix::SetActive()
{
    // Counts open windows rather than asking for a selected one; no manager counts as none.
    const bool active = WinMngr && WinMngr->GetCount() > 0;
    for (QToolButton* button : {btnLeft, btnCentVert, btnRight, btnTop, btnCentHoriz, btnBottom, btnCenter})
        button->setEnabled(active);
}

// Passes the selection on only while a window is open and a handler is set.
void TfrmToolMovePix::RefreshWindow()
{
    if (WinMngr && WinMngr->GetCount() > 0 && FOnWindowSelect)
        FOnWindowSelect();
}

void TfrmToolMovePix::UpdateObserver(TSubject* Subject)
{
    // A closed window skips the callback and just updates the buttons; a selected one does both,
    // the callback first.
    if (SubjectMngr && Subject == SubjectMngr->FWindowSelected.get())
        RefreshWindow();
    SetActive();
}

} // namespace velto
