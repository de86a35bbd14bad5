/*
 * Runs the panel shared by the eraser tools, holding one private brush and two operators: a
 * replaceable one, and a colour-erase one fed with the foreground colour and the tolerance.
 * FormCreate makes the brush and the default operator, restores the options and starts following
 * presets and colours. A tool that wants another operator or the tolerance bar must therefore call
 * SetBlendMode or ShowTolerance after it. Size, preset and colour changes all lead to
 * RefreshBrush, and FormDestroy saves the options and ends the notifications.
 */
#include "Tools/FormToolEraser.h"

#include "Tools/BrushPanels.h"
#include "Workspace/ColorManager.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/WindowManager.h"

#include <QHBoxLayout>
#include <QLabel>

namespace velto {

namespace {

// Makes a bar with the settings common to the three bars here; the parent owns it.
TGDITrackBarEdit* Bar(QWidget* parent, const char* name, int min, int max)
{
    auto* bar = new TGDITrackBarEdit(parent);
    bar->setObjectName(QLatin1String(name));
    bar->SetMin(min);
    bar->SetMax(max);
    bar->SetContinousUpdate(true);
    bar->setFixedWidth(110);
    return bar;
}

QLabel* Label(QWidget* parent, const char* name, const char* text)
{
    auto* label = new QLabel(QLatin1String(text), parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

TfrmToolEraser::TfrmToolEraser(QWidget* parent) : TfrmTransparent(QStringLiteral("frmToolEraser"), parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    imgBrush = new TGDIImage(this);
    imgBrush->setObjectName(QStringLiteral("imgBrush"));
    imgBrush->setFixedSize(33, 33);
    imgBrush->OnDblClick = [this](QObject*) { imgBrushDblClick(); };
    lblSize = Label(this, "lblSize", "Size");
    barSize = Bar(this, "barSize", 1, BrushPanels::MaxSize);
    lblPx = Label(this, "lblPx", "px");
    lblHardness = Label(this, "lblHardness", "Hardness");
    barHardness = Bar(this, "barHardness", 1, 100);
    lblPercent = Label(this, "lblPercent", "%");
    lblTolerance = Label(this, "lblTolerance", "Tolerance");
    barTolerance = Bar(this, "barTolerance", 0, 100);
    lblTolPercent = Label(this, "lblTolPercent", "%");
    for (QWidget* widget : std::initializer_list<QWidget*>{imgBrush, lblSize, barSize, lblPx, lblHardness, barHardness,
                                                           lblPercent, lblTolerance, barTolerance, lblTolPercent}) {
        layout->addWidget(widget);
        Components().Add(widget);
    }
    layout->addStretch(1);
    // Hidden widgets take no room in the layout, so the panel starts at the narrow width until
    // ShowTolerance is called.
    for (QWidget* widget : std::initializer_list<QWidget*>{lblTolerance, barTolerance, lblTolPercent})
        widget->hide();
    resize(PanelWidth, 38);
}

TfrmToolEraser::~TfrmToolEraser()
{
    FormDestroy();
}

void TfrmToolEraser::FormCreate()
{
    TfrmTransparent::FormCreate();
    FIsBrushReady = false;
    FBrush = std::make_unique<TBrush>();
    FPresets = BrushPanels::Attach(this);
    // Each FormCreate starts with the erase operator and drops one set earlier.
    FBlendMode = std::make_unique<TErasePixel>();
    if (ColorMngr)
        ColorMngr->Attach(this);
    resize(PanelWidth, height());
    Setting = std::make_unique<TFrmToolEraserSetting>();
    barSize->SetPosition(Setting->BrushSize.Get());
    barHardness->SetPosition(Setting->Hardness.Get());
    barTolerance->SetPosition(Setting->Tolerancy.Get());
    // The bar's handler is not hooked yet, so the restored tolerance is handed to the operator
    // directly.
    FColBlendMode.SetTolerance(barTolerance->GetPosition());
    GetBrush();
    // GetBrush has taken over the preset's size, so the stored size has to be set after it.
    // Hardness and tolerance need no such repair, since GetBrush leaves their bars alone.
    FBrush->SetSize(Setting->BrushSize.Get());
    barSize->SetPosition(FBrush->Size());
    RefreshBrush();
    barSize->OnChange = [this](QObject*) { barSizeChange(); };
    barHardness->OnChange = [this](QObject*) { barSizeChange(); };
    barTolerance->OnChange = [this](QObject*) { barToleranceChange(); };
    FIsBrushReady = true;
    if (TfrmCanvas* window = WinMngr ? WinMngr->Selected() : nullptr)
        window->imgCanvas->Image()->Repaint();
}

void TfrmToolEraser::FormDestroy()
{
    // Setting marks a created panel; the destructor's call ends here if the options were saved
    // already.
    if (!Setting)
        return;
    Setting->BrushSize.Set(barSize->GetPosition());
    Setting->Hardness.Set(barHardness->GetPosition());
    Setting->Tolerancy.Set(barTolerance->GetPosition());
    Setting->Save();
    Setting.reset();
    BrushPanels::Detach(this, FPresets);
    FPresets = nullptr;
    if (ColorMngr)
        ColorMngr->Detach(this);
    // The brush and operators are not released here, so Brush and BlendMode stay usable until the
    // panel is deleted.
    FIsBrushReady = false;
}

void TfrmToolEraser::FormClose(TCloseAction& Action)
{
    Action = TCloseAction::caHide;
}

void TfrmToolEraser::UpdateObserver(TSubject* Subject)
{
    // For a colour change the brush keeps the size the user set; any other subject reloads the
    // preset and its size.
    if (Subject == ColorMngr)
        GetBrushColor();
    else
        GetBrush();
}

void TfrmToolEraser::GetBrush()
{
    if (!FBrush)
        return;
    if (const TBrush* preset = BrushPanels::SelectedPreset())
        FBrush->Copy(preset);
    FBrush->MakeBrushNormal();
    barSize->SetPosition(FBrush->Size());
    GetBrushColor();
}

void TfrmToolEraser::GetBrushColor()
{
    if (!FBrush)
        return;
    FBrush->SetColor(0xFF000000u);
    // Passed on as it is, alpha included; opaque black stands in when there is no colour manager.
    FColBlendMode.SetColor(ColorMngr ? ColorMngr->FGColor() : 0xFF000000u);
    RefreshBrush();
}

void TfrmToolEraser::RefreshBrush()
{
    if (!FBrush)
        return;
    FBrush->MakeBrushNormal();
    BrushPanels::ShowDab(*imgBrush, FBrush->Brush());
}

int TfrmToolEraser::GetHardness() const
{
    // From 1 to 100, read from the bar at each call. The brush does not receive it, so a tool has
    // to apply it when drawing.
    return barHardness->GetPosition();
}

int TfrmToolEraser::GetTolerance() const
{
    return barTolerance->GetPosition();
}

void TfrmToolEraser::ShowTolerance()
{
    for (QWidget* widget : std::initializer_list<QWidget*>{lblTolerance, barTolerance, lblTolPercent})
        widget->show();
    // Widens from 352 to 510. FormCreate sets the narrow width again, so this must follow it.
    resize(ToleranceWidth, height());
}

void TfrmToolEraser::barSizeChange()
{
    if (!FBrush)
        return;
    // The brush takes the size before the dab is rebuilt, otherwise the preview would lag one step
    // behind.
    FBrush->SetSize(barSize->GetPosition());
    RefreshBrush();
}

void TfrmToolEraser::barToleranceChange()
{
    // Takes effect in the operator at once. The dab does not depend on the tolerance, so no redraw
    // is needed.
    FColBlendMode.SetTolerance(barTolerance->GetPosition());
}

void TfrmToolEraser::imgBrushDblClick()
{
    BrushPanels::ShowBrushesPanel();
}

} // namespace velto
