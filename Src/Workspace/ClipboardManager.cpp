/*
 * Turns selected pixels into clipboard pictures and clipboard pictures back into selections or
 * documents. A copy yields two bitmaps: the pixels with their alpha, kept in FClip, and an opaque
 * version over FCol, shared between FClipComposite and the object handed to the clipboard. Both
 * paste commands here read through GetClipboardAsBitmap, which decides whether the clipboard's
 * picture stands for FClip, and then let IOMngr settle the size before they touch a document.
 * FClip, FClipComposite and FCol belong together, so code that replaces one has to keep the others
 * in step.
 */
#include "Workspace/ClipboardManager.h"

#include "Formats/DecodeLimits.h"
#include "Formats/IOManager.h"
#include "Model/BlendModes.h"
#include "Model/GDIUtils.h"
#include "Model/ObserverBase.h"
#include "Model/Selection.h"
#include "Model/VTLayeredImage.h"
#include "Platform/BmpCodec.h"
#include "Platform/PngCodec.h"
#include "Services/Core/Language.h"
#include "Services/Core/Settings.h"
#include "Workspace/AppContext.h"
#include "Workspace/ColorManager.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/SelectionManager.h"
#include "Workspace/ToolSeam.h"
#include "Workspace/WindowManager.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

namespace velto {

TClipboardManager* ClipboardMngr = nullptr;

namespace {

const QString PngType = QStringLiteral("image/png");
const QString BmpType = QStringLiteral("image/bmp");

QClipboard* Clipboard()
{
    // The cast fails when there is no application object or only a QCoreApplication. The result is
    // then null, and the callers here treat that as having no clipboard.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

// Our own picture while the clipboard still holds it.
const TClipboardPicture* OwnPicture(const QClipboard& Board)
{
    return qobject_cast<const TClipboardPicture*>(Board.mimeData());
}

// The current window when it shows Img with a selected frame.
TfrmCanvas* WindowOf(const TVTMultiImage& Img)
{
    TfrmCanvas* window = WinMngr ? WinMngr->Selected() : nullptr;
    return window && window->GetImage() == &Img && Img.Selected() ? window : nullptr;
}

void Record(const QString& Key)
{
    if (HistoryMngr)
        HistoryMngr->AddToHistory(QStringLiteral("frmMain"), Key, htAllImages);
}

} // namespace

TClipboardPicture::TClipboardPicture(TGPBitmap Composite) : FComposite(std::move(Composite)) {}

QStringList TClipboardPicture::formats() const
{
    return {PngType};
}

bool TClipboardPicture::hasFormat(const QString& MimeType) const
{
    return MimeType == PngType;
}

QVariant TClipboardPicture::retrieveData(const QString& MimeType, QMetaType Type) const
{
    (void)Type;
    if (MimeType != PngType)
        return {};
    // The asking program waits on this and keeps the bytes only while it pastes: the
    // fastest level, the pixels are the same.
    if (FPng.isEmpty() && !TPngCodec::Encode24(FComposite, FPng, 1))
        FPng.clear();
    // The first request fills FPng and later ones reuse it. After a failed encode it is empty, so
    // the asker gets no bytes and the next request tries again.
    return FPng;
}

TClipboardManager::TClipboardManager()
{
    ResetClip();
}

TClipboardManager::~TClipboardManager()
{
    if (!Setting || !Setting->ClearClipboard)
        return;
    if (QClipboard* board = Clipboard(); board && OwnPicture(*board))
        board->clear();
}

void TClipboardManager::ResetClip()
{
    // A 1 x 1 placeholder keeps FClip a real bitmap, while the null composite turns off the
    // shared-pixel shortcut in GetClipboardAsBitmap.
    FClip = TGPBitmap(1, 1);
    FClipComposite = TGPBitmap();
}

TGPBitmap TClipboardManager::Composite(const TGPBitmap& Picture) const
{
    // FCol has full alpha, so blending over this fill leaves no transparency in the result, even
    // where Picture is clear.
    TGPBitmap result(Picture.GetWidth(), Picture.GetHeight());
    result.Fill(FCol);
    TGPBitmap source = Picture.Clone();
    TGDIBitmap::Blend(source, result, 0, 0, NormalBlend, 100);
    return result;
}

void TClipboardManager::Copy(TVTMultiImage& Img)
{
    const TVTImage* frame = Img.Selected();
    TSelection& selection = *Img.FSelection;
    if (!frame || !selection.HasMask() || selection.FMask.GetWidth() != frame->GetWidth() ||
        selection.FMask.GetHeight() != frame->GetHeight())
        return;
    TGPBitmap picture = selection.HasSelection() ? selection.FSel.Clone() : selection.GetSelectionAsBmp(frame->FBitmap);
    if (picture.IsNull())
        return;
    // The old composite goes before FCol changes, because it was made with the old colour. If the
    // new composite fails, the early return leaves no shortcut to FClip, and a later paste has to
    // compare pixels.
    FClipComposite = TGPBitmap();
    // Forces full alpha: the transparent background 0x00FFFFFF becomes opaque white, 0xFFFFFFFF.
    FCol = (ColorMngr ? ColorMngr->BGColor() : 0xFFFFFFFFu) | 0xFF000000u;
    TGPBitmap composite = Composite(picture);
    if (composite.IsNull())
        return;
    FClip = std::move(picture);
    // This copy has to come before the move below. Both bitmaps then refer to the same pixel
    // buffer, which is what GetClipboardAsBitmap tests for.
    FClipComposite = composite;
    // The clipboard takes ownership of the new object, so it is not deleted here.
    if (QClipboard* board = Clipboard())
        board->setMimeData(new TClipboardPicture(std::move(composite)));
}

void TClipboardManager::Cut(TVTMultiImage& Img)
{
    // Copy has to run first, since Delete removes the pixels it reads.
    Copy(Img);
    if (SelMngr)
        SelMngr->Delete();
}

std::optional<TGPBitmap> TClipboardManager::DecodePicture(const QByteArray& Data, bool Png)
{
    if (Data.isEmpty() || Data.size() > MaxPictureBytes)
        return std::nullopt;
    // Only the header is read here, so an oversized picture is refused before memory for its
    // pixels is needed.
    const std::optional<QSize> size = Png ? TPngCodec::ReadSize(Data) : TBmpCodec::ReadSize(Data);
    if (!size || !IsImportableSize(size->width(), size->height()))
        return std::nullopt;
    std::optional<TGPBitmap> picture = Png ? TPngCodec::Decode(Data) : TBmpCodec::Decode(Data);
    // The decoded size must equal the announced one. Otherwise the size check above would say
    // nothing about the bitmap that is returned.
    if (!picture || picture->IsNull() || picture->GetWidth() != size->width() || picture->GetHeight() != size->height())
        return std::nullopt;
    return picture;
}

bool TClipboardManager::HasPicture()
{
    QClipboard* board = Clipboard();
    const QMimeData* data = board ? board->mimeData() : nullptr;
    // Asks only which formats are offered and decodes nothing, so a true result does not promise
    // that GetClipboardAsBitmap will succeed.
    return data && (data->hasFormat(PngType) || data->hasFormat(BmpType));
}

std::optional<TGPBitmap> TClipboardManager::GetClipboardAsBitmap()
{
    QClipboard* board = Clipboard();
    const QMimeData* data = board ? board->mimeData() : nullptr;
    if (!data)
        return std::nullopt;
    std::optional<TGPBitmap> result;
    const auto* own = qobject_cast<const TClipboardPicture*>(data);
    // Compares buffer addresses, not pixels. Equal addresses mean this is the composite of the
    // current FClip, so the copy with alpha can be returned at once.
    if (own && !FClipComposite.IsNull() && own->Composite().Image().constBits() == FClipComposite.Image().constBits())
        return FClip.Clone();
    // Our own picture without a matching FClipComposite, for instance after ResetClip, is cloned
    // directly and skips the PNG round trip. For other data PNG is preferred to BMP.
    if (own)
        result = own->Composite().Clone();
    else if (data->hasFormat(PngType))
        result = DecodePicture(data->data(PngType), true);
    else if (data->hasFormat(BmpType))
        result = DecodePicture(data->data(BmpType), false);
    if (!result)
        return std::nullopt;
    // A picture of another size cannot be FClip's composite, so FClip is dropped. At equal size
    // the pixels decide: if FClip over FCol looks exactly like the clipboard's picture, the
    // version with alpha is returned in its place.
    if (FClip.GetWidth() != result->GetWidth() || FClip.GetHeight() != result->GetHeight())
        ResetClip();
    else if (TGDIBitmap::IsEqual(Composite(FClip), *result))
        result = FClip.Clone();
    return result;
}

void TClipboardManager::Paste(TVTMultiImage& Img)
{
    TfrmCanvas* window = WindowOf(Img);
    if (!window || !IOMngr)
        return;
    std::optional<TGPBitmap> picture = GetClipboardAsBitmap();
    if (!picture)
        return;
    int width = Img.Selected()->GetWidth();
    int height = Img.Selected()->GetHeight();
    std::optional<TGPBitmap> resolved = IOMngr->SolveBitmapSize(width, height, true, *picture, false);
    if (!resolved || resolved->IsNull())
        return;
    // The selection is given up only once a picture has been read and its size resolved, so a
    // cancelled paste leaves it as it was.
    if (SelMngr) {
        SelMngr->DropSelection();
        SelMngr->Deselect();
    }
    TVTImage* frame = Img.Selected();
    if (!frame)
        return;
    IZoomView& view = *window->Zoom().GetImage();
    const int zoom = view.GetZoom();
    TSelection& selection = *Img.FSelection;
    selection.SetSelection(frame->FBitmap, *resolved, zoom, 0, 0);
    // Zoom is in percent, so scroll positions are divided to get image pixels: at 300 the factor
    // is 3 and a scroll of 90 gives a shift of 30. Below 100 the quotient is 0, and the maximum
    // keeps the divisor at 1.
    const int factor = std::max(1, zoom / 100);
    const int dx = view.GetHorzPosition() / factor;
    const int dy = view.GetVertPosition() / factor;
    if (dx > 0 || dy > 0) {
        // SetSelection placed the pixels at (0, 0). After the shift the region and FSelRect are
        // renewed so that they follow the moved mask.
        selection.ShiftMask(dx, dy);
        selection.CreateMaskRegion(zoom);
        selection.FSelRect = selection.FBRect;
    }
    if (AppContext && AppContext->ToolMngr)
        AppContext->ToolMngr->SelectMovePixTool();
    window->Render(true);
    if (SubjectMngr)
        SubjectMngr->FImageChanged->Notify();
    window->imgCanvas->Image()->Repaint();
}

void TClipboardManager::PasteToImage()
{
    if (!IOMngr || !WinMngr)
        return;
    std::optional<TGPBitmap> picture = GetClipboardAsBitmap();
    if (!picture)
        return;
    int width = 1024;
    int height = 1024;
    std::optional<TGPBitmap> resolved = IOMngr->SolveBitmapSize(width, height, true, *picture, false);
    if (!resolved || resolved->IsNull())
        return;
    auto doc = std::make_unique<TVTLayeredImage>();
    if (doc->AddNewImage(resolved->GetWidth(), resolved->GetHeight(), bc32Bits) < 0)
        return;
    doc->Select(0);
    auto* layer = dynamic_cast<TVTImageLayer*>(doc->Selected());
    if (!layer)
        return;
    TIOManager::ImageToLayer(*resolved, *layer, TResizeAction::raResize);
    layer->FName = Lang.ReadMessage(QStringLiteral("msgLayer"), QStringLiteral("Layer")) + QStringLiteral(" 1");
    doc->CreatePreRenders();
    // The window is opened only when the document is complete, so a failure in the steps above
    // leaves no empty window behind.
    if (!WinMngr->New(QString()) || !WinMngr->Selected())
        return;
    WinMngr->Selected()->SetImage(std::move(doc));
    IOMngr->RefreshWindow(true);
    // The history step comes last, when the window already holds the new document.
    Record(QStringLiteral("actPaste"));
}

} // namespace velto
