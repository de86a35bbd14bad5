/*
 * Turns a picture file into an ARGB bitmap, choosing the decoder by the signature in the bytes or
 * by the importer class used. Codec-based importers fetch the bytes with ReadImportFile and hand
 * them to a static decode step, while the frame, document and preview importers go through their
 * own readers. Failures travel as an empty optional, and the Import methods turn them into a
 * message. That message comes from the virtual GetErrorText, so a derived importer can inherit
 * Import and replace only its wording.
 */
#include "Formats/Importers.h"

#include "Formats/DecodeLimits.h"
#include "Formats/Exif.h"
#include "Formats/FrameExtractor.h"
#include "Formats/GifCodec.h"
#include "Formats/Jpeg2000Codec.h"
#include "Formats/JpegCodec.h"
#include "Formats/TiffCodec.h"
#include "Formats/VelIO.h"
#include "Formats/XpmCodec.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Platform/BmpCodec.h"
#include "Platform/PngCodec.h"
#include "Services/Core/Language.h"

namespace velto {

namespace {

std::optional<TGPBitmap> FirstGifFrame(const QByteArray& data)
{
    TGifAnimation gif;
    if (!gif.Load(data))
        return std::nullopt;
    return gif.Composite(0);
}

std::optional<TGPBitmap> DecodePng(const QByteArray& data)
{
    const auto size = TPngCodec::ReadSize(data);
    // The size is taken from the header first, so a picture beyond the import limit never reaches
    // the decoder that would allocate its pixels.
    if (!size || !IsImportableSize(size->width(), size->height()))
        return std::nullopt;
    return TPngCodec::Decode(data);
}

// Whether a turn swaps width and height.
bool TurnsOnItsSide(TRotateFlipType turn)
{
    // A flip alone keeps the sides: a 400x300 picture stays 400x300 when flipped and becomes
    // 300x400 for the four turns listed here.
    switch (turn) {
    case TRotateFlipType::Rotate90FlipNone:
    case TRotateFlipType::Rotate270FlipNone:
    case TRotateFlipType::Rotate90FlipX:
    case TRotateFlipType::Rotate270FlipX:
        return true;
    default:
        return false;
    }
}

} // namespace

void TImport::ShowMessage(const QString& text, TMsgDlgType dlgType) const
{
    if (FVerbose)
        ShowMessageDlg(text, dlgType, TMsgDlgBtn::mbOK);
}

// Tries the signatures one after another and returns the result of the first that matches, so the
// file's extension plays no part. Only the JPEG decoder receives the fit box. No EXIF turn is
// applied here; DecodeUpright wraps this call to add it.
std::optional<TGPBitmap> TImportGeneral::Decode(const QByteArray& data, QSize fitBox)
{
    if (TPngCodec::IsPng(data))
        return DecodePng(data);
    if (TJpegCodec::IsJpeg(data))
        return TJpegCodec::Decode(data, fitBox);
    if (TTiffCodec::IsTiff(data))
        return TTiffCodec::Decode(data);
    if (TGifAnimation::IsGif(data))
        return FirstGifFrame(data);
    if (TBmpCodec::IsBmp(data))
        return TImportBMP::DecodeBmp(data);
    return std::nullopt;
}

std::optional<TGPBitmap> TImportGeneral::Import(const QString& fileName)
{
    const auto data = ReadImportFile(fileName);
    if (!data) {
        ShowMessage(GetErrorText(), TMsgDlgType::mtError);
        return std::nullopt;
    }
    auto bitmap = Decode(*data, FFitBox);
    FNotDecoded = !bitmap;
    return bitmap;
}

QString TImportGeneral::GetErrorText() const
{
    return Lang.ReadMessage("msgUnknown", "Unknown file type!");
}

std::optional<TGPBitmap> TImportBMP::DecodeBmp(const QByteArray& data)
{
    const auto size = TBmpCodec::ReadSize(data);
    if (!size || !IsImportableSize(size->width(), size->height()))
        return std::nullopt;
    auto bitmap = TBmpCodec::Decode(data);
    if (!bitmap)
        return std::nullopt;
    // One pixel with a non-zero alpha byte is enough to keep the whole picture as stored, so the
    // scan stops at the first. The second pass runs only when none was found: 0x00336699 then
    // becomes 0xFF336699. Without it such a picture would be fully transparent.
    bool anyAlpha = false;
    for (int y = 0; y < bitmap->GetHeight() && !anyAlpha; ++y) {
        const uint32_t* row = bitmap->ScanLine(y);
        for (int x = 0; x < bitmap->GetWidth() && !anyAlpha; ++x)
            anyAlpha = (row[x] >> 24) != 0;
    }
    if (!anyAlpha)
        for (int y = 0; y < bitmap->GetHeight(); ++y) {
            uint32_t* row = bitmap->ScanLine(y);
            for (int x = 0; x < bitmap->GetWidth(); ++x)
                row[x] |= 0xFF000000u;
        }
    return bitmap;
}

std::optional<TGPBitmap> TImportBMP::Import(const QString& fileName)
{
    const auto data = ReadImportFile(fileName);
    auto bitmap = data ? DecodeBmp(*data) : std::nullopt;
    if (!bitmap)
        ShowMessage(GetErrorText(), TMsgDlgType::mtError);
    return bitmap;
}

QString TImportBMP::GetErrorText() const
{
    return Lang.ReadMessage("msgNotBMP", "Invalid bmp file!");
}

QString TImportPng::GetErrorText() const
{
    return Lang.ReadMessage("msgNotPNG", "Invalid png file!");
}

QString TImportTiff::GetErrorText() const
{
    return Lang.ReadMessage("msgNotTIF", "Invalid tiff file!");
}

std::optional<TGPBitmap> TImportJpeg::DecodeUpright(const QByteArray& data, QSize fitBox)
{
    TExif exif;
    exif.ReadFromData(data);
    // Without valid EXIF data the turn is the identity, so the steps below leave the box and the
    // picture as they are.
    const TRotateFlipType turn =
        exif.Valid() ? TExif::OrientationTransform(exif.Orientation()) : TRotateFlipType::RotateNoneFlipNone;
    // The decoder works on the picture as stored, before the turn. An upright box of 300x400 must
    // therefore be passed as 400x300 for a picture lying on its side, or the reduced scale would
    // be chosen against the wrong sides.
    if (TurnsOnItsSide(turn))
        fitBox.transpose();
    // This is the general decoder, so a PNG or BMP that carries a jpg name is imported as well.
    auto bitmap = Decode(data, fitBox);
    if (!bitmap)
        return std::nullopt;
    bitmap->RotateFlip(turn);
    return bitmap;
}

std::optional<TGPBitmap> TImportJpeg::Import(const QString& fileName)
{
    const auto data = ReadImportFile(fileName);
    auto bitmap = data ? DecodeUpright(*data, FFitBox) : std::nullopt;
    if (!bitmap)
        ShowMessage(GetErrorText(), TMsgDlgType::mtError);
    return bitmap;
}

QString TImportJpeg::GetErrorText() const
{
    return Lang.ReadMessage("msgNotJPG", "Invalid jpg file!");
}

std::optional<TGPBitmap> TImportJpeg2000::Import(const QString& fileName)
{
    const auto data = ReadImportFile(fileName);
    std::optional<TGPBitmap> bitmap;
    // The bytes decide between the two codecs, not the class: TImportXPM inherits this method
    // unchanged and differs only in its error text. Data that matches neither signature leaves the
    // bitmap empty and ends in the message.
    if (data && (TJpeg2000Codec::IsJp2(*data) || TJpeg2000Codec::IsJ2k(*data)))
        bitmap = TJpeg2000Codec::Decode(*data);
    else if (data && TXpmCodec::IsXpm(*data))
        bitmap = TXpmCodec::Decode(*data);
    if (!bitmap)
        ShowMessage(GetErrorText(), TMsgDlgType::mtError);
    return bitmap;
}

QString TImportJpeg2000::GetErrorText() const
{
    return Lang.ReadMessage("msgNotJpg2000", "Invalid jpeg2000 file!");
}

QString TImportXPM::GetErrorText() const
{
    return Lang.ReadMessage("msgNotXPM", "Invalid xpm file!");
}

std::optional<TGPBitmap> TImportGifFrame::Import(const QString& fileName)
{
    // The message is shown here, once, when the extractor gives no bitmap for FFrame.
    TGifFrameExtractor extractor(fileName, false);
    auto bitmap = extractor.Extract(FFrame);
    if (!bitmap)
        ShowMessage(GetErrorText(), TMsgDlgType::mtError);
    return bitmap;
}

QString TImportGifFrame::GetErrorText() const
{
    return Lang.ReadMessage("msgNotGIF", "Invalid gif file!");
}

std::optional<TGPBitmap> TImportPngFrame::Import(const QString& fileName)
{
    TPNGFrameExtractor extractor(fileName, false);
    auto bitmap = extractor.Extract(FFrame);
    if (!bitmap)
        ShowMessage(GetErrorText(), TMsgDlgType::mtError);
    return bitmap;
}

QString TImportPngFrame::GetErrorText() const
{
    // The two trailing spaces are the program's own text.
    return Lang.ReadMessage("msgNotAPNG", "Invalid apng file!  ");
}

TImportIco::TImportIco() : ImageType([] { return std::make_unique<TVTIcon>(); }) {}

std::optional<TGPBitmap> TImportIco::Import(const QString& fileName)
{
    // An unset ImageType or a factory that returns null is treated like a file that failed to
    // load.
    std::unique_ptr<TVTMultiImage> document = ImageType ? ImageType() : nullptr;
    if (document) {
        // Must be set before loading, so that a failure yields this importer's message alone.
        document->FVerbose = false;
        // The document is destroyed when this method returns, so the caller gets a clone of the
        // frame's bitmap instead of a reference into it.
        if (document->LoadFromFile(fileName) && document->GetImageCount() > 0 && document->GetImage(0))
            return document->GetImage(0)->FBitmap.Clone();
    }
    ShowMessage(GetErrorText(), TMsgDlgType::mtError);
    return std::nullopt;
}

QString TImportIco::GetErrorText() const
{
    return Lang.ReadMessage("msgNotIco", "Invalid icon file!");
}

TImportCur::TImportCur()
{
    // The base constructor has already installed the icon factory; this assignment replaces it,
    // and the inherited Import then loads a cursor document.
    ImageType = [] { return std::make_unique<TVTCursor>(); };
}

QString TImportCur::GetErrorText() const
{
    return Lang.ReadMessage("msgNotCur", "Invalid cursor file!");
}

TImportAni::TImportAni()
{
    ImageType = [] { return std::make_unique<TVTAni>(); };
}

QString TImportAni::GetErrorText() const
{
    return Lang.ReadMessage("msgNotAni", "Invalid animated cursor file!");
}

std::optional<TGPBitmap> TImportVel::Import(const QString& fileName)
{
    std::optional<TGPBitmap> preview;
    QFile file(fileName);
    // Success is judged by whether a preview was filled in, so a file that cannot be opened and
    // one without a preview end in the same message.
    if (file.open(QIODevice::ReadOnly))
        TVelIO::ReadPreview(file, preview);
    if (!preview)
        ShowMessage(GetErrorText(), TMsgDlgType::mtError);
    return preview;
}

QString TImportVel::GetErrorText() const
{
    return Lang.ReadMessage("msgInvalidVel", "Invalid Velto image file!");
}

} // namespace velto
