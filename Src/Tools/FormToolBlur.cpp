/*
 * Keeps a private brush in step with the selected preset and the size bar, and shows its dab as
 * the preview. The constructor builds the widgets, and FormCreate then makes the brush, follows
 * the presets and reads the settings. Preset changes come in through UpdateObserver and size
 * changes through barSizeChange, and both paths end in RefreshBrush. FormDestroy writes the bars
 * back to the settings and stops following the presets.
 */
#include "Tools/FormToolBlur.h"

#include "Tools/BrushPanels.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/WindowManager.h"

#include <QHBoxLayout>
#include <QLabel>

namespace velto {

TfrmToolBlur::TfrmToolBlur(QWidget* parent) : TfrmTransparent(QStringLiteral("frmToolBlur"), parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    imgBrush = new TGDIImage(this);
    imgBrush->setObjectName(QStringLiteral("imgBrush"));
    imgBrush->setFixedSize(33, 33);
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
    lblLevel = new QLabel(QStringLiteral("Level"), this);
    lblLevel->setObjectName(QStringLiteral("lblLevel"));
    barLevel = new TGDITrackBarEdit(this);
    barLevel->setObjectName(QStringLiteral("barLevel"));
    barLevel->SetMin(1);
    barLevel->SetMax(3);
    barLevel->SetContinousUpdate(true);
    barLevel->setFixedWidth(90);
    for (QWidget* widget : std::initializer_list<QWidget*>{imgBrush, lblSize, barSize, lblPx, lblLevel, barLevel}) {
        layout->addWidget(widget);
        Components().Add(widget);
    }
    layout->addStretch(1);
    resize(sizeHint().width(), 38);
}

TfrmToolBlur::~TfrmToolBlur()
{
    // Saves the settings if nobody called FormDestroy before. The bars are child widgets, so they
    // still exist while this body runs.
    FormDestroy();
}

void TfrmToolBlur::FormCreate()
{
    TfrmTransparent::FormCreate();
    FIsBrushReady = false;
    FBrush = std::make_unique<TBrush>();
    // The subject is kept because FormDestroy has to detach from the same one.
    FPresets = BrushPanels::Attach(this);
    Setting = std::make_unique<TfrmToolBlurSetting>();
    barLevel->SetPosition(Setting->Level.Get());
    barSize->SetPosition(Setting->BrushSize.Get());
    GetBrush();
    // GetBrush has just put the preset's size on the bar, so the stored size is applied after it.
    // With 50 stored and a preset of 20, the bar goes from 50 to 20 and back to 50.
    FBrush->SetSize(Setting->BrushSize.Get());
    barSize->SetPosition(FBrush->Size());
    RefreshBrush();
    // Hooked after the first positions are set, so that setup does not run barSizeChange.
    barSize->OnChange = [this](QObject*) { barSizeChange(); };
    FIsBrushReady = true;
    if (TfrmCanvas* window = WinMngr ? WinMngr->Selected() : nullptr)
        window->imgCanvas->Image()->Repaint();
}

void TfrmToolBlur::FormDestroy()
{
    // Setting exists between FormCreate and the first FormDestroy, which makes a second call
    // harmless.
    if (!Setting)
        return;
    Setting->Level.Set(barLevel->GetPosition());
    Setting->BrushSize.Set(barSize->GetPosition());
    Setting->Save();
    Setting.reset();
    BrushPanels::Detach(this, FPresets);
    FPresets = nullptr;
    FIsBrushReady = false;
}

void TfrmToolBlur::FormClose(TCloseAction& Action)
{
    // Hiding keeps the brush, the bars and the preset link for the next showing.
    Action = TCloseAction::caHide;
}

void TfrmToolBlur::UpdateObserver(TSubject*)
{
    GetBrush();
}

void TfrmToolBlur::GetBrush()
{
    if (!FBrush)
        return;
    // With no preset selected the brush keeps its present shape and size.
    if (const TBrush* preset = BrushPanels::SelectedPreset())
        FBrush->Copy(preset);
    FBrush->SetColor(0xFF000000u);
    FBrush->MakeBrushNormal();
    barSize->SetPosition(FBrush->Size());
    RefreshBrush();
}

int TfrmToolBlur::GetLevel() const
{
    // Reads the bar directly, because the stored Level is not updated until FormDestroy.
    return barLevel->GetPosition();
}

void TfrmToolBlur::RefreshBrush()
{
    if (!FBrush)
        return;
    // The dab is rebuilt first, so the preview shows the size just set.
    FBrush->MakeBrushNormal();
    BrushPanels::ShowDab(*imgBrush, FBrush->Brush());
}

void TfrmToolBlur::barSizeChange()
{
    if (!FBrush)
        return;
    FBrush->SetSize(barSize->GetPosition());
    RefreshBrush();
}

void TfrmToolBlur::imgBrushDblClick()
{
    BrushPanels::ShowBrushesPanel();
}

} // namespace velto
