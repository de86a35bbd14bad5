/*
 * Runs the brush tool's panel: a private brush takes its shape from the preset, its colour from
 * the colour manager and its size from the bar, and RefreshBrush shows the result. FormCreate must
 * run before the brush or the blend operator is used, since both are made there. Afterwards
 * UpdateObserver sorts notifications into colour changes and preset changes, while the widgets'
 * own handlers deal with size, blend mode and airbrush. FormDestroy saves the options and stops
 * the notifications and the timer.
 */
#include "Tools/FormToolBrush.h"

#include "Services/Widgets/ThemeManager.h"
#include "Tools/BrushPanels.h"
#include "Workspace/ColorManager.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/WindowManager.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace velto {

namespace {

// The form-image entry of the airbrush button.
constexpr int ImageAirbrush = 12;

} // namespace

TfrmToolBrush::TfrmToolBrush(QWidget* parent) : TfrmTransparent(QStringLiteral("frmToolBrush"), parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    imgBrush = new TGDIImage(this);
    imgBrush->setObjectName(QStringLiteral("imgBrush"));
    imgBrush->setFixedSize(33, 33);
    imgBrush->setToolTip(QStringLiteral("Double click to show the Brushes panel"));
    imgBrush->OnDblClick = [this](QObject*) { imgBrushDblClick(); };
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
    btnAirBrush = new QToolButton(this);
    btnAirBrush->setObjectName(QStringLiteral("btnAirBrush"));
    btnAirBrush->setCheckable(true);
    btnAirBrush->setAutoRaise(true);
    btnAirBrush->setFixedSize(24, 24);
    btnAirBrush->setToolTip(QStringLiteral("Airbrush"));
    for (QWidget* widget :
         std::initializer_list<QWidget*>{imgBrush, lblSize, barSize, lblPx, lblMode, cmbBlendModes, btnAirBrush}) {
        layout->addWidget(widget);
        Components().Add(widget);
    }
    layout->addStretch(1);
    resize(sizeHint().width(), 38);
    Timer1.SetInterval(100);
    // The timer stays off until btnAirBrushClick finds the button checked.
    Timer1.SetEnabled(false);
}

TfrmToolBrush::~TfrmToolBrush()
{
    // Covers a panel deleted without a FormDestroy call; after an earlier call this does nothing.
    FormDestroy();
}

void TfrmToolBrush::FormCreate()
{
    TfrmTransparent::FormCreate();
    FIsBrushReady = false;
    FEraserMode = false;
    TBlendUtility::FillBlendCombo(*cmbBlendModes);
    // Comes after the combo box is filled, because the operator is chosen by its current index.
    CreateBlendMode();
    FBrush = std::make_unique<TBrush>();
    FPresets = BrushPanels::Attach(this);
    if (ColorMngr)
        ColorMngr->Attach(this);
    // Loads preset and colour without drawing; the preview waits for the later calls.
    GetBrush(false);
    Setting = std::make_unique<TFrmToolBrushSetting>();
    barSize->SetPosition(Setting->BrushSize.Get());
    if (Setting->Airbrush.Get()) {
        // setChecked does not emit clicked, and the signal is not connected yet, so the handler is
        // called by hand to start the timer.
        btnAirBrush->setChecked(true);
        btnAirBrushClick();
    }
    GetBrush(true);
    // The preset's size has replaced the stored one on the bar, so the stored size is set again
    // here. Reading it back from the brush makes the bar show the size the brush really has.
    FBrush->SetSize(Setting->BrushSize.Get());
    barSize->SetPosition(FBrush->Size());
    RefreshBrush();
    barSize->OnChange = [this](QObject*) { barSizeChange(); };
    // Connected last, so filling the combo box and restoring the button above do not run the
    // handlers.
    connect(cmbBlendModes, &QComboBox::currentIndexChanged, this, [this] { cmbBlendModesChange(); });
    connect(btnAirBrush, &QToolButton::clicked, this, [this] { btnAirBrushClick(); });
    // Set before the repaint, so paint code that asks IsBrushReady already gets true.
    FIsBrushReady = true;
    if (TfrmCanvas* window = WinMngr ? WinMngr->Selected() : nullptr)
        window->imgCanvas->Image()->Repaint();
}

void TfrmToolBrush::FormDestroy()
{
    // Without Setting the panel was not created or is already shut down, and there is nothing to
    // save or detach.
    if (!Setting)
        return;
    Setting->BrushSize.Set(barSize->GetPosition());
    Setting->Airbrush.Set(btnAirBrush->isChecked());
    Setting->Save();
    Setting.reset();
    BrushPanels::Detach(this, FPresets);
    FPresets = nullptr;
    if (ColorMngr)
        ColorMngr->Detach(this);
    // Ends the airbrush ticks even when the button is still checked; its state has been saved
    // above.
    Timer1.SetEnabled(false);
    FIsBrushReady = false;
}

void TfrmToolBrush::FormClose(TCloseAction& Action)
{
    Action = TCloseAction::caHide;
}

void TfrmToolBrush::SetTheme()
{
    // Until a theme is loaded the icon comes from the built-in list, under the same index.
    if (ThemeMngr && ThemeMngr->Loaded())
        btnAirBrush->setIcon(ThemeMngr->FormImages.Icon(ImageAirbrush));
    else
        btnAirBrush->setIcon(TThemeManager::BuiltInList(TThemeList::tlFormImages).Icon(ImageAirbrush));
}

void TfrmToolBrush::OnLanguageChanged()
{
    // Refilling changes the current index. With the signals blocked cmbBlendModesChange does not
    // run, so the present blend operator stays in use.
    const QSignalBlocker blocker(cmbBlendModes);
    TBlendUtility::FillBlendCombo(*cmbBlendModes);
}

void TfrmToolBrush::UpdateObserver(TSubject* Subject)
{
    // A colour change leaves shape and size alone. Any other subject is taken as the preset
    // library and reloads the whole brush, which also replaces the size set by the user.
    if (Subject == ColorMngr)
        GetBrushColor(true);
    else
        GetBrush(true);
}

void TfrmToolBrush::GetBrush(bool Refresh)
{
    if (!FBrush)
        return;
    if (const TBrush* preset = BrushPanels::SelectedPreset())
        FBrush->Copy(preset);
    FBrush->MakeBrushNormal();
    barSize->SetPosition(FBrush->Size());
    // The redraw is left to GetBrushColor, so the dab is shown once, with its new colour.
    GetBrushColor(Refresh);
}

void TfrmToolBrush::GetBrushColor(bool Refresh)
{
    if (!FBrush)
        return;
    const uint32_t color = ColorMngr ? ColorMngr->FGColor() : 0xFF000000u;
    // Tests for an alpha of exactly zero: 0x00FF0000 becomes opaque black, while 0x80FF0000 has
    // alpha 0x80 and is kept half transparent.
    FBrush->SetColor((color >> 24) == 0 ? 0xFF000000u : color);
    if (Refresh)
        RefreshBrush();
}

void TfrmToolBrush::RefreshBrush()
{
    if (!FBrush)
        return;
    FBrush->MakeBrushNormal();
    BrushPanels::ShowDab(*imgBrush, FBrush->Brush());
}

void TfrmToolBrush::CreateBlendMode()
{
    FBlendMode = TBlendUtility::BlendFactory(cmbBlendModes->currentIndex());
    // GetBlendMode dereferences the operator without a test, so an index that yields none falls
    // back to normal.
    if (!FBlendMode)
        FBlendMode = TBlendUtility::BlendFactory(bmNormal);
}

const TBlend& TfrmToolBrush::GetBlendMode() const
{
    // The reference to the chosen blend is good until CreateBlendMode replaces the object, so
    // callers should not hold it across a mode change.
    return FEraserMode ? static_cast<const TBlend&>(FBlendModeErase) : *FBlendMode;
}

void TfrmToolBrush::barSizeChange()
{
    if (!FBrush)
        return;
    FBrush->SetSize(barSize->GetPosition());
    RefreshBrush();
}

void TfrmToolBrush::cmbBlendModesChange()
{
    CreateBlendMode();
}

void TfrmToolBrush::btnAirBrushClick()
{
    Timer1.SetEnabled(btnAirBrush->isChecked());
}

void TfrmToolBrush::imgBrushDblClick()
{
    BrushPanels::ShowBrushesPanel();
}

} // namespace velto
