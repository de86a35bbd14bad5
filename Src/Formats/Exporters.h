#pragma once

#include "Formats/GifWriter.h"
#include "Model/FileTypes.h"
#include "Model/VTPalette.h"
#include "Platform/GPBitmap.h"
#include "Services/Core/DialogService.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace velto {

class TVTAni;

// The options of the last successful export, remembered by the caller (a document
// window) and handed to the next exporter of the same kind.
class TExportParam {
public:
    virtual ~TExportParam() = default;
};

class TExportJpgParam : public TExportParam {
public:
    explicit TExportJpgParam(int Quality = 95) : FQuality(Quality) {}
    int Quality() const { return FQuality; }
    void SetQuality(int Value) { FQuality = Value; }

private:
    int FQuality;
};

class TExportJpg2000Param : public TExportParam {
public:
    TExportJpg2000Param(int Quality = 95, bool Lossless = true) : FQuality(Quality), FLossless(Lossless) {}
    int Quality() const { return FQuality; }
    bool Lossless() const { return FLossless; }
    void SetQuality(int Value) { FQuality = Value; }
    void SetLossless(bool Value) { FLossless = Value; }

private:
    int FQuality;
    bool FLossless;
};

// Used by the GIF and the animated-PNG exporters alike.
class TExportGifParam : public TExportParam {
public:
    explicit TExportGifParam(bool GifRepeat = true) : FGifRepeat(GifRepeat) {}
    bool GifRepeat() const { return FGifRepeat; }
    void SetGifRepeat(bool Value) { FGifRepeat = Value; }

private:
    bool FGifRepeat;
};

// The colour that animation frames are drawn over when transparency is not exported:
// the colour manager's background colour, which the colour manager installs here.
// Without it the colour is $00FFFFFF.
using TExportBackgroundHook = uint32_t (*)();
void SetExportBackgroundHook(TExportBackgroundHook Hook);
uint32_t ExportBackgroundColor();

// Writes one 32-bit picture (or every frame of an animated cursor) to a file of one
// format. ExportImage gives true when the file was written; false with WasCanceled when
// the user declined (the overwrite question or an options dialog), false without it on
// failure. A refusal or a failure never leaves a partial file: the file is written to a
// temporary file beside the target and put in place only when everything succeeded.
class TExport {
public:
    TExport() = default;
    virtual ~TExport() = default;
    TExport(const TExport&) = delete;
    TExport& operator=(const TExport&) = delete;

    // The MIME type of the encoder; empty for the exporters that write by themselves.
    virtual QString GetEncoder() const { return {}; }
    virtual bool ExportImage(const TGPBitmap& Img, const QString& FileName);
    // Keeps the remembered options when they are of this exporter's kind (not owned).
    virtual void SetParameter(const TExportParam* Param);
    // The options used, for the caller to remember; none for exporters without options.
    virtual std::unique_ptr<TExportParam> GetParameter() const { return nullptr; }

    // Asks "The file %s already exists. Overwrite?" when Verbose, the file exists and
    // overwriting is not forced; WasCanceled becomes the opposite of the answer.
    bool IsSaveAllowed(const QString& FileName);

    bool Verbose() const { return FVerbose; }
    void SetVerbose(bool Value) { FVerbose = Value; }
    bool ShowFullPath() const { return FShowFullPath; }
    void SetShowFullPath(bool Value) { FShowFullPath = Value; }
    bool WasCanceled() const { return FWasCanceled; }
    bool ForceOverwrite() const { return FForceOverwrite; }
    void SetForceOverwrite(bool Value) { FForceOverwrite = Value; }
    TBitCount BitCount() const { return FBitCount; }
    void SetBitCount(TBitCount Value) { FBitCount = Value; }
    int DPI() const { return FDPI; }
    void SetDPI(int Value) { FDPI = Value; }
    // The colour animation frames are laid over when transparency is not exported: the
    // one set here, or else the colour manager's through the background hook.
    uint32_t Background() const { return FBackground ? *FBackground : ExportBackgroundColor(); }
    void SetBackground(uint32_t Value) { FBackground = Value; }

protected:
    // The resolution written: FDPI, or 96 when it lies outside 1 to 65535.
    int ResolutionDPI() const;
    // Puts the bytes in place of FileName through a temporary file; false, with any old
    // file untouched, when anything failed.
    static bool WriteFile(const QString& FileName, const QByteArray& Data);
    // The options to use: the preset when the dialog must not open (Verbose off, the
    // format's use-the-defaults setting on, or no dialog service), else the dialog's
    // answer; none, with WasCanceled set, when the dialog was cancelled. Asked tells
    // whether the dialog was shown.
    std::optional<TExportOptions> AskOptions(TExportOptionsKind Kind, const TExportOptions& Preset, bool UseDefaults,
                                             bool& Asked);
    // The repeat choice of the GIF and animated-PNG exports: the remembered one, or the
    // default, asked in the GIF options dialog. False when the dialog was cancelled.
    bool ChooseRepeat(bool& Repeat);

    bool FWasCanceled = false;
    bool FVerbose = true;
    TBitCount FBitCount = bc32Bits;
    bool FShowFullPath = false;
    const TExportParam* FParam = nullptr;
    bool FForceOverwrite = false;
    int FDPI = 96;
    std::optional<uint32_t> FBackground;
};

class TExportBMP : public TExport {
public:
    QString GetEncoder() const override { return QStringLiteral("image/bmp"); }
};

class TExportPng : public TExport {
public:
    QString GetEncoder() const override { return QStringLiteral("image/png"); }
};

class TExportTiff : public TExport {
public:
    QString GetEncoder() const override { return QStringLiteral("image/tiff"); }
};

class TExportJpeg : public TExport {
public:
    QString GetEncoder() const override { return QStringLiteral("image/jpeg"); }
    bool ExportImage(const TGPBitmap& Img, const QString& FileName) override;
    void SetParameter(const TExportParam* Param) override;
    std::unique_ptr<TExportParam> GetParameter() const override;

    int Quality = 95;
};

// A JPEG 2000 code stream for a ".j2k" name, a JP2 file for any other.
class TExportJpeg2000 : public TExport {
public:
    bool ExportImage(const TGPBitmap& Img, const QString& FileName) override;
    void SetParameter(const TExportParam* Param) override;
    std::unique_ptr<TExportParam> GetParameter() const override;

    int Quality = 95;
    bool Lossless = true;
};

class TExportXpm : public TExport {
public:
    bool ExportImage(const TGPBitmap& Img, const QString& FileName) override;
};

// A still GIF of the picture, or with an animated cursor set through SetAni, one GIF
// frame per animation frame with the frame's time as its delay.
class TExportGif : public TExport {
public:
    bool ExportImage(const TGPBitmap& Img, const QString& FileName) override;
    void SetParameter(const TExportParam* Param) override;
    std::unique_ptr<TExportParam> GetParameter() const override;

    // The animation to write instead of the picture (not owned); none by default.
    TVTAni* Ani() const { return FGif; }
    void SetAni(TVTAni* Value) { FGif = Value; }

    // One GIF frame of the picture. With Transparency, pixels of alpha above 126 are
    // laid over opaque white and become opaque, the others transparent: the visible
    // pixels are reduced to at most 255 colours with error diffusion and the key colour
    // that marks the transparent pixels is the first, counting down from white (blue
    // fastest, then green, then red), that no visible colour lies within 14 levels of in
    // all three components. Without Transparency alpha is ignored and 256 colours are
    // used. Delay is in hundredths of a second, -1 for none; a frame with a delay is
    // restored to the background afterwards.
    static TGifImage ImageToGif(const TGPBitmap& Bitmap, int Delay, bool Transparency);
    // The GIF delay of a frame time in seconds: hundredths, halves to even, 0 to 65535.
    static int DelayOf(double Seconds);

    bool Rep = true;

private:
    TVTAni* FGif = nullptr;
};

// Animated PNG: a still PNG of the picture, or with an animated cursor set through
// SetAni, one frame per animation frame.
class TExportAPNG : public TExport {
public:
    bool ExportImage(const TGPBitmap& Img, const QString& FileName) override;
    void SetParameter(const TExportParam* Param) override;
    std::unique_ptr<TExportParam> GetParameter() const override;

    TVTAni* Ani() const { return FPng; }
    void SetAni(TVTAni* Value) { FPng = Value; }

    bool Rep = true;

private:
    TVTAni* FPng = nullptr;
};

// The exporters that make a document from the picture and save it.
class TExportIco : public TExport {
public:
    bool ExportImage(const TGPBitmap& Img, const QString& FileName) override;
};

class TExportIcns : public TExport {
public:
    bool ExportImage(const TGPBitmap& Img, const QString& FileName) override;
};

class TExportCur : public TExport {
public:
    bool ExportImage(const TGPBitmap& Img, const QString& FileName) override;
};

class TExportAni : public TExport {
public:
    bool ExportImage(const TGPBitmap& Img, const QString& FileName) override;
};

class TExportVel : public TExport {
public:
    bool ExportImage(const TGPBitmap& Img, const QString& FileName) override;
};

// Makes a new exporter, its resolution taken from the DPI setting.
class TExporterFactory {
public:
    // None for a type without exporter.
    static std::unique_ptr<TExport> CreateExporter(TFileTypes Type);
    // The form for worker threads: the resolution and the background colour are given,
    // so that the exporter reads neither the settings' DPI nor the colour manager.
    static std::unique_ptr<TExport> CreateExporter(TFileTypes Type, int DPI, uint32_t Background);
    // By a lower-case extension with its dot.
    static std::unique_ptr<TExport> CreateExporter(const QString& Extension);
};

} // namespace velto
