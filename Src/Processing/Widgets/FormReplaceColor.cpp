/*
 * Runs a dialog that shifts the hue, saturation and brightness of the pixels near one colour. The
 * old colour and three sliders are what Apply uses: moving a slider computes the result colour,
 * while choosing a result colour works backwards and sets the sliders to the differences. A small
 * copy of the canvas picture, made once in the constructor, serves both for picking and as input
 * of the light mask. FNoNewColor and FNoRefresh stop values set by code from starting further
 * updates. A picker button closes the dialog, and the picked colour enters a new one through
 * SeedPickedColor, which has to run before FormCreate.
 */
#include "Processing/Widgets/FormReplaceColor.h"

#include "Model/Convert.h"
#include "Platform/GPGraphics.h"
#include "Processing/Adjustment.h"
#include "Processing/PixelOPUnary.h"
#include "Processing/Widgets/AlphaDialogParts.h"
#include "Processing/Widgets/ImageCommand.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIColor.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/PanelSeams.h"
#include "Workspace/ToolSeam.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>

namespace velto {

using namespace AlphaDialogParts;

namespace {

// The picker cursor of the program's own cursors.
constexpr int PickerCursor = 5;

QToolButton* NewPickerButton(const QString& Name, QWidget* Parent)
{
    auto* button = new QToolButton(Parent);
    button->setObjectName(Name);
    button->setToolTip(QStringLiteral("Color Picker"));
    button->setIcon(ThemeIcon(TThemeList::tlFormImages, 0));
    button->setFixedSize(24, 22);
    return button;
}

TGDIColor* NewSwatch(const QString& Name, QWidget* Parent)
{
    auto* swatch = new TGDIColor(Parent);
    swatch->setObjectName(Name);
    swatch->setFixedSize(40, 22);
    return swatch;
}

// The right and bottom edges are outside: with X 25 and Width 100, columns 25 to 124 count and 125
// does not. An empty rectangle contains no point, which switches picking off when there is no
// picture.
bool Inside(const TGPRect& Rect, int X, int Y)
{
    return X >= Rect.X && X < Rect.X + Rect.Width && Y >= Rect.Y && Y < Rect.Y + Rect.Height;
}

// Takes 0xAARRGGBB and drops the alpha: 0xFFADD8E6 is passed on as 173, 216 and 230. The results
// come back through the reference parameters.
void Hsb(uint32_t Color, int& H, int& S, int& B)
{
    TConvertColor::RGBToHSB(int(Color >> 16 & 0xFF), int(Color >> 8 & 0xFF), int(Color & 0xFF), H, S, B);
}

} // namespace

TfrmReplaceColor::TfrmReplaceColor(QWidget* parent) : TfrmPreviewBase(QStringLiteral("frmReplaceColor"), parent)
{
    setWindowTitle(QStringLiteral("Replace Color"));
    QWidget* area = ContentArea();
    grpSelection = new QGroupBox(QStringLiteral(" Selection "), area);
    grpSelection->setObjectName(QStringLiteral("grpSelection"));
    Components().Add(grpSelection);
    lblColor = NewLabel(Components(), QStringLiteral("lblColor"), QStringLiteral("Color"), grpSelection);
    colCol = NewSwatch(QStringLiteral("colCol"), grpSelection);
    btnPick = NewPickerButton(QStringLiteral("btnPick"), grpSelection);
    Components().Add(btnPick);
    lblToler = NewLabel(Components(), QStringLiteral("lblToler"), QStringLiteral("Fuzziness"), grpSelection);
    barToler = NewBar(QStringLiteral("barToler"), 0, 100, grpSelection);
    lblToler->setBuddy(barToler->Edit());
    rbImage = new QRadioButton(QStringLiteral("Image"), grpSelection);
    rbImage->setObjectName(QStringLiteral("rbImage"));
    rbSelection = new QRadioButton(QStringLiteral("Selection"), grpSelection);
    rbSelection->setObjectName(QStringLiteral("rbSelection"));
    Components().Add(rbImage);
    Components().Add(rbSelection);
    imgPrev = new TGDIImage(grpSelection);
    imgPrev->setObjectName(QStringLiteral("imgPrev"));
    imgPrev->setFixedSize(PreviewSize, PreviewSize);
    imgPrev->setMouseTracking(true);

    grpReplacement = new QGroupBox(QStringLiteral(" Replacement "), area);
    grpReplacement->setObjectName(QStringLiteral("grpReplacement"));
    Components().Add(grpReplacement);
    lblHue = NewLabel(Components(), QStringLiteral("lblHue"), QStringLiteral("Hue"), grpReplacement);
    barHue = NewBar(QStringLiteral("barHue"), -180, 180, grpReplacement);
    lblSat = NewLabel(Components(), QStringLiteral("lblSat"), QStringLiteral("Saturation"), grpReplacement);
    barSat = NewBar(QStringLiteral("barSat"), -100, 100, grpReplacement);
    lblBright = NewLabel(Components(), QStringLiteral("lblBright"), QStringLiteral("Brightness"), grpReplacement);
    barBright = NewBar(QStringLiteral("barBright"), -100, 100, grpReplacement);
    lblResult = NewLabel(Components(), QStringLiteral("lblResult"), QStringLiteral("Result"), grpReplacement);
    colNewCol = NewSwatch(QStringLiteral("colNewCol"), grpReplacement);
    btnPickRes = NewPickerButton(QStringLiteral("btnPickRes"), grpReplacement);
    Components().Add(btnPickRes);
    // Zeroed before OnChange is attached below, so ChangeSlider cannot run on a half-built dialog.
    for (TGDITrackBarEdit* bar : {barHue, barSat, barBright})
        bar->SetPosition(0);

    auto* selection = new QGridLayout(grpSelection);
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(colCol);
    colorRow->addWidget(btnPick);
    colorRow->addStretch();
    selection->addWidget(lblColor, 0, 0);
    selection->addLayout(colorRow, 0, 1);
    selection->addWidget(lblToler, 1, 0);
    selection->addWidget(barToler, 1, 1);
    auto* modes = new QHBoxLayout;
    modes->addWidget(rbImage);
    modes->addWidget(rbSelection);
    modes->addStretch();
    selection->addLayout(modes, 2, 1);
    selection->addWidget(imgPrev, 0, 2, 3, 1);
    auto* replacement = new QGridLayout(grpReplacement);
    int row = 0;
    for (auto [label, bar] : {std::pair{lblHue, barHue}, std::pair{lblSat, barSat}, std::pair{lblBright, barBright}}) {
        replacement->addWidget(label, row, 0);
        replacement->addWidget(bar, row, 1);
        label->setBuddy(bar->Edit());
        bar->OnChange = [this](QObject*) { ChangeSlider(); };
        ++row;
    }
    auto* resultRow = new QHBoxLayout;
    resultRow->addWidget(colNewCol);
    resultRow->addWidget(btnPickRes);
    resultRow->addStretch();
    replacement->addWidget(lblResult, row, 0);
    replacement->addLayout(resultRow, row, 1);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grpSelection);
    layout->addWidget(grpReplacement);

    barToler->OnChange = [this](QObject*) { ToleranceChanged(); };
    // One signal serves both radio buttons: they exclude each other under the same parent, so
    // choosing "Image" also toggles rbSelection off.
    connect(rbSelection, &QRadioButton::toggled, this, [this] { PreviewModeChanged(); });
    colCol->OnClick = [this](QObject*) { SwatchClick(true); };
    colNewCol->OnClick = [this](QObject*) { SwatchClick(false); };
    connect(btnPick, &QToolButton::clicked, this, [this] { StartPicker(pfReplaceColor1); });
    connect(btnPickRes, &QToolButton::clicked, this, [this] { StartPicker(pfReplaceColor2); });
    // The picker cursor appears just over the area that PickFromPreview accepts; the margin around
    // the picture, or a missing cursor manager, gives the default cursor.
    imgPrev->OnMouseMove = [this](QObject*, Qt::MouseButtons, Qt::KeyboardModifiers, int X, int Y) {
        const bool over = Inside(FPrevRect, X, Y);
        ICursorManager* cursors = AppContext ? AppContext->CursorMngr : nullptr;
        imgPrev->setCursor(over && cursors ? cursors->GetCursor(PickerCursor) : ScreenCursor(0));
    };
    imgPrev->OnMouseUp = [this](QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
        if (Button == Qt::LeftButton)
            PickFromPreview(X, Y);
    };
    imgPrev->OnCanvasResized = [this](QObject*) { ShowPreviewPicture(); };

    // The picture has to exist before the stored options go in, because checking rbSelection
    // computes the light mask from it. FNoRefresh holds the real preview back until the controls
    // agree with each other.
    MakeOrigBmp();
    FNoRefresh = true;
    barToler->SetPosition(FSetting.Fuzziness);
    (FSetting.Selection ? rbSelection : rbImage)->setChecked(true);
    // Comes last of the stored values: it computes the mask again, now with the stored fuzziness,
    // mode and colour together. The sliders are still 0 here.
    SetOldColor(FSetting.OldColor);
    FNoRefresh = false;
    resize(470, 390);
}

TfrmReplaceColor::~TfrmReplaceColor()
{
    // The child widgets still exist in the destructor body, since the QWidget base deletes them
    // later, so their values can be read here. The result colour is stored instead of the slider
    // positions; LoadNewColorFromSettings turns it back into differences from the old colour.
    FSetting.OldColor = GetOldColor();
    FSetting.NewColor = GetNewColor();
    FSetting.Fuzziness = barToler->GetPosition();
    FSetting.Selection = rbSelection->isChecked();
}

// With both colours equal the three differences are 0. SetNewColor also puts the old colour itself
// into the result swatch, without a trip through the HSB computation. A seeded dialog skips this,
// or the picked colour's changes would be lost.
void TfrmReplaceColor::FormCreate()
{
    // A plain opening starts without changes: the result is the old colour.
    if (!FSeeded) {
        FNoRefresh = true;
        SetNewColor(GetOldColor());
        FNoRefresh = false;
    }
    TfrmPreviewBase::FormCreate();
}

// For the old colour the order matters. The constructor has set the stored old colour, so loading
// the stored new colour first yields the last changes, which SetOldColor then applies to the
// picked colour. With a stored hue of 200 turned into 230, the slider stands at +30, and a picked
// hue of 100 aims at 130. For the result colour, the sliders are set to its distance from the
// stored old colour.
void TfrmReplaceColor::SeedPickedColor(TPickerForm Picker, uint32_t Color)
{
    if (Picker == pfReplaceColor1) {
        // The changes of the last use carry over to the colour just picked.
        LoadNewColorFromSettings();
        SetOldColor(Color);
    } else if (Picker == pfReplaceColor2) {
        SetNewColor(Color);
    } else {
        return;
    }
    FSeeded = true;
}

// Starts with transparent white and an empty FPrevRect, so an early return leaves a blank picture
// on which no click picks a colour.
void TfrmReplaceColor::MakeOrigBmp()
{
    FOrigBmp = TGPBitmap(PreviewSize, PreviewSize);
    FOrigBmp.Fill(0x00FFFFFFu);
    FPrevRect = {};
    TfrmCanvas* window = Window();
    if (!window)
        return;
    // Rendered first so that the back buffer read next holds the current picture.
    window->Render(false);
    const TGPBitmap* shown = window->BackBuffer();
    if (!shown || shown->IsNull())
        return;
    const TGPRectF dest = TConvertCoordinate::GetImgDest({0, 0, float(PreviewSize), float(PreviewSize)},
                                                         {0, 0, float(shown->GetWidth()), float(shown->GetHeight())});
    FPrevRect = {int(dest.X), int(dest.Y), int(dest.Width), int(dest.Height)};
    // Rows are copied one by one, shifted right by FPrevRect.X pixels. This needs the destination
    // rectangle to lie wholly inside the 150 by 150 bitmap, because memcpy checks no bounds.
    if (shown->GetWidth() <= PreviewSize && shown->GetHeight() <= PreviewSize) {
        // At its own size: the frame's pixels exactly.
        for (int y = 0; y < shown->GetHeight(); ++y)
            std::memcpy(FOrigBmp.ScanLine(FPrevRect.Y + y) + FPrevRect.X, shown->ScanLine(y),
                        size_t(shown->GetWidth()) * sizeof(uint32_t));
        return;
    }
    // A larger picture is scaled down with filtering, so a colour picked from it can be a blend of
    // neighbouring pixels.
    TGPGraphics graphics(FOrigBmp);
    graphics.SetInterpolationMode(TInterpolationMode::InterpolationModeHighQualityBilinear);
    graphics.SetPixelOffsetMode(TPixelOffsetMode::PixelOffsetModeHighQuality);
    graphics.SetSmoothingMode(TSmoothingMode::SmoothingModeNone);
    graphics.DrawImage(*shown, dest);
}

// Also called when the canvas is resized, possibly before a mask exists; the unchanged picture is
// then shown even in "Selection" mode.
void TfrmReplaceColor::ShowPreviewPicture()
{
    imgPrev->AllocateCanvas();
    TGPBitmap* target = imgPrev->GetBitmap();
    if (!target)
        return;
    const TGPBitmap& shown = rbSelection->isChecked() && !FMask.IsNull() ? FMask : FOrigBmp;
    // The rows are copied without scaling, so a canvas of another size is left untouched.
    if (target->GetWidth() != shown.GetWidth() || target->GetHeight() != shown.GetHeight())
        return;
    for (int y = 0; y < shown.GetHeight(); ++y)
        std::memcpy(target->ScanLine(y), shown.ScanLine(y), size_t(shown.GetWidth()) * sizeof(uint32_t));
    imgPrev->Repaint();
}

// The swatch is written first because the steps below read the colour back from it. The sliders
// keep their positions, so the result colour moves along with the old one. Forcing the alpha to
// 255 makes a transparent picked pixel usable too.
void TfrmReplaceColor::SetOldColor(uint32_t Value)
{
    colCol->SetColorARGB(Value | 0xFF000000u);
    Hsb(GetOldColor(), h, s, br);
    RefreshNewColor();
    CalculateLightMask();
    if (!FNoRefresh)
        RefreshPreview();
}

uint32_t TfrmReplaceColor::GetOldColor() const
{
    return colCol->ColorARGB() | 0xFF000000u;
}

void TfrmReplaceColor::SetNewColor(uint32_t Value)
{
    colNewCol->SetColorARGB(Value | 0xFF000000u);
    Hsb(GetNewColor(), nh, ns, nbr);
    // Takes the short way round the hue circle, which also fits the slider's range. From hue 350
    // to 10 the difference is -340, which becomes 20; from 10 to 350 it is 340, which becomes -20.
    int hue = nh - h;
    if (hue > 180)
        hue -= 360;
    else if (hue < -180)
        hue += 360;
    // Without this flag each slider change would run ChangeSlider, which would overwrite the
    // chosen colour with one computed from half-updated sliders.
    FNoNewColor = true;
    barHue->SetPosition(hue);
    barSat->SetPosition(ns - s);
    barBright->SetPosition(nbr - br);
    FNoNewColor = false;
    if (!FNoRefresh)
        RefreshPreview();
}

uint32_t TfrmReplaceColor::GetNewColor() const
{
    return colNewCol->ColorARGB() | 0xFF000000u;
}

void TfrmReplaceColor::LoadNewColorFromSettings()
{
    // The former flag is restored instead of cleared, so a caller that already holds refreshing
    // back keeps doing so.
    const bool noRefresh = FNoRefresh;
    FNoRefresh = true;
    SetNewColor(FSetting.NewColor);
    FNoRefresh = noRefresh;
}

// The forward direction: Apply changes r, g and b in place, and the packed result goes straight to
// the swatch. The sliders are not touched, so this cannot loop back into ChangeSlider.
void TfrmReplaceColor::RefreshNewColor()
{
    THuePixelOp op;
    op.SetAddHue(barHue->GetPosition());
    op.SetAddSat(barSat->GetPosition());
    op.SetAddBri(barBright->GetPosition());
    const uint32_t old = GetOldColor();
    int a = 255, r = int(old >> 16 & 0xFF), g = int(old >> 8 & 0xFF), b = int(old & 0xFF);
    op.Apply(a, r, g, b);
    colNewCol->SetColorARGB(0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b));
    Hsb(GetNewColor(), nh, ns, nbr);
}

// While "Image" is chosen the mask is left out of date to save the work; PreviewModeChanged
// computes it again on the switch back.
void TfrmReplaceColor::CalculateLightMask()
{
    if (!rbSelection->isChecked())
        return;
    ReplaceLightMask(FOrigBmp, FMask, GetOldColor(), barToler->GetPosition());
    ShowPreviewPicture();
}

void TfrmReplaceColor::ChangeSlider()
{
    if (FNoNewColor)
        return;
    RefreshNewColor();
    if (!FNoRefresh)
        RefreshPreview();
}

// FNoRefresh holds back just the preview on the image; the small mask follows the fuzziness in
// both cases.
void TfrmReplaceColor::ToleranceChanged()
{
    CalculateLightMask();
    if (!FNoRefresh)
        RefreshPreview();
}

void TfrmReplaceColor::PreviewModeChanged()
{
    if (rbSelection->isChecked())
        CalculateLightMask();
    else
        ShowPreviewPicture();
}

// Reads the colour from FOrigBmp even while the mask is displayed, so a click on the mask still
// picks a picture colour. Canvas and bitmap coordinates are taken as equal.
void TfrmReplaceColor::PickFromPreview(int X, int Y)
{
    if (Inside(FPrevRect, X, Y))
        SetOldColor(FOrigBmp.GetPixel(X, Y));
}

// A cancelled question changes nothing. The answer goes through the setters, so that sliders, mask
// and preview follow it.
void TfrmReplaceColor::SwatchClick(bool Old)
{
    uint32_t color = Old ? GetOldColor() : GetNewColor();
    if (!AskOpaqueColor(color))
        return;
    if (Old)
        SetOldColor(color);
    else
        SetNewColor(color);
}

// The dialog is closed before the canvas picker takes over, and no dialog member is used after
// reject.
void TfrmReplaceColor::StartPicker(TPickerForm Picker)
{
    reject();
    if (AppContext && AppContext->ToolMngr)
        AppContext->ToolMngr->SelectColorPickerForForms(Picker);
}

// The controls are read once, so the targets get the same values. The slider changes are passed
// on, not the result colour: matching pixels are shifted from their own colours instead of being
// painted in one.
void TfrmReplaceColor::Apply(bool Preview)
{
    const uint32_t color = GetOldColor();
    const int tolerance = barToler->GetPosition();
    const int hue = barHue->GetPosition(), saturation = barSat->GetPosition(), brightness = barBright->GetPosition();
    ForEachTarget(Preview, [&](TVTImage& frame, const TGPBitmap* mask) {
        TAdjustment::ReplaceColor(frame.FBitmap, mask, color, tolerance, hue, saturation, brightness);
    });
    RedrawImage(TImageCommand::AdjustAll());
}

} // namespace velto
