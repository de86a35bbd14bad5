/*
 * Builds the pencil's option panel and keeps two results ready for drawing: a stamp bitmap and a
 * blend object. FormCreate loads the stored options into the controls before it connects them;
 * after that a control change or a colour notification leads to CreateBrush or CreateBlendMode.
 * FormDestroy stores shape and size and leaves the colour manager. Outside eraser mode
 * GetBlendMode needs FormCreate to have run, because the blend object is first made there.
 */
#include "Tools/FormToolPencil.h"

#include "Services/Widgets/ThemeManager.h"
#include "Tools/BrushPanels.h"
#include "Workspace/ColorManager.h"
#include "Workspace/GDITrackBarEdit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace velto {

namespace {

// The form-image entries of the two shape buttons.
constexpr int ImageCircle = 22;
constexpr int ImageSquare = 23;

QToolButton* ShapeButton(QWidget* parent, const char* name, const char* hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setFixedSize(24, 24);
    button->setToolTip(QLatin1String(hint));
    return button;
}

} // namespace

TfrmToolPencil::TfrmToolPencil(QWidget* parent) : TfrmTransparent(QStringLiteral("frmToolPencil"), parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    btnCircle = ShapeButton(this, "btnCircle", "Circle brush shape");
    btnSquare = ShapeButton(this, "btnSquare", "Square brush shape");
    // The exclusive group, with the circle pressed at the start, keeps exactly one shape down.
    // That is why CreateBrush can ask btnSquare alone and FormDestroy btnCircle alone.
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(btnCircle);
    group->addButton(btnSquare);
    btnCircle->setChecked(true);
    lblSize = new QLabel(QStringLiteral("Size"), this);
    lblSize->setObjectName(QStringLiteral("lblSize"));
    barSize = new TGDITrackBarEdit(this);
    barSize->setObjectName(QStringLiteral("barSize"));
    barSize->SetMin(1);
    barSize->SetMax(BrushPanels::MaxSize);
    barSize->SetContinousUpdate(true);
    barSize->setFixedWidth(150);
    lblPx = new QLabel(QStringLiteral("px"), this);
    lblPx->setObjectName(QStringLiteral("lblPx"));
    lblMode = new QLabel(QStringLiteral("Mode"), this);
    lblMode->setObjectName(QStringLiteral("lblMode"));
    cmbBlendModes = new QComboBox(this);
    cmbBlendModes->setObjectName(QStringLiteral("cmbBlendModes"));
    cmbBlendModes->setMaxVisibleItems(25);
    cmbBlendModes->setFixedWidth(110);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{btnCircle, btnSquare, lblSize, barSize, lblPx, lblMode, cmbBlendModes}) {
        layout->addWidget(widget);
        Components().Add(widget);
    }
    layout->addStretch(1);
    resize(sizeHint().width(), 38);
}

TfrmToolPencil::~TfrmToolPencil()
{
    // The destructor body runs before Qt deletes the child widgets, so the controls can still be
    // read here.
    FormDestroy();
}

void TfrmToolPencil::FormCreate()
{
    TfrmTransparent::FormCreate();
    // The combo is filled first because CreateBlendMode reads its current index.
    TBlendUtility::FillBlendCombo(*cmbBlendModes);
    CreateBlendMode();
    if (ColorMngr)
        ColorMngr->Attach(this);
    Setting = std::make_unique<TFrmToolPencilSetting>();
    if (Setting->BrushType.Get() == 1)
        btnSquare->setChecked(true);
    else
        btnCircle->setChecked(true);
    barSize->SetPosition(Setting->Size.Get());
    // OnChange and the click handlers are connected further down, so the loaded size and shape
    // reach the stamp only through this call.
    CreateBrush();
    barSize->OnChange = [this](QObject*) { barSizeChange(); };
    connect(btnCircle, &QToolButton::clicked, this, [this] { btnCircleClick(); });
    connect(btnSquare, &QToolButton::clicked, this, [this] { btnCircleClick(); });
    connect(cmbBlendModes, &QComboBox::currentIndexChanged, this, [this] { cmbBlendModesChange(); });
    FIsBrushReady = true;
}

void TfrmToolPencil::FormDestroy()
{
    // Setting exists only between FormCreate and FormDestroy, which makes it the mark of a created
    // panel. A second call, such as the destructor's after an explicit one, returns here and
    // neither saves nor detaches again.
    if (!Setting)
        return;
    Setting->BrushType.Set(btnCircle->isChecked() ? 0 : 1);
    Setting->Size.Set(barSize->GetPosition());
    Setting->Save();
    Setting.reset();
    if (ColorMngr)
        ColorMngr->Detach(this);
    FIsBrushReady = false;
}

void TfrmToolPencil::SetTheme()
{
    const TPngImageList images =
        ThemeMngr && ThemeMngr->Loaded() ? ThemeMngr->FormImages : TThemeManager::BuiltInList(TThemeList::tlFormImages);
    btnCircle->setIcon(images.Icon(ImageCircle));
    btnSquare->setIcon(images.Icon(ImageSquare));
}

void TfrmToolPencil::OnLanguageChanged()
{
    // Refilling moves the combo's index; with its signals blocked cmbBlendModesChange does not
    // run, and FBlendMode stays the same object.
    const QSignalBlocker blocker(cmbBlendModes);
    TBlendUtility::FillBlendCombo(*cmbBlendModes);
}

void TfrmToolPencil::UpdateObserver(TSubject*)
{
    CreateBrush();
}

TGPBitmap TfrmToolPencil::MakeStamp(int Size, bool Square, uint32_t Color)
{
    const int s = std::clamp(Size, 1, BrushPanels::MaxSize);
    TGPBitmap stamp(s, s);
    if (Square) {
        stamp.Fill(Color);
        return stamp;
    }
    // Alpha zero leaves the pixels outside the circle transparent.
    stamp.Fill(0x00FFFFFFu);
    // Centre (i + 0.5, j + 0.5) inside or on the circle of diameter s about (s/2, s/2),
    // scaled by 2 to stay in integers.
    for (int j = 0; j < s; ++j)
        for (int i = 0; i < s; ++i) {
            // For s = 4 the corner pixel gives dx = dy = -3 and 18 > 16, so it stays clear, while
            // its neighbour i = 1, j = 0 gives 1 + 9 = 10 and is set. For s = 3 even the corner
            // passes with 4 + 4 = 8 <= 9, so a circle of size 3 or less is a full square.
            const int dx = 2 * i + 1 - s;
            const int dy = 2 * j + 1 - s;
            if (dx * dx + dy * dy <= s * s)
                stamp.SetPixel(i, j, Color);
        }
    return stamp;
}

void TfrmToolPencil::CreateBrush()
{
    const uint32_t color = ColorMngr ? ColorMngr->FGColor() : 0xFF000000u;
    // A fully transparent colour would give an invisible stamp, so it is replaced by opaque black:
    // 0x00FF0000 becomes 0xFF000000, not red. Partial alpha such as 0x80 is kept.
    FBrush = MakeStamp(barSize->GetPosition(), btnSquare->isChecked(), (color >> 24) == 0 ? 0xFF000000u : color);
}

void TfrmToolPencil::CreateBlendMode()
{
    // The combo's index serves directly as the blend mode number. The assignment destroys the
    // previous object, so a reference from GetBlendMode must not be kept across a mode change.
    FBlendMode = TBlendUtility::BlendFactory(cmbBlendModes->currentIndex());
    if (!FBlendMode)
        FBlendMode = TBlendUtility::BlendFactory(bmNormal);
}

const TBlend& TfrmToolPencil::GetBlendMode() const
{
    return FEraserMode ? static_cast<const TBlend&>(FBlendModeErase) : *FBlendMode;
}

void TfrmToolPencil::barSizeChange()
{
    CreateBrush();
}

void TfrmToolPencil::btnCircleClick()
{
    CreateBrush();
}

void TfrmToolPencil::cmbBlendModesChange()
{
    CreateBlendMode();
}

} // namespace velto
