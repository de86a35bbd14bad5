/*
 * Shows the file name, folder, file size and frames of the selected canvas window in a modal
 * dialog. The constructor builds only the layout; FormActivate fills it, and runs both when the
 * dialog is shown and whenever it becomes the active window. Each list item stores just a frame
 * index and looks the frame up again through WinMngr when it draws, so the list always depends on
 * the current selection.
 */
#include "MainWindow/FormProperties.h"

#include "Formats/ImageSizeCalculator.h"
#include "MainWindow/FrameList.h"
#include "Model/Convert.h"
#include "Model/VTMultiImage.h"
#include "Platform/GPGraphics.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Services/Widgets/FormSetting.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/WindowManager.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace velto {

// Set by the constructor and cleared on closing or destruction, in both cases only if it still
// points to the form concerned, so that a newer form's pointer survives.
TfrmProperties* frmProperties = nullptr;

namespace {

// Null when there is no window manager, no selected window or no image in it; callers must check
// the result.
const TVTImage* CurrentFrame(int Index)
{
    if (!WinMngr || !WinMngr->Selected() || !WinMngr->Selected()->GetImage())
        return nullptr;
    return WinMngr->Selected()->GetImage()->GetImage(Index);
}

} // namespace

// Draws the frame over the base item's picture. The frame is fetched anew each time and no pointer
// is kept, so a frame deleted in the meantime is not touched. Without a frame or a bitmap, only
// the base drawing remains.
void TGDIListItemImage::BitmapRedraw()
{
    TGDIListItem::BitmapRedraw();
    const TVTImage* frame = CurrentFrame(FIdx);
    if (!frame || FBitmap.IsNull() || frame->FBitmap.IsNull())
        return;
    const TGPBitmap& picture = frame->FBitmap;
    const TGPRectF fitted =
        TConvertCoordinate::GetImgDest({0, 0, float(FBitmap.GetWidth()), float(FBitmap.GetHeight())},
                                       {0, 0, float(picture.GetWidth()), float(picture.GetHeight())});
    // Whole pixels keep a frame shown at its own size exact.
    const TGPRectF dest{std::nearbyint(fitted.X), std::nearbyint(fitted.Y), std::nearbyint(fitted.Width),
                        std::nearbyint(fitted.Height)};
    // Rounding can remove a very thin picture: a fitted height of 0.2 becomes 0, and nothing is
    // drawn.
    if (dest.Width <= 0 || dest.Height <= 0)
        return;
    // Shrinking in either direction uses smooth filtering. At its own size or enlarged, the frame
    // uses nearest neighbour, which keeps its pixels sharp.
    const bool shrunk = picture.GetWidth() > dest.Width || picture.GetHeight() > dest.Height;
    TGPGraphics canvas(FBitmap);
    canvas.SetInterpolationMode(shrunk ? TInterpolationMode::InterpolationModeHighQualityBilinear
                                       : TInterpolationMode::InterpolationModeNearestNeighbor);
    canvas.SetSmoothingMode(TSmoothingMode::SmoothingModeNone);
    // Moves sampling to pixel centres; without it, nearest neighbour enlargement would be off by
    // half a source pixel at the edges.
    canvas.SetPixelOffsetMode(TPixelOffsetMode::PixelOffsetModeHighQuality);
    canvas.DrawImage(picture, dest);
}

void TGDIListItemImage::DrawText(TGPGraphics& Canvas, float X, float Y)
{
    DrawCaptionLines(*this, Canvas, X, Y);
}

TfrmProperties::TfrmProperties(QWidget* parent) : TfrmBase(QStringLiteral("frmProperties"), parent)
{
    frmProperties = this;
    setWindowTitle(QStringLiteral("Properties"));
    setSizeGripEnabled(true);
    setMinimumSize(355, 355);
    resize(420, 420);
    auto* layout = new QVBoxLayout(this);
    grpFile = new QGroupBox(QStringLiteral(" File "), this);
    grpFile->setObjectName(QStringLiteral("grpFile"));
    auto* grid = new QGridLayout(grpFile);
    // Creates a label in the file group with an object name, so that it can be found by that name.
    const auto label = [this](const char* Object, const QString& Text) {
        auto* created = new QLabel(Text, grpFile);
        created->setObjectName(QString::fromLatin1(Object));
        return created;
    };
    lblName = label("lblName", QStringLiteral("File Name:"));
    lblLocation = label("lblLocation", QStringLiteral("Location:"));
    lblSize = label("lblSize", QStringLiteral("File Size:"));
    lblNo = label("lblNo", QStringLiteral("Image Number:"));
    Name = label("Name", QString());
    Location = label("Location", QString());
    Size = label("Size", QString());
    Number = label("Number", QString());
    const std::pair<QLabel*, QLabel*> rows[] = {
        {lblName, Name}, {lblLocation, Location}, {lblSize, Size}, {lblNo, Number}};
    int row = 0;
    for (const auto& [caption, value] : rows) {
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Lets the label become narrower than its text, so that a long path does not force the
        // dialog to widen.
        value->setMinimumWidth(1);
        grid->addWidget(caption, row, 0);
        grid->addWidget(value, row++, 1);
        // Only the captions are registered; the value labels get their text from FormActivate.
        Components().Add(caption);
    }
    grid->setColumnStretch(1, 1);
    layout->addWidget(grpFile);
    grpImages = new QGroupBox(QStringLiteral(" Images "), this);
    grpImages->setObjectName(QStringLiteral("grpImages"));
    auto* imagesColumn = new QVBoxLayout(grpImages);
    lstImages = new TGDIList(grpImages);
    lstImages->setObjectName(QStringLiteral("lstImages"));
    lstImages->SetItemType(TItemType::itLargeList);
    lstImages->SetSelectionType(TSelectionType::stNone);
    lstImages->SetShowTextAsHint(true);
    imagesColumn->addWidget(lstImages);
    layout->addWidget(grpImages, 1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Enter is handled in keyPressEvent, so the button need not become the automatic default.
    btnOK->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrCancel); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    layout->addLayout(buttons);
    for (QObject* part : std::initializer_list<QObject*>{grpFile, grpImages, btnOK})
        Components().Add(part);
}

TfrmProperties::~TfrmProperties()
{
    // The setting object was given a pointer to this form, so it is released while the form's
    // widgets still exist.
    SizeSetting.reset();
    if (frmProperties == this)
        frmProperties = nullptr;
}

// Builds the three-line caption of one frame, such as "Data Type: 32 bit(s)", "Dimension: 16 x 16"
// and the bitmap size. The data type's numeric value is used as the bit count.
QString TfrmProperties::FrameCaption(const TVTImage& Frame)
{
    const int bits = int(Frame.FDataType);
    // The messages mark their number with %i1, which QString::arg does not recognise, so it is
    // filled in by replacement.
    const QString type = Lang.ReadMessage(QStringLiteral("msgDataType"), QStringLiteral("Data Type: %i1 bit(s)"))
                             .replace(QStringLiteral("%i1"), QString::number(bits));
    const QString dimension = Lang.ReadMessage(QStringLiteral("msgDimension"), QStringLiteral("Dimension:")) +
                              QStringLiteral(" %1 x %2").arg(Frame.GetWidth()).arg(Frame.GetHeight());
    const QString size = Lang.ReadMessage(QStringLiteral("msgSize"), QStringLiteral("Bitmap Size: %i1 bytes"))
                             .replace(QStringLiteral("%i1"), QString::number(TImageSizeCalculator::BMPImageSize(
                                                                 Frame.GetWidth(), Frame.GetHeight(), bits, true)));
    return type + QStringLiteral("\r\n") + dimension + QStringLiteral("\r\n") + size;
}

// Rebuilds everything from the selected window. It can run many times for one dialog, so the list
// is cleared first; otherwise the frames would be added again on each activation.
void TfrmProperties::FormActivate()
{
    lstImages->Clear();
    const TfrmCanvas* window = WinMngr ? WinMngr->Selected() : nullptr;
    const TVTMultiImage* doc = window ? window->GetImage() : nullptr;
    const QString path = window ? window->GetCaptionHint() : QString();
    const QFileInfo file(path);
    // An untitled window's hint is no path: it has a name but no folder.
    const bool saved = !path.isEmpty() && file.isAbsolute();
    Name->setText(saved ? file.fileName() : path);
    Location->setText(saved ? file.absolutePath() : QString());
    // The tooltips are set before an empty location is replaced by "-", so the dash gets no
    // tooltip.
    Name->setToolTip(Name->text());
    Location->setToolTip(Location->text());
    Number->setText(QString::number(doc ? doc->GetImageCount() : 0));
    // A file that cannot be read (gone, or not a regular file) has no size to show.
    if (saved && file.exists() && file.isFile() && file.isReadable())
        Size->setText(QString::number(file.size()) + ' ' +
                      Lang.ReadMessage(QStringLiteral("msgBytes"), QStringLiteral("bytes")));
    else
        Size->setText(QStringLiteral("-"));
    if (Location->text().isEmpty())
        Location->setText(QStringLiteral("-"));
    // Without an image the dialog stays open with an empty list and an image number of 0.
    if (!doc)
        return;
    for (int i = 0; i < doc->GetImageCount(); ++i)
        if (const TVTImage* frame = doc->GetImage(i)) {
            // The item gets the frame's real index, even after a skipped null frame, because
            // CurrentFrame looks it up by that number.
            auto item = std::make_unique<TGDIListItemImage>(i);
            item->SetCaption(FrameCaption(*frame));
            lstImages->AddBatch(std::move(item));
        }
    // Scroll bar, item sizes and drawing are brought up to date once after the whole batch, not
    // for each frame.
    lstImages->RefreshScrolbar();
    lstImages->ResizeAllItems();
    lstImages->DrawItems();
    lstImages->update();
}

// Returns mrCancel however the dialog was closed, as it has nothing to confirm.
int TfrmProperties::ShowModal()
{
    exec();
    return mrCancel;
}

void TfrmProperties::FormClose(TCloseAction& action)
{
    TfrmBase::FormClose(action);
    // Asks for the form to be freed on closing. The global pointer is cleared at once, so nobody
    // can reach the form through it before it is destroyed.
    action = TCloseAction::caFree;
    if (frmProperties == this)
        frmProperties = nullptr;
}

bool TfrmProperties::event(QEvent* event)
{
    const bool handled = TfrmBase::event(event);
    // Another window or image may have been selected while the dialog was inactive, so the
    // contents are read again.
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return handled;
}

void TfrmProperties::keyPressEvent(QKeyEvent* event)
{
    // Escape, Return and Enter all close the dialog through the OK button; other keys go to the
    // base class.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        btnOK->click();
        return;
    }
    TfrmBase::keyPressEvent(event);
}

void TfrmProperties::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    // Created on the first show and kept, so showing the dialog again does not create a second
    // one.
    if (!SizeSetting)
        SizeSetting = std::make_unique<TFormSetting>(this, false);
    FormActivate();
}

} // namespace velto
