/*
 * Makes one colour transparent in the target frames, with a tolerance and a soft edge in percent.
 * The colour can come from the settings, the colour dialog or the canvas picker, and a picked one
 * takes precedence over the stored one. The picker route closes this dialog; the colour comes back
 * through SeedPickedColor, possibly before the dialog is shown. FActivated then keeps Apply idle
 * until the first show has filled the sliders.
 */
#include "Processing/Widgets/FormTranspCol.h"

#include "Model/VTImage.h"
#include "Processing/Adjustment.h"
#include "Processing/Widgets/AdjustmentControls.h"
#include "Processing/Widgets/ImageCommand.h"
#include "Services/Core/DialogService.h"
#include "Services/Widgets/ThemeManager.h"
#include "Workspace/AppContext.h"
#include "Workspace/GDIColor.h"
#include "Workspace/ToolSeam.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QToolButton>

#include <algorithm>

namespace velto {

namespace {

// Index of the picker button's icon in the form image list.
constexpr int PickImage = 0;

} // namespace

TfrmTranspCol::TfrmTranspCol(QWidget* parent) : TfrmPreviewBase(QStringLiteral("frmTranspCol"), parent)
{
    setWindowTitle(QStringLiteral("Make Color Transparent"));
    QWidget* area = ContentArea();
    lblCol = NewAdjustmentLabel(QStringLiteral("lblCol"), QStringLiteral("Color"), area);
    colCol = new TGDIColor(area);
    colCol->setObjectName(QStringLiteral("colCol"));
    colCol->setFixedSize(40, 22);
    // Filled in already here, so that Color gives the stored colour even before the first show.
    colCol->SetColorARGB(FSetting.Color);
    btnPick = new QToolButton(area);
    btnPick->setObjectName(QStringLiteral("btnPick"));
    btnPick->setToolTip(QStringLiteral("Color Picker"));
    btnPick->setFixedSize(24, 22);
    // Without a loaded theme the built-in pictures are used, so the button has an icon either way.
    const TPngImageList images =
        ThemeMngr && ThemeMngr->Loaded() ? ThemeMngr->FormImages : TThemeManager::BuiltInList(TThemeList::tlFormImages);
    btnPick->setIcon(images.Icon(PickImage));
    lblTolerancy = NewAdjustmentLabel(QStringLiteral("lblTolerancy"), QStringLiteral("Tolerance"), area);
    barTolerancy = NewAdjustmentSlider(QStringLiteral("barTolerancy"), 0, 100, area);
    lblTolerancyUnit = NewAdjustmentLabel(QStringLiteral("lblTolerancyUnit"), QStringLiteral("%"), area);
    lblSoft = NewAdjustmentLabel(QStringLiteral("lblSoft"), QStringLiteral("Soft Edges"), area);
    barSoft = NewAdjustmentSlider(QStringLiteral("barSoft"), 0, 100, area);
    lblSoftUnit = NewAdjustmentLabel(QStringLiteral("lblSoftUnit"), QStringLiteral("%"), area);
    auto* colour = new QHBoxLayout;
    colour->addWidget(colCol);
    colour->addWidget(btnPick);
    colour->addStretch();
    auto* grid = new QGridLayout(area);
    grid->addWidget(lblCol, 0, 0);
    grid->addLayout(colour, 0, 1);
    grid->addWidget(lblTolerancy, 1, 0);
    grid->addWidget(barTolerancy, 1, 1);
    grid->addWidget(lblTolerancyUnit, 1, 2);
    grid->addWidget(lblSoft, 2, 0);
    grid->addWidget(barSoft, 2, 1);
    grid->addWidget(lblSoftUnit, 2, 2);
    grid->setColumnStretch(3, 1);
    for (QObject* component : std::initializer_list<QObject*>{lblCol, btnPick, lblTolerancy, lblSoft})
        Components().Add(component);
    barTolerancy->OnChange = [this](QObject*) { ControlChanged(); };
    barSoft->OnChange = [this](QObject*) { ControlChanged(); };
    colCol->OnClick = [this](QObject*) { colColClick(); };
    connect(btnPick, &QToolButton::clicked, this, [this] { btnPickClick(); });
    resize(440, 160);
}

// Saves after Cancel and after a trip to the picker too, as long as the dialog was shown.
TfrmTranspCol::~TfrmTranspCol()
{
    if (!FActivated)
        return;
    FSetting.Color = Color();
    FSetting.Toler = barTolerancy->GetPosition();
    FSetting.Soft = barSoft->GetPosition();
}

uint32_t TfrmTranspCol::Color() const
{
    return colCol->ColorARGB();
}

// FColorSet tells showEvent to leave this colour alone; without it the first show would put the
// stored colour back over the one just picked. Called before that show, the colour waits for the
// refresh there.
void TfrmTranspCol::SetColor(uint32_t Col)
{
    FColorSet = true;
    colCol->SetColorARGB(Col);
    colCol->ForceRepaint();
    RefreshPreview();
}

// Colours picked for another dialog are ignored.
void TfrmTranspCol::SeedPickedColor(TPickerForm Picker, uint32_t Color)
{
    if (Picker == pfTransparentColor)
        SetColor(Color);
}

void TfrmTranspCol::showEvent(QShowEvent* event)
{
    TfrmPreviewBase::showEvent(event);
    if (FActivated)
        return;
    // The settings may hold numbers outside the sliders' range, so 150 is loaded as 100.
    barTolerancy->SetPosition(std::clamp<int>(FSetting.Toler, 0, 100));
    barSoft->SetPosition(std::clamp<int>(FSetting.Soft, 0, 100));
    if (!FColorSet)
        colCol->SetColorARGB(FSetting.Color);
    colCol->ForceRepaint();
    FActivated = true;
    RefreshPreview();
}

void TfrmTranspCol::ControlChanged()
{
    if (FActivated)
        RefreshPreview();
}

void TfrmTranspCol::colColClick()
{
    // A missing dialog service counts as a cancelled dialog: the colour stays and no refresh
    // follows.
    const std::optional<QColor> answer =
        DialogService() ? DialogService()->AskColor({QColor::fromRgba(Color()), TColorDialogMode::cmFull})
                        : std::nullopt;
    if (!answer)
        return;
    // Any transparency in the answer is dropped: 0x80FF0000 becomes 0xFFFF0000.
    colCol->SetColorARGB(answer->rgb() | 0xFF000000u);
    colCol->ForceRepaint();
    ControlChanged();
}

void TfrmTranspCol::btnPickClick()
{
    // The canvas is lent to the picker with the document as it was.
    reject();
    // The value passed here is the one SeedPickedColor checks for when the colour comes back.
    // Without a tool manager the dialog just closes.
    if (AppContext && AppContext->ToolMngr)
        AppContext->ToolMngr->SelectColorPickerForForms(pfTransparentColor);
}

void TfrmTranspCol::Apply(bool Preview)
{
    // The sliders are not loaded before the first show, so applying earlier would use the wrong
    // tolerance and softness.
    if (!FActivated)
        return;
    const uint32_t color = Color();
    const int tolerance = barTolerancy->GetPosition();
    const int soft = barSoft->GetPosition();
    // The three values are captured by copy, so all target frames are treated alike; the mask is
    // handed on to the adjustment.
    ForEachTarget(Preview, [=](TVTImage& frame, const TGPBitmap* mask) {
        TAdjustment::MakeColorTransparent(frame.FBitmap, mask, color, tolerance, soft);
    });
    RedrawImage(TImageCommand::AdjustAll());
}

} // namespace velto
