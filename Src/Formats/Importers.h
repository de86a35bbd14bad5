#pragma once

#include "Platform/GPBitmap.h"
#include "Services/Core/DialogService.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velto {

class TVTMultiImage;

// Turns one picture file into a new 32-bpp ARGB bitmap that the caller owns. Every
// importer refuses pictures above the import pixel cap before decoding them.
// Importers hold no shared state; several may run at once on different threads.
class TImport {
public:
    TImport() = default;
    virtual ~TImport() = default;

    // None when the file cannot be read or decoded.
    virtual std::optional<TGPBitmap> Import(const QString& fileName) = 0;

    // Messages are shown only when verbose; worker threads turn it off.
    bool FVerbose = true;
    // The box the caller fits the picture into, empty for none. A reader that can
    // decode at a reduced scale (JPEG) then decodes at the smallest that still covers
    // the fitted picture; every other reader gives the full size.
    QSize FFitBox;

protected:
    void ShowMessage(const QString& text, TMsgDlgType dlgType) const;
};

// Decodes by content whatever the general decoder knows (PNG, JPEG, TIFF, BMP, GIF's
// first frame). A file that cannot be read shows the error text; a picture that does
// not decode gives none without a message, for the caller reports it in its own words.
// The PNG and TIFF importers take this road; every other importer shows its error text
// for any failure.
class TImportGeneral : public TImport {
public:
    std::optional<TGPBitmap> Import(const QString& fileName) override;
    virtual QString GetErrorText() const;

    static std::optional<TGPBitmap> Decode(const QByteArray& data, QSize fitBox = {});

    // The last import read the file but its picture did not decode (no message shown).
    bool FNotDecoded = false;
};

// A 32-bit bitmap whose alpha bytes are all 0 was written without alpha and imports
// opaque; any other alpha is kept as stored.
class TImportBMP : public TImportGeneral {
public:
    std::optional<TGPBitmap> Import(const QString& fileName) override;
    QString GetErrorText() const override;

    static std::optional<TGPBitmap> DecodeBmp(const QByteArray& data);
};

class TImportPng : public TImportGeneral {
public:
    QString GetErrorText() const override;
};

class TImportTiff : public TImportGeneral {
public:
    QString GetErrorText() const override;
};

// JPEG turned upright by its EXIF orientation.
class TImportJpeg : public TImportGeneral {
public:
    std::optional<TGPBitmap> Import(const QString& fileName) override;
    QString GetErrorText() const override;

    // The fit box is upright: for a picture stored on its side it is turned with it.
    static std::optional<TGPBitmap> DecodeUpright(const QByteArray& data, QSize fitBox = {});
};

// The single-image reader for JPEG 2000 (JP2 and J2K) and XPM, by content.
class TImportJpeg2000 : public TImportGeneral {
public:
    std::optional<TGPBitmap> Import(const QString& fileName) override;
    QString GetErrorText() const override;
};

class TImportXPM : public TImportJpeg2000 {
public:
    QString GetErrorText() const override;
};

// One frame (FFrame, the first by default) of an animated picture.
class TImportGifFrame : public TImportGeneral {
public:
    std::optional<TGPBitmap> Import(const QString& fileName) override;
    QString GetErrorText() const override;

    int FFrame = 0;
};

class TImportPngFrame : public TImportGeneral {
public:
    std::optional<TGPBitmap> Import(const QString& fileName) override;
    QString GetErrorText() const override;

    int FFrame = 0;
};

// The first frame (index 0, whatever its size or depth) of a document of kind
// ImageType, loaded quietly; Apple icons load through the icon document too.
class TImportIco : public TImportGeneral {
public:
    TImportIco();
    std::optional<TGPBitmap> Import(const QString& fileName) override;
    QString GetErrorText() const override;

    std::function<std::unique_ptr<TVTMultiImage>()> ImageType;
};

class TImportCur : public TImportIco {
public:
    TImportCur();
    QString GetErrorText() const override;
};

class TImportAni : public TImportIco {
public:
    TImportAni();
    QString GetErrorText() const override;
};

// The preview picture stored in a layered-image file; a file saved without one does
// not import.
class TImportVel : public TImportGeneral {
public:
    std::optional<TGPBitmap> Import(const QString& fileName) override;
    QString GetErrorText() const override;
};

} // namespace velto
