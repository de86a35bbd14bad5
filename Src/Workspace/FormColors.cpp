/*
 * Keeps the swatches and sliders in step with the colour manager in both directions. A slider move
 * passes through RGBSlidersChange to the manager, and the manager's notices come back through
 * UpdateObserver to UpdateSlider. AllowUpdateSlider and AllowUpdateMngr each block one of these
 * directions while the other runs, so a change doesn't echo. FormCreate loads the colours and
 * attaches the panel to its subjects, and FormDestroy undoes this, at the latest from the
 * destructor. The global managers and the palette panel may be absent, so they are checked before
 * use.
 */
#include "Workspace/FormColors.h"

#include "Model/GDIColors.h"
#include "Model/VTImage.h"
#include "Model/VTMultiImage.h"
#include "Platform/GPBrush.h"
#include "Services/Core/DialogService.h"
#include "Services/Widgets/ThemeManager.h"
#include "Workspace/ColorManager.h"
#include "Workspace/ColorSliders.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/FormPalette.h"
#include "Workspace/GDIColor.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/WindowManager.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include <algorithm>

namespace velto {

namespace {

// Where the parts sit: the swatches at the left, the slider sets beside them with the
// alpha row under them, the three buttons under the swatches.
constexpr int SlidersLeft = 58;
constexpr int SlidersTop = 3;
constexpr int AlphaTop = 60;
// The 10 is the width of the label in front of the slider, which therefore starts at 68, just
// where the label ends.
constexpr int AlphaLeft = SlidersLeft + 10;
constexpr int AlphaRightMargin = 16;
constexpr int ButtonTop = 60;
constexpr int ButtonSize = 15;
constexpr int RightMargin = 4;
// The buttons' pictures in the small tool-bar images.
constexpr int ImageTransparent = 18;
constexpr int ImageSwitch = 19;
constexpr int ImageDefault = 20;

// Takes the top byte of an ARGB value: 0x80FF0000 gives 128.
int Alpha(uint32_t Color)
{
    return int(Color >> 24);
}

} // namespace

TfrmColors* frmColors = nullptr;

// Only builds the widgets and their connections; colours, settings and observers wait for
// FormCreate. The widgets and actions have the panel as parent, so Qt deletes them.
TfrmColors::TfrmColors(QWidget* parent) : TfrmBaseDockable(QStringLiteral("frmColors"), parent)
{
    setWindowTitle(QStringLiteral("Colors"));
    resize(217, 79);
    setMinimumWidth(100);
    colFG = new TGDIColor(this);
    colFG->setObjectName(QStringLiteral("colFG"));
    colFG->setToolTip(QStringLiteral("Foreground Color"));
    colBG = new TGDIColor(this);
    colBG->setObjectName(QStringLiteral("colBG"));
    colBG->setToolTip(QStringLiteral("Background Color"));
    colBG->setGeometry(20, 21, 30, 30);
    colFG->setGeometry(5, 5, 30, 30);
    // The swatches overlap from 20, 21 to 35, 35. The background one was created later and would
    // lie on top without this.
    colFG->raise();
    GraySliders = new TGrayColorSliders(this);
    GraySliders->setObjectName(QStringLiteral("GraySliders"));
    RGBSliders = new TRGBColorSliders(this);
    RGBSliders->setObjectName(QStringLiteral("RGBSliders"));
    HSBSliders = new THSBColorSliders(this);
    HSBSliders->setObjectName(QStringLiteral("HSBSliders"));
    for (TColorSliders* set : std::initializer_list<TColorSliders*>{GraySliders, RGBSliders, HSBSliders}) {
        set->move(SlidersLeft, SlidersTop);
        // The three sets and the alpha slider share one handler, which finds the set in use
        // through GetSlider.
        set->SetChange([this](QObject*) { RGBSlidersChange(); });
        set->hide();
    }
    lblAlpha = new QLabel(QStringLiteral("A"), this);
    lblAlpha->setObjectName(QStringLiteral("lblAlpha"));
    lblAlpha->setGeometry(SlidersLeft, AlphaTop, 10, 17);
    AlphaSlider = new TGDITrackBarEdit(this);
    AlphaSlider->setObjectName(QStringLiteral("AlphaSlider"));
    AlphaSlider->SetMin(0);
    AlphaSlider->SetMax(255);
    AlphaSlider->SetEditWidth(22);
    AlphaSlider->SetContinousUpdate(true);
    AlphaSlider->setGeometry(AlphaLeft, AlphaTop, 133, 17);
    AlphaSlider->OnChange = [this](QObject*) { RGBSlidersChange(); };
    AlphaSlider->SetOnDraw(
        [this](QObject*, TGPGraphics& Canvas, int Width, int Height) { AlphaSliderDraw(Canvas, Width, Height); });

    actGraySlider = AddAction("actGraySlider", QStringLiteral("Grayscale Slider"));
    actRGBSliders = AddAction("actRGBSliders", QStringLiteral("RGB Sliders"));
    actHSBSliders = AddAction("actHSBSliders", QStringLiteral("HSB Sliders"));
    actCopyHtml = AddAction("actCopyHtml", QStringLiteral("Copy Color as HTML"));
    actDefaultColors = AddAction("actDefaultColors", QStringLiteral("Default Foreground and Background Colors"));
    actSwitchColors = AddAction("actSwitchColors", QStringLiteral("Switch Foreground and Background Colors"));
    actFGTransparent = AddAction("actFGTransparent", QStringLiteral("Make Foreground Color Transparent"));
    actBGTransparent = AddAction("actBGTransparent", QStringLiteral("Make Background Color Transparent"));
    actTransparent = AddAction("actTransparent", QStringLiteral("Make Selected Color Transparent"));
    for (QAction* action : {actGraySlider, actRGBSliders, actHSBSliders})
        action->setCheckable(true);
    // Qt toggles a checkable action before triggered fires, so choosing the checked one again
    // would leave it unchecked. SelectSlider sets the check marks anew, which also keeps the three
    // exclusive without an action group.
    connect(actGraySlider, &QAction::triggered, this, [this] { SelectSlider(TSlyderType::stGray); });
    connect(actRGBSliders, &QAction::triggered, this, [this] { SelectSlider(TSlyderType::stRGB); });
    connect(actHSBSliders, &QAction::triggered, this, [this] { SelectSlider(TSlyderType::stHSB); });
    connect(actCopyHtml, &QAction::triggered, this, [] {
        if (ColorMngr)
            ColorMngr->CopyAsHTML();
    });
    connect(actDefaultColors, &QAction::triggered, this, [this] { DefaultColors(); });
    connect(actSwitchColors, &QAction::triggered, this, [this] { SwitchColors(); });
    connect(actFGTransparent, &QAction::triggered, this, [] {
        if (ColorMngr)
            ColorMngr->MakeTransparent(ctFG);
    });
    connect(actBGTransparent, &QAction::triggered, this, [] {
        if (ColorMngr)
            ColorMngr->MakeTransparent(ctBG);
    });
    connect(actTransparent, &QAction::triggered, this, [] {
        if (ColorMngr)
            ColorMngr->MakeTransparent(0);
    });

    // The actions must exist by now, since AddButton reads their text and connects to them. The
    // buttons land at 5, 22 and 39, that is 15 pixels plus a gap of 2 apart.
    btnDefault = AddButton("btnDefault", actDefaultColors);
    btnSwitch = AddButton("btnSwitch", actSwitchColors);
    btnTransparent = AddButton("btnTransparent", actTransparent);
    btnDefault->move(5, ButtonTop);
    btnSwitch->move(5 + ButtonSize + 2, ButtonTop);
    btnTransparent->move(5 + 2 * (ButtonSize + 2), ButtonTop);

    popColor = new QMenu(this);
    popColor->setObjectName(QStringLiteral("popColor"));
    popColor->addAction(actGraySlider);
    popColor->addAction(actHSBSliders);
    popColor->addAction(actRGBSliders);
    popColor->addSeparator();
    popColor->addAction(actCopyHtml);
    Components().Add(popColor);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in panel coordinates, while a popup needs screen coordinates.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) { popColor->popup(mapToGlobal(At)); });

    colFG->OnClick = [this](QObject*) { colFGClick(); };
    colBG->OnClick = [this](QObject*) { colBGClick(); };
    // The filter catches double clicks for the colour dialog; single clicks still arrive through
    // OnClick.
    colFG->installEventFilter(this);
    colBG->installEventFilter(this);
    // These built-in pictures serve until ApplyTheme finds a loaded theme.
    const TPngImageList& images = TThemeManager::BuiltInList(TThemeList::tlSmallToolbar);
    SetImages(images.Icon(ImageSwitch), images.Icon(ImageDefault), images.Icon(ImageTransparent));
}

TfrmColors::~TfrmColors()
{
    // Does nothing if the panel was already taken down or never created. Otherwise it detaches
    // here, so no subject keeps a pointer to a deleted observer.
    FormDestroy();
}

QAction* TfrmColors::AddAction(const char* Name, const QString& Caption)
{
    auto* action = new QAction(Caption, this);
    action->setObjectName(QString::fromLatin1(Name));
    Components().Add(action);
    return action;
}

// A click triggers the action, so the button needs no handler of its own. The tool tip is copied
// once, and the icon comes from SetImages rather than from the action.
QToolButton* TfrmColors::AddButton(const char* Name, QAction* Action)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(Name));
    button->setAutoRaise(true);
    button->setFixedSize(ButtonSize, ButtonSize);
    button->setIconSize(QSize(ButtonSize - 2, ButtonSize - 2));
    button->setToolTip(Action->text());
    connect(button, &QToolButton::clicked, Action, &QAction::trigger);
    return button;
}

void TfrmColors::SetImages(const QIcon& Switch, const QIcon& Default, const QIcon& Transparent)
{
    btnSwitch->setIcon(Switch);
    btnDefault->setIcon(Default);
    btnTransparent->setIcon(Transparent);
}

// Attaching and detaching both walk this list, which keeps the two matched as long as the managers
// stay the same in between. The pointers are borrowed.
std::vector<TSubject*> TfrmColors::Subjects() const
{
    std::vector<TSubject*> subjects;
    if (ColorMngr)
        subjects.push_back(ColorMngr);
    if (SubjectMngr) {
        subjects.push_back(SubjectMngr->FWindowSelected.get());
        subjects.push_back(SubjectMngr->FImageSelected.get());
        subjects.push_back(SubjectMngr->FWindowClosed.get());
    }
    return subjects;
}

void TfrmColors::FormCreate()
{
    TfrmBaseDockable::FormCreate();
    // Has to precede SelectSlider, which is given the stored kind and writes it back to the
    // setting.
    FSetting = std::make_unique<TFrmColorSetting>();
    SelectSlider(FSetting->SlyderType);
    if (ColorMngr) {
        colFG->SetColorARGB(ColorMngr->FGColor());
        colBG->SetColorARGB(ColorMngr->BGColor());
        colFG->SetIsSelected(ColorMngr->SelectedColor() == 0);
        colBG->SetIsSelected(ColorMngr->SelectedColor() != 0);
        // The manager counts slider kinds from 1 and the enum from 0, so the value is clamped to 1
        // to 3 and lowered by one: 2 selects RGB, 0 ends as grey and 7 as HSB. Both lambdas hold
        // this, so FormDestroy must clear them.
        ColorMngr->SetSliderSwitch({[this] { return CheckedSlider(); },
                                    [this](int Kind) { SelectSlider(TSlyderType(std::clamp(Kind, 1, 3) - 1)); }});
    }
    UpdateSlider();
    // Attaching comes after the panel is filled, so no notice reaches it half set up.
    for (TSubject* subject : Subjects())
        subject->Attach(this);
    frmColors = this;
}

void TfrmColors::FormDestroy()
{
    // The first test stops a second run, the other a run before FormCreate. Setting() may be used
    // only between FormCreate and this method, because FSetting is released at the end.
    if (FDestroyed || !FSetting)
        return;
    FDestroyed = true;
    // Clears the global only if it still points to this panel, so another instance stays
    // registered.
    if (frmColors == this)
        frmColors = nullptr;
    for (TSubject* subject : Subjects())
        subject->Detach(this);
    if (ColorMngr)
        ColorMngr->SetSliderSwitch({});
    FSetting.reset();
}

void TfrmColors::ApplyTheme()
{
    // Without a loaded theme the buttons keep the icons they have.
    if (ThemeMngr && ThemeMngr->Loaded())
        SetImages(ThemeMngr->SmallToolbar.Icon(ImageSwitch), ThemeMngr->SmallToolbar.Icon(ImageDefault),
                  ThemeMngr->SmallToolbar.Icon(ImageTransparent));
}

// Leaves no set shown and no action checked; SelectSlider calls it first and then turns one set
// back on.
void TfrmColors::HideSliders()
{
    for (QAction* action : {actGraySlider, actRGBSliders, actHSBSliders})
        action->setChecked(false);
    GraySliders->hide();
    RGBSliders->hide();
    HSBSliders->hide();
}

void TfrmColors::SelectSlider(TSlyderType Kind)
{
    HideSliders();
    switch (Kind) {
    case TSlyderType::stGray:
        GraySliders->show();
        actGraySlider->setChecked(true);
        break;
    case TSlyderType::stRGB:
        RGBSliders->show();
        actRGBSliders->setChecked(true);
        break;
    case TSlyderType::stHSB:
        HSBSliders->show();
        actHSBSliders->setChecked(true);
        break;
    }
    // There is no setting before FormCreate or after FormDestroy; the choice then changes the
    // display but isn't stored.
    if (FSetting)
        FSetting->SlyderType = Kind;
    // UpdateSlider writes to the visible set only, so a set just shown may still hold an older
    // colour.
    UpdateSlider();
}

// Numbers the kinds as the manager's slider switch does: 1 grey, 2 RGB, 3 HSB.
int TfrmColors::CheckedSlider() const
{
    if (actGraySlider->isChecked())
        return 1;
    return actRGBSliders->isChecked() ? 2 : 3;
}

void TfrmColors::ShowAlphaSlider(bool Show)
{
    AlphaSlider->setVisible(Show);
    lblAlpha->setVisible(Show);
}

// Asks isHidden and not isVisible, because a child of a panel that isn't on screen yet counts as
// not visible even after show(). The result is then right during FormCreate too.
IRGBColor* TfrmColors::GetSlider() const
{
    if (!RGBSliders->isHidden())
        return RGBSliders;
    if (!HSBSliders->isHidden())
        return HSBSliders;
    return GraySliders;
}

void TfrmColors::UpdateSlider()
{
    if (!AllowUpdateSlider || !ColorMngr)
        return;
    // Moving the sliders can call RGBSlidersChange, which would send the sliders' version of the
    // colour back to the manager.
    AllowUpdateMngr = false;
    IRGBColor* sliders = GetSlider();
    const uint32_t color = ColorMngr->GetColor();
    // Sliders that already give this colour are left alone. For 0x80FF0000 the set is asked for
    // its colour with alpha 128 and the alpha slider must stand at 128; if either differs, both
    // are set.
    if (sliders->GetColorWithAlpha(uint8_t(Alpha(color))) != color || AlphaSlider->GetPosition() != Alpha(color)) {
        sliders->SetcolorARGB(color);
        AlphaSlider->SetPosition(Alpha(color));
        AlphaSlider->ForceRepaint();
    }
    AllowUpdateMngr = true;
}

void TfrmColors::RGBSlidersChange()
{
    IRGBColor* sliders = GetSlider();
    // SetColor can notify this panel, and UpdateSlider would then move the sliders while the user
    // is dragging one.
    AllowUpdateSlider = false;
    if (AllowUpdateMngr && ColorMngr) {
        // A hidden alpha slider counts as fully opaque, whatever its position: at 40 the colour
        // still gets 255.
        const int alpha = AlphaSlider->isHidden() ? 255 : AlphaSlider->GetPosition();
        ColorMngr->SetColor(sliders->GetColorWithAlpha(uint8_t(alpha)));
    }
    if (ColorMngr) {
        // Only the selected swatch can have changed through the sliders. It is filled from the
        // manager, so it shows what the manager holds rather than the raw slider values.
        if (colFG->GetIsSelected())
            colFG->SetColorARGB(ColorMngr->FGColor());
        else
            colBG->SetColorARGB(ColorMngr->BGColor());
    }
    // The alpha slider's background is drawn in the current colour, so it has to be redrawn even
    // when its position stays.
    AlphaSlider->ForceRepaint();
    AllowUpdateSlider = true;
}

// Fades the selected colour from transparent at the left to opaque at the right: 0xFF336699 runs
// from 0x00336699 to 0xFF336699. Without a manager the colour is black.
void TfrmColors::AlphaSliderDraw(TGPGraphics& Canvas, int Width, int Height)
{
    const uint32_t rgb = ColorMngr ? ColorMngr->GetColor() & 0x00FFFFFFu : 0;
    Canvas.FillRectangle(TGPLinearGradientBrush({0, 0}, {float(Width), 0}, rgb, rgb | 0xFF000000u),
                         {0, 0, float(Width), float(Height)});
}

void TfrmColors::UpdateObserver(TSubject* Subject)
{
    // Without the subject manager no notice is handled, those of the colour manager included.
    if (!SubjectMngr)
        return;
    if (ColorMngr && Subject == ColorMngr) {
        UpdateSlider();
        colFG->SetColorARGB(ColorMngr->FGColor());
        colBG->SetColorARGB(ColorMngr->BGColor());
    } else if (Subject == SubjectMngr->FWindowSelected.get() || Subject == SubjectMngr->FImageSelected.get()) {
        // Both notices are answered by looking at the window selected now. Without a window or an
        // image, the alpha slider stays as it was.
        TfrmCanvas* window = WinMngr ? WinMngr->Selected() : nullptr;
        if (window && window->GetImage()) {
            TVTImage* frame = window->SelectedImage();
            // A window whose image has no selected frame gets the alpha slider too.
            ShowAlphaSlider(!frame || !frame->HasPalette());
        }
    } else if (Subject == SubjectMngr->FWindowClosed.get()) {
        // With no window left, no palette frame limits the alpha any more. While others remain,
        // their selection notices decide.
        if (!WinMngr || WinMngr->GetCount() == 0)
            ShowAlphaSlider(true);
    }
}

void TfrmColors::colFGClick()
{
    SwatchClicked(0);
}

void TfrmColors::colBGClick()
{
    SwatchClicked(1);
}

// 0 selects the foreground, any other value the background. The manager is told first, because the
// slider update and the palette below both read its selected colour.
void TfrmColors::SwatchClicked(uint8_t Selected)
{
    if (!ColorMngr)
        return;
    ColorMngr->SetSelectedColor(Selected);
    colFG->SetIsSelected(Selected == 0);
    colBG->SetIsSelected(Selected != 0);
    UpdateSlider();
    if (frmPalette)
        frmPalette->SelectColor(ColorMngr->GetColor());
}

void TfrmColors::ColorDialog()
{
    if (!ColorMngr || !DialogService())
        return;
    TColorRequest request;
    // The dialog starts from an opaque form of the colour, so a fully transparent red opens as
    // plain red.
    request.Initial = QColor::fromRgb(ColorMngr->GetColor() | 0xFF000000u);
    request.Mode = TColorDialogMode::cmFull;
    const std::optional<QColor> answer = DialogService()->AskColor(request);
    // No answer, or an invalid one, leaves the colour unchanged.
    if (answer && answer->isValid())
        ColorMngr->SetColor(TGDIColors::MakeOpaque(answer->rgb()));
}

void TfrmColors::DefaultColors()
{
    if (!ColorMngr)
        return;
    // The defaults replace the drawing colours, not the selected palette entry.
    if (frmPalette)
        frmPalette->SetRewriteSuspended(true);
    // The suspension covers only the reset; the palette must be released again before the early
    // returns below.
    ColorMngr->Reset();
    if (frmPalette)
        frmPalette->SetRewriteSuspended(false);
    TfrmCanvas* window = WinMngr ? WinMngr->Selected() : nullptr;
    if (!window || !window->GetImage() || window->GetQuickMaskMode())
        return;
    TVTImage* frame = window->SelectedImage();
    if (!frame || !frame->HasPalette() || !frame->FPalette || frame->FPalette->Count() == 0)
        return;
    // In a palette frame the foreground has to be one of the palette's colours. A negative index
    // means it isn't there, and entry 0 takes its place; the background is left as reset.
    if (frame->FPalette->GetPaletteIndex(ColorMngr->FGColor()) < 0)
        ColorMngr->SetFGColor(frame->FPalette->GetPalette(0));
}

void TfrmColors::SwitchColors()
{
    if (!ColorMngr)
        return;
    // The palette's selection moves to the colour selected after the exchange first,
    // so the exchange rewrites no entry.
    if (frmPalette)
        frmPalette->SelectColor(ColorMngr->SelectedColor() == 0 ? ColorMngr->BGColor() : ColorMngr->FGColor());
    ColorMngr->Switch();
}

void TfrmColors::resizeEvent(QResizeEvent* event)
{
    TfrmBaseDockable::resizeEvent(event);
    // At the starting width of 217 the sets get 217 - 58 - 4 = 155 pixels and the alpha slider 217
    // - 68 - 16 = 133. At the minimum width of 100 the sums give 38 and 16, so the lower limits of
    // 60 and 40 apply.
    const int setWidth = std::max(width() - SlidersLeft - RightMargin, 60);
    for (TColorSliders* set : std::initializer_list<TColorSliders*>{GraySliders, RGBSliders, HSBSliders})
        set->resize(setWidth, set->height());
    AlphaSlider->resize(std::max(width() - AlphaLeft - AlphaRightMargin, 40), AlphaSlider->height());
}

bool TfrmColors::eventFilter(QObject* watched, QEvent* event)
{
    // Only the left button opens the dialog. Returning true keeps the double click from reaching
    // the swatch, and other events take the usual path.
    if ((watched == colFG || watched == colBG) && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        ColorDialog();
        return true;
    }
    return TfrmBaseDockable::eventFilter(watched, event);
}

} // namespace velto
