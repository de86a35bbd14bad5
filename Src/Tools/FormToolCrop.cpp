/*
 * Shows the crop rectangle in four number boxes and passes the user's actions to the tool through
 * callbacks. A typed value goes through BoxChanged, which renews the limits and buttons and then
 * calls FOnChange; a rectangle from the tool comes in through SetRect and is reported once. Two
 * flags, FReportChanges and AllowChange, keep these paths from setting each other off. Between
 * FormCreate and FormDestroy the panel also follows window and image events, which end in FOnInit,
 * or in an empty rectangle when no window is left.
 */
#include "Tools/FormToolCrop.h"

#include "Model/VTImage.h"
#include "Model/VTMultiImage.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/NumericEdit.h"
#include "Workspace/WindowManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <limits>

namespace velto {

namespace {

// One list serves both attaching and detaching, so the two stay matched. Without a subject manager
// all four entries are null, which is why callers test each one.
std::array<TSubject*, 4> Subjects()
{
    if (!SubjectMngr)
        return {};
    return {SubjectMngr->FWindowSelected.get(), SubjectMngr->FWindowClosed.get(), SubjectMngr->FImageChanged.get(),
            SubjectMngr->FImageSelected.get()};
}

// Gives null when the manager, the window, its image or the selected frame is absent.
const TVTImage* SelectedFrame()
{
    TfrmCanvas* window = WinMngr ? WinMngr->Selected() : nullptr;
    return window && window->GetImage() ? window->GetImage()->Selected() : nullptr;
}

} // namespace

TfrmToolCrop::TfrmToolCrop(QWidget* parent) : TfrmTransparent(QStringLiteral("frmToolCrop"), parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    // The label and edit parameters are references to the members, so each call below fills in one
    // pair.
    auto box = [this, layout](QLabel*& label, TNumericEdit*& edit, const char* labelName, const QString& caption,
                              const char* editName) {
        label = new QLabel(caption, this);
        label->setObjectName(QString::fromLatin1(labelName));
        edit = new TNumericEdit(this);
        edit->setObjectName(QString::fromLatin1(editName));
        edit->SetMin(0);
        // Left open here, as the real limit depends on the frame and is set by SetMax.
        edit->SetMax(std::numeric_limits<int>::max());
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
        edit->OnChange = [this](QObject*) { BoxChanged(); };
        label->setBuddy(edit);
        for (QWidget* widget : std::initializer_list<QWidget*>{label, edit}) {
            layout->addWidget(widget);
            Components().Add(widget);
        }
    };
    box(lblLeft, edtLeft, "lblLeft", QStringLiteral("Left"), "edtLeft");
    box(lblTop, edtTop, "lblTop", QStringLiteral("Top"), "edtTop");
    box(lblWidth, edtWidth, "lblWidth", QStringLiteral("Width"), "edtWidth");
    box(lblHeight, edtHeight, "lblHeight", QStringLiteral("Height"), "edtHeight");
    btnCrop = new QPushButton(QStringLiteral("Crop"), this);
    btnCrop->setObjectName(QStringLiteral("btnCrop"));
    btnReset = new QPushButton(QStringLiteral("Reset"), this);
    btnReset->setObjectName(QStringLiteral("btnReset"));
    for (QPushButton* button : {btnCrop, btnReset}) {
        layout->addWidget(button);
        Components().Add(button);
    }
    connect(btnCrop, &QPushButton::clicked, this, [this] {
        // Tested at the click, so the tool may set its callbacks after the panel is built.
        if (FOnCrop)
            FOnCrop();
    });
    connect(btnReset, &QPushButton::clicked, this, [this] {
        if (FOnCancel)
            FOnCancel();
    });
    layout->addStretch(1);
    resize(sizeHint().width(), 38);
}

TfrmToolCrop::~TfrmToolCrop()
{
    FormDestroy();
}

void TfrmToolCrop::FormDestroy()
{
    // Makes repeated calls harmless, including the one from the destructor.
    if (!FAttached)
        return;
    for (TSubject* subject : Subjects())
        if (subject)
            subject->Detach(this);
    FAttached = false;
}

void TfrmToolCrop::FormCreate()
{
    TfrmTransparent::FormCreate();
    for (TSubject* subject : Subjects())
        if (subject)
            subject->Attach(this);
    FAttached = true;
    // Remembered now, so a later notice about this same window does not count as a switch.
    Win = WinMngr ? WinMngr->Selected() : nullptr;
    SetActive();
}

TGPRect TfrmToolCrop::BoxRect() const
{
    return {edtLeft->GetInteger(), edtTop->GetInteger(), edtWidth->GetInteger(), edtHeight->GetInteger()};
}

void TfrmToolCrop::SetRect(const TGPRect& Rect)
{
    FReportChanges = false;
    // The old limits belong to the old rectangle. In a frame 100 wide, left 60 and width 40 leave
    // a width limit of 40, which would stand in the way of a new width of 100.
    for (TNumericEdit* edit : {edtLeft, edtTop, edtWidth, edtHeight})
        edit->SetMax(std::numeric_limits<int>::max());
    edtLeft->SetInteger(Rect.X);
    edtTop->SetInteger(Rect.Y);
    edtWidth->SetInteger(Rect.Width);
    edtHeight->SetInteger(Rect.Height);
    SetMax();
    FReportChanges = true;
    BoxChanged();
    // Needed besides BoxChanged, which returns early when SetRect is called from inside FOnChange.
    SetActive();
}

void TfrmToolCrop::SetMax()
{
    const TVTImage* frame = SelectedFrame();
    if (!frame)
        return;
    // Each limit is what the opposite value leaves free. For an 800 x 600 frame and a box at 100,
    // 50 of 300 x 200, left may reach 500, top 400, width 700 and height 550.
    const TGPRect rect = BoxRect();
    edtLeft->SetMax(frame->GetWidth() - rect.Width);
    edtTop->SetMax(frame->GetHeight() - rect.Height);
    edtWidth->SetMax(frame->GetWidth() - rect.X);
    edtHeight->SetMax(frame->GetHeight() - rect.Y);
}

void TfrmToolCrop::SetActive()
{
    const TGPRect rect = BoxRect();
    // Cropping needs an area, but one non-zero side is enough to reset: a box of 40 x 0 enables
    // Reset and not Crop.
    btnCrop->setEnabled(rect.Width != 0 && rect.Height != 0);
    btnReset->setEnabled(rect.Width != 0 || rect.Height != 0);
    const bool windows = WinMngr && WinMngr->GetCount() > 0;
    for (TNumericEdit* edit : {edtLeft, edtTop, edtWidth, edtHeight})
        edit->setEnabled(windows);
}

void TfrmToolCrop::BoxChanged()
{
    if (!FReportChanges || !AllowChange)
        return;
    // Closed while the limits and the callback run, so edits they cause do not come back in here.
    AllowChange = false;
    SetMax();
    SetActive();
    if (FOnChange)
        FOnChange();
    AllowChange = true;
}

void TfrmToolCrop::UpdateObserver(TSubject* Subject)
{
    if (!SubjectMngr)
        return;
    if (Subject == SubjectMngr->FWindowSelected.get() || Subject == SubjectMngr->FWindowClosed.get()) {
        TfrmCanvas* selected = WinMngr && WinMngr->GetCount() > 0 ? WinMngr->Selected() : nullptr;
        if (!selected) {
            Win = nullptr;
            // With no window left the boxes go to zero, and FOnInit is skipped because there is
            // nothing to start on.
            SetRect({});
            return;
        }
        if (selected != Win) {
            // Win turns null by itself when its window is destroyed. A living old window loses its
            // paint hook and is repainted without it.
            if (Win) {
                Win->imgCanvas->Image()->OnPaintFinished = nullptr;
                Win->imgCanvas->Image()->Repaint();
            }
            // Called while Win still names the old window; the new one is stored afterwards.
            if (FOnCancel)
                FOnCancel();
        }
        Win = selected;
    }
    if (FOnInit)
        FOnInit();
}

} // namespace velto
