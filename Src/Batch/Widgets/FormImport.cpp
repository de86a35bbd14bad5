/*
 * Lets the user choose which part of a picture to import, how to fit it and which colour becomes
 * transparent. SetBitmap comes before the first show, FormCreate prepares the state and the mouse
 * handlers, FormActivate loads the picture and the stored options once, and Choice gives the
 * result. The selection, FRect, is kept in picture pixels. View converts between these, the zoomed
 * picture and the control, where the mouse positions arrive. Mouse input is shared by four uses:
 * picking a colour, panning, moving the selection and dragging a handle. ColPicker takes
 * precedence over the other three.
 */
#include "Batch/Widgets/FormImport.h"

#include "Batch/Widgets/IconWizard.h"
#include "Batch/Widgets/ImportRect.h"
#include "Formats/IOManager.h"
#include "Model/GDIUtils.h"
#include "Platform/GPGraphics.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Services/Widgets/ThemeManager.h"
#include "Tools/CursorManager.h"
#include "Workspace/GDIImage.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// A caption of the Info panel's labels, as the language file gives it.
QString InfoCaption(const char* Name, const char* English)
{
    // The caption is looked up under the name with ".Caption" added, so "lblRed" becomes
    // "lblRed.Caption".
    return Lang.Read(QStringLiteral("frmInfo"), QString::fromLatin1(Name) + QStringLiteral(".Caption"),
                     QString::fromLatin1(English));
}

// Turns the cursor kind chosen by ImportCursorFor into a real cursor. Hand, move and default come
// from the cursor table, the four sizing arrows from Qt.
QCursor CursorOf(TImportCursor Cursor)
{
    // Without a cursor manager each table cursor becomes the plain arrow.
    auto table = [](int Number) { return CursorMngr ? CursorMngr->GetCursor(Number) : QCursor(Qt::ArrowCursor); };
    switch (Cursor) {
    case TImportCursor::icHand:
        return table(2);
    case TImportCursor::icMove:
        return table(11);
    case TImportCursor::icSizeNWSE:
        return QCursor(Qt::SizeFDiagCursor);
    case TImportCursor::icSizeNS:
        return QCursor(Qt::SizeVerCursor);
    case TImportCursor::icSizeNESW:
        return QCursor(Qt::SizeBDiagCursor);
    case TImportCursor::icSizeWE:
        return QCursor(Qt::SizeHorCursor);
    case TImportCursor::icDefault:
        break;
    }
    return table(TCusrsorMngr::crDefault);
}

// The hint also serves as the button text. ApplyTheme later hides the text behind an icon.
QToolButton* SpeedButton(QWidget* Parent, const char* Name, const char* Hint)
{
    auto* button = new QToolButton(Parent);
    button->setObjectName(QString::fromLatin1(Name));
    button->setText(QString::fromLatin1(Hint));
    button->setToolTip(QString::fromLatin1(Hint));
    button->setAutoRaise(true);
    return button;
}

// Radio buttons with the same parent exclude each other, so Parent decides which choices belong
// together.
QRadioButton* Radio(QWidget* Parent, const char* Name, const char* Caption)
{
    auto* button = new QRadioButton(QString::fromLatin1(Caption), Parent);
    button->setObjectName(QString::fromLatin1(Name));
    return button;
}

} // namespace

// A stored value outside 0 to 9 falls back to 9, the last size in the list: both -1 and 12 give 9.
int TfrmImportSetting::SelSizeIndex() const
{
    const int value = SelSize;
    return value >= 0 && value <= 9 ? value : 9;
}

// 0 means as is, 1 the left bottom pixel and 2 the custom colour. Anything else counts as 0.
// FormDestroy writes the same numbers.
int TfrmImportSetting::TranspIndex() const
{
    const int value = Transp;
    return value >= 0 && value <= 2 ? value : 0;
}

// Builds and connects the controls only. Zoom, Setting and the mouse handlers do not exist until
// FormCreate has run.
TfrmImport::TfrmImport() : TfrmDialog(QStringLiteral("frmImport"))
{
    setWindowTitle(QStringLiteral("Import"));
    setSizeGripEnabled(true);
    setMinimumSize(500, 342);
    resize(640, 460);
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* tools = new QHBoxLayout;
    btnZoomOut = SpeedButton(this, "btnZoomOut", "Zoom Out");
    btnZoomIn = SpeedButton(this, "btnZoomIn", "Zoom In");
    btnFit = SpeedButton(this, "btnFit", "Fit To Window");
    btnOriginal = SpeedButton(this, "btnOriginal", "Actual Pixels");
    lblSize = new QLabel(this);
    lblSize->setObjectName(QStringLiteral("lblSize"));
    for (QToolButton* button : {btnZoomOut, btnZoomIn, btnFit, btnOriginal})
        tools->addWidget(button);
    tools->addStretch();
    left->addLayout(tools);
    imgView = new TGDIAdvancedImage(this);
    imgView->setObjectName(QStringLiteral("imgView"));
    left->addWidget(imgView, 1);
    // The status line has the view's whole width, so the longest rectangle text fits.
    left->addWidget(lblSize);
    layout->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    grpSelection = new QGroupBox(QStringLiteral(" Selection Size "), this);
    grpSelection->setObjectName(QStringLiteral("grpSelection"));
    auto* selection = new QGridLayout(grpSelection);
    rbFixed = Radio(grpSelection, "rbFixed", "Fixed");
    rbCustom = Radio(grpSelection, "rbCustom", "Custom");
    // The defaults are checked before the signals are connected, so they start no handler.
    rbCustom->setChecked(true);
    cmbSize = new QComboBox(grpSelection);
    cmbSize->setObjectName(QStringLiteral("cmbSize"));
    // The sixth size is 92: the stored index means that entry.
    for (const char* size : {"16 x 16", "24 x 24", "32 x 32", "48 x 48", "64 x 64", "92 x 92", "128 x 128", "256 x 256",
                             "512 x 512", "1024 x 1024"})
        cmbSize->addItem(QString::fromLatin1(size));
    cmbSize->setCurrentIndex(9);
    cmbSize->setEnabled(false);
    selection->addWidget(rbFixed, 0, 0);
    selection->addWidget(cmbSize, 0, 1);
    selection->addWidget(rbCustom, 1, 0);
    right->addWidget(grpSelection);

    grpAction = new QGroupBox(QStringLiteral(" Action "), this);
    grpAction->setObjectName(QStringLiteral("grpAction"));
    auto* action = new QVBoxLayout(grpAction);
    rbResize = Radio(grpAction, "rbResize", "Resize the image");
    rbResize->setChecked(true);
    rbCrop = Radio(grpAction, "rbCrop", "Crop the image");
    action->addWidget(rbResize);
    action->addWidget(rbCrop);
    right->addWidget(grpAction);

    grpTransparency = new QGroupBox(QStringLiteral(" Transparency "), this);
    grpTransparency->setObjectName(QStringLiteral("grpTransparency"));
    auto* transparency = new QGridLayout(grpTransparency);
    rbOriginal = Radio(grpTransparency, "rbOriginal", "As is");
    rbOriginal->setChecked(true);
    rbLeftBottom = Radio(grpTransparency, "rbLeftBottom", "Left bottom pixel");
    rbCustomColor = Radio(grpTransparency, "rbCustomColor", "Custom Color");
    pnlColor = new TClickPanel(grpTransparency);
    pnlColor->setObjectName(QStringLiteral("pnlColor"));
    pnlColor->setFixedSize(40, 20);
    pnlColor->setFrameShape(QFrame::Box);
    pnlColor->SetColor(Qt::white);
    btnColorPicker = SpeedButton(grpTransparency, "btnColorPicker", "Color Picker");
    btnColorPicker->setText(QStringLiteral("Pick"));
    transparency->addWidget(rbOriginal, 0, 0, 1, 3);
    transparency->addWidget(rbLeftBottom, 1, 0, 1, 3);
    transparency->addWidget(rbCustomColor, 2, 0);
    transparency->addWidget(pnlColor, 2, 1);
    transparency->addWidget(btnColorPicker, 2, 2);
    right->addWidget(grpTransparency);
    right->addStretch();
    auto* buttons = CreateButtons(QStringLiteral("OK"), QStringLiteral("Cancel"));
    right->addLayout(buttons);
    layout->addLayout(right);

    for (QObject* part : std::initializer_list<QObject*>{
             btnZoomOut, btnZoomIn, btnFit, btnOriginal, lblSize, grpSelection, rbFixed, rbCustom, cmbSize, grpAction,
             rbResize, rbCrop, grpTransparency, rbOriginal, rbLeftBottom, rbCustomColor, btnColorPicker})
        Components().Add(part);

    // toggled fires for the button going off as well as for the one going on. The test lets only
    // the new choice run its handler.
    auto onChecked = [this](QRadioButton* Button, void (TfrmImport::*Handler)()) {
        connect(Button, &QRadioButton::toggled, this, [this, Handler](bool On) {
            if (On)
                (this->*Handler)();
        });
    };
    onChecked(rbFixed, &TfrmImport::rbFixedClick);
    onChecked(rbCustom, &TfrmImport::rbCustomClick);
    onChecked(rbResize, &TfrmImport::rbResizeClick);
    onChecked(rbCrop, &TfrmImport::rbCropClick);
    onChecked(rbOriginal, &TfrmImport::rbOriginalClick);
    // Shares the handler with "As is", because neither choice needs the colour tools.
    onChecked(rbLeftBottom, &TfrmImport::rbOriginalClick);
    onChecked(rbCustomColor, &TfrmImport::rbCustomColorClick);
    // activated reports only choices made by the user. Setting the index from code, as
    // FormActivate does, leaves the selection alone.
    connect(cmbSize, &QComboBox::activated, this, [this] { cmbSizeChange(); });
    connect(btnColorPicker, &QToolButton::clicked, this, [this] { btnColorPickerClick(); });
    connect(pnlColor, &TClickPanel::clicked, this, [this] { pnlColorClick(); });
    connect(btnZoomIn, &QToolButton::clicked, this, [this] { btnZoomInClick(); });
    connect(btnZoomOut, &QToolButton::clicked, this, [this] { btnZoomOutClick(); });
    connect(btnFit, &QToolButton::clicked, this, [this] { btnFitClick(); });
    connect(btnOriginal, &QToolButton::clicked, this, [this] { btnOriginalClick(); });
}

TfrmImport::~TfrmImport()
{
    FormDestroy();
}

// Puts the state into a known start and links the image's events to this dialog. FormDestroy
// undoes the links.
void TfrmImport::FormCreate()
{
    TfrmDialog::FormCreate();
    Activated = false;
    Zoom = std::make_unique<TSimpleZoom>(*imgView);
    SetColorTools(false);
    ColPicker = Pan = DragMode = false;
    FAction = 0;
    ResizableSelection = true;
    TGDIZoomImage* image = imgView->Image();
    image->OnMouseDown = [this](QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
        ImageMouseDown(Button, Shift, X, Y);
    };
    image->OnMouseMove = [this](QObject*, Qt::MouseButtons, Qt::KeyboardModifiers Shift, int X, int Y) {
        ImageMouseMove(Shift, X, Y);
    };
    image->OnMouseUp = [this](QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
        ImageMouseUp(Button, Shift, X, Y);
    };
    image->OnMouseEnter = [this](QObject*) { ImageMouseEnter(); };
    image->OnMouseLeave = [this](QObject*) { ImageMouseLeave(); };
    image->OnPaintAdditional = [this](QObject*, TGPGraphics& Canvas) { PaintAdditional(Canvas); };
    // Without tracking, moves would arrive only while a button is held. The picker's live colour
    // and the cursor choice need them at all times.
    image->setMouseTracking(true);
    DraggedPoint = -1;
    // Both widgets report the pointer entering through eventFilter, which refreshes a tooltip or
    // the status line.
    pnlColor->installEventFilter(this);
    btnColorPicker->installEventFilter(this);
    Setting = std::make_unique<TfrmImportSetting>();
    ApplyTheme();
    // The cursor is chosen again at regular intervals, because pressing Ctrl changes it without
    // any mouse move.
    Timer1.SetInterval(100);
    Timer1.SetOnTimer([this] { Timer1Timer(); });
    Timer1.SetEnabled(true);
}

// May run more than once: Setting is gone after the first full pass, and the rest is then skipped.
void TfrmImport::FormDestroy()
{
    // The timer and the handlers hold a pointer to this dialog, so they are cut off before
    // anything is torn down.
    Timer1.SetEnabled(false);
    if (imgView) {
        TGDIZoomImage* image = imgView->Image();
        image->OnMouseDown = nullptr;
        image->OnMouseMove = nullptr;
        image->OnMouseUp = nullptr;
        image->OnMouseEnter = nullptr;
        image->OnMouseLeave = nullptr;
        image->OnPaintAdditional = nullptr;
    }
    if (!Setting)
        return;
    FreeSizeSetting();
    Zoom.reset();
    Setting->SelSize = cmbSize->currentIndex();
    Setting->FixedSel = rbFixed->isChecked();
    Setting->Resize = rbResize->isChecked();
    // The numbers must match TranspIndex and the button array in FormActivate.
    Setting->Transp = rbLeftBottom->isChecked() ? 1 : rbCustomColor->isChecked() ? 2 : 0;
    Setting->TranspCol = PanelColor();
    Setting.reset();
}

// Keeps the pointer without copying, so the caller's bitmap must stay alive while the dialog uses
// it. The selection starts as the whole picture: 300 x 200 gives {0, 0, 300, 200}. A null or empty
// bitmap gives a 1 x 1 selection, and the handlers then do nothing with the picture.
void TfrmImport::SetBitmap(const TGPBitmap* Value)
{
    FBitmap = Value && !Value->IsNull() ? Value : nullptr;
    FRect = FBitmap ? TGPRect{0, 0, FBitmap->GetWidth(), FBitmap->GetHeight()} : TGPRect{0, 0, 1, 1};
}

bool TfrmImport::GetHasTransparentColor() const
{
    return !rbOriginal->isChecked();
}

// Has a meaning only when GetHasTransparentColor is true, which Choice checks first. Otherwise the
// result is opaque black.
uint32_t TfrmImport::GetTransparentColor() const
{
    // Rows count from the top, so in a picture 200 high this reads row 199. The pixel keeps its
    // own alpha, whereas a panel colour is made opaque.
    if (rbLeftBottom->isChecked() && FBitmap)
        return FBitmap->GetPixel(0, FBitmap->GetHeight() - 1);
    if (rbCustomColor->isChecked())
        return PanelColor();
    return 0xFF000000u;
}

// Collects the result from the present state of the controls. TransparentColor stays unset for "As
// is", which is how the receiver can tell that no colour was chosen.
TImportChoice TfrmImport::Choice() const
{
    TImportChoice choice;
    choice.Crop = FRect;
    if (GetHasTransparentColor())
        choice.TransparentColor = GetTransparentColor();
    choice.Action = FAction == 1 ? TResizeAction::raCrop : TResizeAction::raResize;
    return choice;
}

// Takes a snapshot of zoom and scroll position. Make a new one for each event, as both can change
// in between.
TImportView TfrmImport::View() const
{
    TImportView view;
    if (FBitmap) {
        view.PictureWidth = FBitmap->GetWidth();
        view.PictureHeight = FBitmap->GetHeight();
    }
    const TGDIZoomImage* image = imgView->Image();
    // At least 1, so that scaling by these sizes never has a zero to divide by.
    view.ZoomedWidth = std::max(1, image->GetZoomedWidth());
    view.ZoomedHeight = std::max(1, image->GetZoomedHeight());
    view.ScrollX = image->GetImageOffsetX();
    view.ScrollY = image->GetImageOffsetY();
    return view;
}

uint32_t TfrmImport::PanelColor() const
{
    // The panel has no transparency, so its colour is made opaque: 0x123456 becomes 0xFF123456.
    return 0xFF000000u | (pnlColor->Color().rgb() & 0xFFFFFFu);
}

// Drops the alpha. A half-transparent pixel 0x80FF0000 therefore comes back from PanelColor as
// 0xFFFF0000.
void TfrmImport::SetPanelColor(uint32_t ARGB)
{
    pnlColor->SetColor(QColor::fromRgb(ARGB & 0xFFFFFFu));
}

// Takes a position in the control and gives nothing when it lies outside the picture, so callers
// keep their former colour there.
std::optional<uint32_t> TfrmImport::PixelAt(int X, int Y) const
{
    if (!FBitmap)
        return std::nullopt;
    const TImportView view = View();
    const TPoint zoomed = view.ControlToZoomed({X, Y});
    // Points left of or above the picture are turned away here, which is why the test after the
    // conversion needs only the upper limits.
    if (zoomed.X < 0 || zoomed.Y < 0 || zoomed.X >= view.ZoomedWidth || zoomed.Y >= view.ZoomedHeight)
        return std::nullopt;
    const TPoint p = view.ZoomedToPicture(zoomed);
    if (p.X >= FBitmap->GetWidth() || p.Y >= FBitmap->GetHeight())
        return std::nullopt;
    return FBitmap->GetPixel(p.X, p.Y);
}

void TfrmImport::Redraw()
{
    imgView->Image()->Repaint();
}

// Handle positions are in control pixels and go stale with each zoom, scroll or change of FRect.
// Painting and a mouse press therefore both renew them first.
void TfrmImport::RefreshPointsPos()
{
    const TImportView view = View();
    const TPoint topLeft = view.PictureToControl({FRect.X, FRect.Y});
    // The edge just past the last pixel is used, so the frame encloses the last column and row.
    const TPoint bottomRight = view.PictureToControl({FRect.X + FRect.Width, FRect.Y + FRect.Height});
    const std::array<TPoint, 8> points = ImportHandlePoints(topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y);
    for (size_t i = 0; i < points.size(); ++i)
        Points[i].pt = points[i];
}

// Decides what the drag will do and records where it began in all three coordinate systems. Ctrl
// pans, otherwise a handle is tried, and last the inside of the selection.
void TfrmImport::ImageMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (!FBitmap || Button != Qt::LeftButton)
        return;
    const TImportView view = View();
    IsDown = true;
    Start = Prev = Stop = {X, Y};
    AbsStart = AbsPrev = AbsStop = view.ControlToZoomed(Start);
    ImgStart = ImgPrev = ImgStop = view.ZoomedToPicture(AbsStart);
    DraggedPoint = -1;
    Pan = DragMode = false;
    // A press while picking only picks, on its release.
    if (ColPicker)
        return;
    if (Shift & Qt::ControlModifier) {
        Pan = true;
        // Panning is worked out from the scroll positions at the press, so they are kept here.
        HorizPos = imgView->HorizScroll()->value();
        VertPos = imgView->VertScroll()->value();
        return;
    }
    if (ResizableSelection) {
        RefreshPointsPos();
        DraggedPoint = ImportHandleAt(Points, Start);
        // Resizing starts from the rectangle at the press, not from the one changed by the last
        // move.
        if (DraggedPoint >= 0)
            OldRect = FRect;
    }
    // A handle wins over the inside, because the two overlap near the edges.
    if (DraggedPoint < 0 && InImportRect(FRect, ImgStart)) {
        DragMode = true;
        RecHPos = FRect.X;
        RecVPos = FRect.Y;
    }
}

void TfrmImport::ImageMouseMove(Qt::KeyboardModifiers Shift, int X, int Y)
{
    (void)Shift;
    if (!FBitmap)
        return;
    const TImportView view = View();
    Prev = Stop;
    AbsPrev = AbsStop;
    ImgPrev = ImgStop;
    Stop = {X, Y};
    AbsStop = view.ControlToZoomed(Stop);
    ImgStop = view.ZoomedToPicture(AbsStop);
    // The colour under the pointer is previewed even without a button held. ImageMouseLeave takes
    // the preview back.
    if (ColPicker) {
        if (const std::optional<uint32_t> color = PixelAt(X, Y)) {
            ShowColor(*color);
            SetPanelColor(*color);
        }
    }
    if (!IsDown)
        return;
    // The whole way since the press, in picture pixels, so rounding does not add up over many
    // small moves. At four times zoom, 20 pixels on screen make 5 in the picture.
    const TPoint delta{ImgStop.X - ImgStart.X, ImgStop.Y - ImgStart.Y};
    if (Pan) {
        // Repainting is held back until both scroll bars have moved, so no state in between is
        // drawn.
        imgView->Image()->SetAllowRepaint(false);
        // The picture follows the pointer. With a bar at 100 and the pointer going from 50 to 80,
        // the bar moves to 70.
        imgView->HorizScroll()->setValue(HorizPos + Start.X - X);
        imgView->VertScroll()->setValue(VertPos + Start.Y - Y);
        imgView->Image()->SetAllowRepaint(true);
    } else if (DragMode) {
        // The position comes from the press, while FRect supplies the size, which a move leaves
        // unchanged.
        FRect = MoveImportRect({RecHPos, RecVPos}, FRect, delta, FBitmap->GetWidth(), FBitmap->GetHeight());
        RectToStatus();
        Redraw();
    } else if (DraggedPoint >= 0) {
        FRect = DragImportHandle(DraggedPoint, OldRect, delta, FBitmap->GetWidth(), FBitmap->GetHeight());
        RectToStatus();
        Redraw();
    }
}

void TfrmImport::ImageMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    (void)Button;
    (void)Shift;
    // Saved before the flags are cleared. A release without a press on the image picks nothing,
    // but still ends the picking.
    const bool wasDown = IsDown;
    IsDown = Pan = DragMode = false;
    DraggedPoint = -1;
    if (!ColPicker)
        return;
    if (wasDown) {
        if (const std::optional<uint32_t> color = PixelAt(X, Y))
            SetPanelColor(*color);
        // The picked colour stays when the pointer leaves.
        OldCol = PanelColor();
    }
    LeavePicker();
}

void TfrmImport::ImageMouseEnter()
{
    // Remembers the colour to go back to if the pointer leaves without picking.
    if (ColPicker)
        OldCol = PanelColor();
}

// Takes back the preview, since the moves over the image have already overwritten the panel
// colour.
void TfrmImport::ImageMouseLeave()
{
    if (ColPicker) {
        SetPanelColor(OldCol);
        ShowColor(OldCol);
    }
}

void TfrmImport::PaintAdditional(TGPGraphics& Canvas)
{
    // The frame is hidden during picking, so it does not cover the pixels to choose from.
    if (ColPicker || !FBitmap)
        return;
    RefreshPointsPos();
    TGPBitmap& target = Canvas.Target();
    // Points 0 and 5 are used as opposite corners, so this depends on the order ImportHandlePoints
    // returns. Inverting the pixels below keeps the frame visible on light and dark pictures.
    GDI::XorRect(target, Points[0].pt.X, Points[0].pt.Y, Points[5].pt.X, Points[5].pt.Y);
    if (!ResizableSelection)
        return;
    // Each handle spans from 4 before its point to 5 after it: a point at 100 gives 96 to 105.
    for (const TDragPoint& point : Points)
        GDI::XorFillRect(target, point.pt.X - 4, point.pt.Y - 4, point.pt.X + 5, point.pt.Y + 5);
}

// Works from the last known mouse position, so it needs no event of its own. During picking it
// stands back, as the picker has its own cursor.
void TfrmImport::Timer1Timer()
{
    if (ColPicker || !FBitmap)
        return;
    const int handle = ResizableSelection ? ImportHandleAt(Points, Stop) : -1;
    const TImportCursor cursor =
        ImportCursorFor(TIOManager::IsCtrlDown(), ResizableSelection, handle, InImportRect(FRect, ImgStop));
    imgView->Image()->setCursor(CursorOf(cursor));
}

// Ends picking and brings back the selection, the status text and the cursor. Does nothing when no
// picking is going on, so handlers can call it freely.
void TfrmImport::LeavePicker()
{
    if (!ColPicker)
        return;
    // Must be cleared first, because both the cursor choice and the painting of the frame stop
    // while it is set.
    ColPicker = false;
    RectToStatus();
    Timer1Timer();
    Redraw();
}

void TfrmImport::SetColorTools(bool Enabled)
{
    pnlColor->setEnabled(Enabled);
    btnColorPicker->setEnabled(Enabled);
}

// A fixed selection can be moved but not resized. The last call gives it the size shown in the
// list at once.
void TfrmImport::rbFixedClick()
{
    cmbSize->setEnabled(true);
    ResizableSelection = false;
    LeavePicker();
    cmbSizeChange();
}

// The present rectangle stays and only becomes resizable, so its handles have to be drawn.
void TfrmImport::rbCustomClick()
{
    ResizableSelection = true;
    cmbSize->setEnabled(false);
    LeavePicker();
    Redraw();
}

void TfrmImport::cmbSizeChange()
{
    LeavePicker();
    if (!FBitmap)
        return;
    // The size is taken from the entry's text, not from its index. If no rectangle comes back, the
    // present one stays.
    if (const std::optional<TGPRect> rect =
            FixedImportRect(cmbSize->currentText(), FBitmap->GetWidth(), FBitmap->GetHeight()))
        FRect = *rect;
    RectToStatus();
    Redraw();
}

void TfrmImport::rbResizeClick()
{
    // Choice reads 1 as crop and anything else as resize.
    FAction = 0;
    LeavePicker();
}

void TfrmImport::rbCropClick()
{
    FAction = 1;
    LeavePicker();
}

void TfrmImport::rbOriginalClick()
{
    // The picker sets the custom colour, which is no longer in use, so picking ends before its
    // tools are disabled.
    LeavePicker();
    SetColorTools(false);
}

void TfrmImport::rbCustomColorClick()
{
    SetColorTools(true);
}

void TfrmImport::btnColorPickerClick()
{
    ColPicker = true;
    // Saved here as well as on entering, so there is a colour to return to from the start.
    OldCol = PanelColor();
    // Set directly, because the timer does not touch the cursor during picking.
    imgView->Image()->setCursor(CursorMngr ? CursorMngr->GetCursor(5) : QCursor(Qt::CrossCursor));
    Redraw();
}

void TfrmImport::pnlColorClick()
{
    IDialogService* service = DialogService();
    if (!service)
        return;
    TColorRequest request;
    request.Initial = pnlColor->Color();
    request.Mode = TColorDialogMode::cmFull;
    // A cancelled dialog or an invalid colour leaves the panel as it was.
    if (const std::optional<QColor> color = service->AskColor(request); color && color->isValid())
        SetPanelColor(color->rgb());
}

void TfrmImport::pnlColorMouseEnter()
{
    // The text is made when the pointer enters, so it shows the colour of that moment.
    pnlColor->setToolTip(ImportColorText(PanelColor(), InfoCaption("lblRed", "R : "), InfoCaption("lblGreen", "G : "),
                                         InfoCaption("lblBlue", "B : ")));
}

void TfrmImport::btnColorPickerMouseEnter()
{
    if (ColPicker)
        ShowColor(PanelColor());
}

bool TfrmImport::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::Enter) {
        if (Watched == pnlColor)
            pnlColorMouseEnter();
        else if (Watched == btnColorPicker)
            btnColorPickerMouseEnter();
    }
    // The event is passed on in any case, so the widgets still get their normal hover behaviour.
    return TfrmDialog::eventFilter(Watched, Event);
}

void TfrmImport::btnZoomInClick()
{
    // Zoom exists only between FormCreate and FormDestroy, so the zoom buttons must not be used
    // outside that time.
    Zoom->ZoomIn();
}

void TfrmImport::btnZoomOutClick()
{
    Zoom->ZoomOut();
}

void TfrmImport::btnFitClick()
{
    Zoom->ZoomFit();
}

void TfrmImport::btnOriginalClick()
{
    Zoom->ZoomOrig();
}

// The status label has two uses: the selection's size here, and the colour from ShowColor during
// picking. LeavePicker switches back to this one.
void TfrmImport::RectToStatus()
{
    lblSize->setText(ImportRectText(FRect, InfoCaption("lblWidth", "W : "), InfoCaption("lblHeight", "H : ")));
}

void TfrmImport::ShowColor(uint32_t Color)
{
    lblSize->setText(ImportColorText(Color, InfoCaption("lblRed", "R : "), InfoCaption("lblGreen", "G : "),
                                     InfoCaption("lblBlue", "B : ")));
}

void TfrmImport::ApplyTheme()
{
    // Without a theme the built-in pictures stand in, so the buttons stay small and the
    // status text keeps its room.
    const bool themed = ThemeMngr && ThemeMngr->Loaded();
    const auto list = [themed](TThemeList Which) {
        return themed ? ThemeMngr->List(Which) : TThemeManager::BuiltInList(Which);
    };
    // The numbers are positions in the theme's image lists, so the theme and the built-in lists
    // must keep the same order.
    btnColorPicker->setIcon(list(TThemeList::tlTools).Icon(23));
    const TPngImageList formImages = list(TThemeList::tlFormImages);
    const std::pair<QToolButton*, int> zoom[] = {{btnZoomIn, 8}, {btnZoomOut, 9}, {btnFit, 10}, {btnOriginal, 11}};
    for (const auto& [button, index] : zoom)
        button->setIcon(formImages.Icon(index));
    for (QToolButton* button : {btnZoomIn, btnZoomOut, btnFit, btnOriginal, btnColorPicker})
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void TfrmImport::showEvent(QShowEvent* event)
{
    TfrmDialog::showEvent(event);
    if (!Activated) {
        // Gives the child widgets their final places now, since FormActivate fits the picture to
        // the view's size.
        if (layout())
            layout()->activate();
        FormActivate();
    }
}

void TfrmImport::FormActivate()
{
    if (Activated)
        return;
    // Runs for the first show only, so showing the dialog again keeps the user's zoom, selection
    // and choices.
    Activated = true;
    if (FBitmap) {
        // The view gets its own copy of the picture, and FBitmap stays the source for pixel reads
        // and sizes.
        imgView->ResizeCanvas(FBitmap->GetWidth(), FBitmap->GetHeight());
        if (TGPBitmap* canvas = imgView->Image()->GetBitmap())
            TGDIBitmap::Copy(*FBitmap, *canvas, 0, 0, FBitmap->GetWidth(), FBitmap->GetHeight());
    }
    RectToStatus();
    // The view's parts take their places before the fit measures them.
    imgView->RefreshSize();
    btnFitClick();
    // The index has to be set before the button. Checking rbFixed runs its handler, which reads
    // the size from the list. For a custom selection nothing fires, as rbCustom is checked
    // already.
    cmbSize->setCurrentIndex(Setting->SelSizeIndex());
    (Setting->FixedSel ? rbFixed : rbCustom)->setChecked(true);
    (Setting->Resize ? rbResize : rbCrop)->setChecked(true);
    // Ordered like the stored number: 0 as is, 1 left bottom pixel, 2 custom colour.
    QRadioButton* transparency[] = {rbOriginal, rbLeftBottom, rbCustomColor};
    transparency[Setting->TranspIndex()]->setChecked(true);
    // The stored colour is shown even when another choice is active, so it is ready if the user
    // turns to the custom colour.
    SetPanelColor(Setting->TranspCol);
    Redraw();
}

} // namespace velto
