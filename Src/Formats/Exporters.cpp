/*
 * Turns a picture, or the frames of an animation, into a file of the wanted format. A factory
 * makes the exporter for a file type and gives it a resolution; the caller then sets options and
 * calls ExportImage. That call first refuses unusable pictures, then asks about overwriting, then
 * settles the options, and only after that encodes. The plain image formats are encoded wholly in
 * memory and handed to WriteFile, while icons, cursors and layered images are built as documents
 * that save themselves. The exporters share the global settings and one background hook for the
 * whole process.
 */
#include "Formats/Exporters.h"

#include "Formats/IOManager.h"
#include "Formats/Jpeg2000Codec.h"
#include "Formats/JpegCodec.h"
#include "Formats/TiffCodec.h"
#include "Formats/XpmCodec.h"
#include "Model/BlendModes.h"
#include "Model/ColorQuantizationLibrary.h"
#include "Model/DataType.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Model/VTLayeredImage.h"
#include "Platform/ApngCodec.h"
#include "Platform/ImageCodecs.h"
#include "Platform/SafeFile.h"
#include "Services/Core/Language.h"
#include "Services/Core/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace velto {

namespace {

// Holds the hook in a function-local static, so it exists whenever it is first asked for. The
// reference lets the setter and the reader share the same variable.
TExportBackgroundHook& BackgroundHook()
{
    static TExportBackgroundHook hook = nullptr;
    return hook;
}

// Settings read without a settings object give their defaults; nothing is stored then.
int DefaultDPI()
{
    return GlobalSetting().DPI;
}

// Looked up during an export and not when the exporter is made, so the setting in force at export
// time counts.
bool TransparencyExported()
{
    return GlobalSetting().ExportTransparency;
}

// The colour frames are laid over when transparency is not exported: the background
// made opaque, or opaque black when it has no alpha at all.
TGPBitmap OverBackground(const TGPBitmap& picture, uint32_t background)
{
    // Only an alpha of zero selects black, whatever the other components are. 0x80112233 gives
    // 0xFF112233, but the hookless default 0x00FFFFFF gives 0xFF000000, not white.
    const uint32_t fill = (background >> 24) == 0 ? 0xFF000000u : (background | 0xFF000000u);
    TGPBitmap result(picture.GetWidth(), picture.GetHeight());
    // A bitmap that could not be made is handed back as it is; both callers test it for null
    // before going on.
    if (result.IsNull())
        return result;
    for (int y = 0; y < picture.GetHeight(); ++y) {
        const uint32_t* src = picture.ScanLine(y);
        uint32_t* dst = result.ScanLine(y);
        for (int x = 0; x < picture.GetWidth(); ++x) {
            uint32_t pixel = fill;
            // Blend takes non-const pointers, so the source pixel is copied to a local. The other
            // local starts as the fill and receives the result.
            uint32_t source = src[x];
            NormalBlend.Blend(reinterpret_cast<TRGBQuad*>(&pixel), reinterpret_cast<TRGBQuad*>(&source), 100);
            dst[x] = pixel;
        }
    }
    return result;
}

// The visible colours of a frame for its GIF colour table: every distinct colour when
// there are at most limit, otherwise the octree's reduction of them.
std::vector<uint32_t> GifColors(const TGPBitmap& work, int limit)
{
    std::vector<uint32_t> colors;
    // The first pass gathers distinct colours and gives up as soon as there is one too many, so a
    // photograph seldom needs a full scan here.
    std::unordered_set<uint32_t> seen;
    bool few = true;
    for (int y = 0; y < work.GetHeight() && few; ++y) {
        const uint32_t* row = work.ScanLine(y);
        for (int x = 0; x < work.GetWidth(); ++x) {
            if ((row[x] >> 24) == 0 || !seen.insert(row[x]).second)
                continue;
            // Reached only by a colour not seen before. With a limit of 255, the 255th colour is
            // still stored and a 256th ends the exact attempt.
            if (int(colors.size()) == limit) {
                few = false;
                break;
            }
            colors.push_back(row[x]);
        }
    }
    if (few)
        return colors;
    // The first pass may have stopped early, so the quantizer is fed from the top of the picture
    // again. Repeated colours are added once per pixel, and transparent pixels are left out so
    // that they take no share of the table.
    TColorQuantizer quantizer(limit, 8);
    for (int y = 0; y < work.GetHeight(); ++y) {
        const uint32_t* row = work.ScanLine(y);
        for (int x = 0; x < work.GetWidth(); ++x)
            if ((row[x] >> 24) != 0)
                quantizer.AddColor(uint8_t(row[x] >> 16), uint8_t(row[x] >> 8), uint8_t(row[x]));
    }
    std::vector<TRGBTriple> table;
    quantizer.GetColorTable(table);
    // Drops the partial list of the first pass. The reduced colours get an opaque alpha because
    // they are later compared with whole opaque pixels.
    colors.clear();
    for (const TRGBTriple& c : table)
        colors.push_back(0xFF000000u | uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue);
    return colors;
}

// The first colour counting down from white (blue fastest, then green, then red) that
// no used colour lies within 14 levels of in all three components. The used colours
// are spread into a map of every RGB value each of them rules out, so one scan of the
// map from the top finds the key, whatever the number of pixels.
uint32_t FindKeyColor(const std::vector<uint32_t>& used)
{
    constexpr int Reach = 14;
    // One bit for each of the 16,777,216 RGB values, 2 MB in all. The bit number is the colour
    // itself, red in the high byte and blue in the low one, so counting down the bits is counting
    // down from white.
    std::vector<uint64_t> blocked((size_t(1) << 24) / 64);
    for (uint32_t color : used) {
        const int r = int(color >> 16 & 0xFF), g = int(color >> 8 & 0xFF), b = int(color & 0xFF);
        // Clamping keeps the run inside its own row of 256 blue values; without it the run would
        // spill into the neighbouring green value. A blue of 250 blocks 236 to 255.
        const int bLow = std::max(0, b - Reach), bHigh = std::min(255, b + Reach);
        for (int rr = std::max(0, r - Reach); rr <= std::min(255, r + Reach); ++rr)
            for (int gg = std::max(0, g - Reach); gg <= std::min(255, g + Reach); ++gg) {
                const uint32_t base = uint32_t(rr) << 16 | uint32_t(gg) << 8;
                // Sets the blue run one 64-bit word at a time. For a blue of 70 the run is 56 to
                // 84: the first round sets the 8 bits 56 to 63, the second the 21 bits 64 to 84 at
                // the start of the next word.
                for (uint32_t bit = base + uint32_t(bLow); bit <= base + uint32_t(bHigh);) {
                    const uint32_t inWord = bit & 63u;
                    const uint32_t count = std::min<uint32_t>(64u - inWord, base + uint32_t(bHigh) - bit + 1u);
                    // A full word needs its own case because shifting a 64-bit value by 64 is
                    // undefined. With a reach of 14 a run has at most 29 bits, so the case matters
                    // only if the reach grows.
                    const uint64_t mask = count == 64 ? ~uint64_t(0) : ((uint64_t(1) << count) - 1u) << inWord;
                    blocked[bit >> 6] |= mask;
                    bit += count;
                }
            }
    }
    // Testing before decrementing lets the unsigned index reach word 0 and then stop.
    for (size_t word = blocked.size(); word-- > 0;) {
        if (blocked[word] == ~uint64_t(0))
            continue;
        const uint64_t free = ~blocked[word];
        // The highest free bit of the highest word that has one is the key. With no used colours
        // it is bit 63 of the last word, 0xFFFFFF; with white alone in use, blue 241 to 255 is
        // blocked at the top and the key is 0xFFFFF0.
        return uint32_t(word * 64 + size_t(63 - std::countl_zero(free)));
    }
    return 0; // never reached: 256 colours rule out far fewer than every value
}

// Looks only at what follows the last dot, in either case, so "a.J2K" also counts as a code
// stream.
bool IsCodeStreamName(const QString& FileName)
{
    return QFileInfo(FileName).suffix().compare(QLatin1String("j2k"), Qt::CaseInsensitive) == 0;
}

// A square work frame of the picture's larger side (at most maxSide) holding the
// picture fitted and centred.
std::unique_ptr<TVTImage> WorkFrame(const TGPBitmap& picture, int maxSide, TBitCount bits)
{
    // A 600 by 400 picture with a limit of 256 gives a side of 256; a 100 by 40 picture gives 100,
    // as the frame is not enlarged to the limit.
    const int side = std::min(std::max(picture.GetWidth(), picture.GetHeight()), maxSide);
    auto frame = TVTImage::Create(side, side, bits);
    if (frame->FBitmap.IsNull())
        return nullptr;
    TIOManager::ImageToImage(picture, frame->FBitmap, TResizeAction::raResize);
    return frame;
}

// Side in pixels and colour depth of one square frame to be made in an icon document.
struct TFrameFormat {
    int Side;
    TBitCount Bits;
};

// Tested ahead of the overwrite question, so the user is not asked about a picture that cannot be
// exported.
bool IsUsable(const TGPBitmap& picture)
{
    return !picture.IsNull() && picture.GetWidth() > 0 && picture.GetHeight() > 0;
}

} // namespace

// Replaces any earlier hook. A null pointer brings back the built-in default colour.
void SetExportBackgroundHook(TExportBackgroundHook Hook)
{
    BackgroundHook() = Hook;
}

uint32_t ExportBackgroundColor()
{
    // The hook is called anew on each request, so a background colour changed in the meantime is
    // picked up.
    return BackgroundHook() ? BackgroundHook()() : 0x00FFFFFFu;
}

// ---------------------------------------------------------------------------------
// The base

bool TExport::IsSaveAllowed(const QString& FileName)
{
    bool allowed = true;
    const QFileInfo info(FileName);
    // With Verbose off or overwriting forced, an existing file is accepted without a question.
    if (FVerbose && info.exists() && !FForceOverwrite) {
        QString name = info.fileName();
        // Adds just the name of the containing folder: "/home/pics/a.gif" is shown as "pics/
        // a.gif".
        if (FShowFullPath)
            name = info.absoluteDir().dirName() + QStringLiteral("/ ") + name;
        const QString text = ReplacePlaceholder(
            Lang.ReadMessage(QStringLiteral("msgSaveFile"), QStringLiteral("The file %s already exists. Overwrite?")),
            QStringLiteral("%s"), name);
        allowed = ShowMessageDlg(text, TMsgDlgType::mtWarning, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) == mrYes;
    }
    // Set on both outcomes, so an allowed save also clears a cancellation left by an earlier call.
    FWasCanceled = !allowed;
    return allowed;
}

// The base class has no options and drops what it is given; exporters with options override this
// and keep the pointer.
void TExport::SetParameter(const TExportParam* Param)
{
    Q_UNUSED(Param);
}

int TExport::ResolutionDPI() const
{
    // A value out of range is replaced, not clamped: 70000 gives 96, not 65535.
    return FDPI >= 1 && FDPI <= 65535 ? FDPI : 96;
}

bool TExport::WriteFile(const QString& FileName, const QByteArray& Data)
{
    // No bytes counts as a failure, and it is caught before anything is opened, so an existing
    // file is not replaced by an empty one.
    if (Data.isEmpty())
        return false;
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write, such as on a full disk, is cancelled so that the temporary file is not put in
    // place of the target.
    if (file.write(Data) != Data.size()) {
        file.cancelWriting();
        return false;
    }
    return CommitSaveFile(file);
}

std::optional<TExportOptions> TExport::AskOptions(TExportOptionsKind Kind, const TExportOptions& Preset,
                                                  bool UseDefaults, bool& Asked)
{
    IDialogService* service = DialogService();
    // Decided before the dialog opens, so Asked is true even when the dialog is then cancelled.
    Asked = FVerbose && !UseDefaults && service;
    if (!Asked)
        return Preset;
    TExportOptionsRequest request;
    request.Kind = Kind;
    request.Preset = Preset;
    std::optional<TExportOptions> answer = service->AskExportOptions(request);
    // An empty result always comes with the cancel flag, which lets the caller of ExportImage tell
    // a refusal from a failure.
    if (!answer)
        FWasCanceled = true;
    return answer;
}

bool TExport::ChooseRepeat(bool& Repeat)
{
    // Remembered options take precedence over both the settings and the dialog. The cast gives
    // null when no options were set, which leads to the settings below.
    if (const auto* param = dynamic_cast<const TExportGifParam*>(FParam)) {
        Repeat = param->GifRepeat();
        return true;
    }
    TExportOptions preset;
    preset.Repeat = GlobalSetting().DefGifRepeat;
    bool asked = false;
    const auto answer = AskOptions(TExportOptionsKind::okGif, preset, GlobalSetting().UseDefGifOptions, asked);
    if (!answer)
        return false;
    Repeat = answer->Repeat;
    // Settings change only after a dialog was really shown. If the user does not tick the default
    // box, the flag is switched off but the stored repeat value is kept.
    if (asked && Setting) {
        Setting->UseDefGifOptions = answer->UseAsDefault;
        if (answer->UseAsDefault)
            Setting->DefGifRepeat = answer->Repeat;
    }
    return true;
}

bool TExport::ExportImage(const TGPBitmap& Img, const QString& FileName)
{
    // Cleared first, because the returns for an unusable picture or an empty encoder name do not
    // pass through IsSaveAllowed.
    FWasCanceled = false;
    const QString encoder = GetEncoder();
    if (!IsUsable(Img) || encoder.isEmpty() || !IsSaveAllowed(FileName))
        return false;
    QByteArray data;
    // TIFF goes to its own codec; the other MIME types go to the general one. Both only fill the
    // byte array, so a failed encoding leaves the target file alone.
    const bool encoded = encoder == QLatin1String("image/tiff")
                             ? TTiffCodec::Encode(Img, ResolutionDPI(), data)
                             : TImageCodecs::Encode(Img, encoder, ResolutionDPI(), data);
    return encoded && WriteFile(FileName, data);
}

// ---------------------------------------------------------------------------------
// JPEG

void TExportJpeg::SetParameter(const TExportParam* Param)
{
    // Null or options of another kind are ignored and leave the earlier pointer in place. The
    // object is not copied, so it must live until the export is done.
    if (dynamic_cast<const TExportJpgParam*>(Param))
        FParam = Param;
}

std::unique_ptr<TExportParam> TExportJpeg::GetParameter() const
{
    // After an export this is the quality used, already limited to 1 to 100; before the first one
    // it is the member's starting value.
    return std::make_unique<TExportJpgParam>(Quality);
}

bool TExportJpeg::ExportImage(const TGPBitmap& Img, const QString& FileName)
{
    FWasCanceled = false;
    if (!IsUsable(Img) || !IsSaveAllowed(FileName))
        return false;
    // The quality comes from the remembered options if there are any, else from the dialog or the
    // stored default through AskOptions.
    if (const auto* param = dynamic_cast<const TExportJpgParam*>(FParam)) {
        Quality = param->Quality();
    } else {
        TExportOptions preset;
        preset.Quality = GlobalSetting().DefJpegQuality;
        bool asked = false;
        const auto answer = AskOptions(TExportOptionsKind::okJpeg, preset, GlobalSetting().UseDefJpegOptions, asked);
        if (!answer)
            return false;
        Quality = answer->Quality;
        if (asked && Setting) {
            Setting->UseDefJpegOptions = answer->UseAsDefault;
            if (answer->UseAsDefault)
                Setting->DefJpegQuality = answer->Quality;
        }
    }
    // One clamp covers all the sources of the value: 0 becomes 1 and 150 becomes 100.
    Quality = std::clamp(Quality, 1, 100);
    QByteArray data;
    return TJpegCodec::Encode(Img, Quality, ResolutionDPI(), data) && WriteFile(FileName, data);
}

// ---------------------------------------------------------------------------------
// JPEG 2000

void TExportJpeg2000::SetParameter(const TExportParam* Param)
{
    // As for JPEG, a pointer of the wrong kind changes nothing and an accepted one stays owned by
    // the caller.
    if (dynamic_cast<const TExportJpg2000Param*>(Param))
        FParam = Param;
}

std::unique_ptr<TExportParam> TExportJpeg2000::GetParameter() const
{
    return std::make_unique<TExportJpg2000Param>(Quality, Lossless);
}

bool TExportJpeg2000::ExportImage(const TGPBitmap& Img, const QString& FileName)
{
    FWasCanceled = false;
    if (!IsUsable(Img) || !IsSaveAllowed(FileName))
        return false;
    if (const auto* param = dynamic_cast<const TExportJpg2000Param*>(FParam)) {
        Quality = param->Quality();
        Lossless = param->Lossless();
    } else {
        TExportOptions preset;
        preset.Quality = GlobalSetting().DefJpeg2000Quality;
        preset.Lossless = GlobalSetting().DefJpeg2000Lossless;
        bool asked = false;
        const auto answer =
            AskOptions(TExportOptionsKind::okJpeg2000, preset, GlobalSetting().UseDefJpeg2000Options, asked);
        if (!answer)
            return false;
        Quality = answer->Quality;
        Lossless = answer->Lossless;
        // Quality and losslessness are stored together, and only when the user ticked the default
        // box; otherwise just the flag is updated.
        if (asked && Setting) {
            Setting->UseDefJpeg2000Options = answer->UseAsDefault;
            if (answer->UseAsDefault) {
                Setting->DefJpeg2000Quality = answer->Quality;
                Setting->DefJpeg2000Lossless = answer->Lossless;
            }
        }
    }
    Quality = std::clamp(Quality, 1, 100);
    TJpeg2000Codec::TEncodeOptions options;
    options.Lossless = Lossless;
    options.Quality = Quality;
    // The file name alone chooses between code stream and JP2, since the factory makes the same
    // exporter for both JPEG 2000 types.
    options.CodeStream = IsCodeStreamName(FileName);
    QByteArray data;
    return TJpeg2000Codec::Encode(Img, options, data) && WriteFile(FileName, data);
}

// ---------------------------------------------------------------------------------
// XPM

bool TExportXpm::ExportImage(const TGPBitmap& Img, const QString& FileName)
{
    FWasCanceled = false;
    if (!IsUsable(Img) || !IsSaveAllowed(FileName))
        return false;
    QByteArray data;
    // Only the last extension is removed for the name passed to the codec: "icon.small.xpm" gives
    // "icon.small".
    return TXpmCodec::Encode(Img, QFileInfo(FileName).completeBaseName(), data) && WriteFile(FileName, data);
}

// ---------------------------------------------------------------------------------
// GIF

int TExportGif::DelayOf(double Seconds)
{
    const double hundredths = Seconds * 100.0;
    // Written as a negated comparison so that NaN gives 0 as well, along with zero and negative
    // times.
    if (!(hundredths > 0))
        return 0;
    // Must come before the conversion, since turning a double too large for int into an int is
    // undefined. An infinite time also ends here.
    if (hundredths >= 65535.0)
        return 65535;
    // Under the default rounding mode 0.125 s is 12.5 and gives 12, while 0.375 s is 37.5 and
    // gives 38.
    return int(std::nearbyint(hundredths));
}

// Works on an 8-bit copy: pixels are first made fully opaque or fully zero, then a colour table is
// chosen, the copy is dithered to it, and its pixels are translated into table indices. The key
// colour comes last because it depends on the colours dithering really used.
TGifImage TExportGif::ImageToGif(const TGPBitmap& Bitmap, int Delay, bool Transparency)
{
    const int w = Bitmap.GetWidth();
    const int h = Bitmap.GetHeight();
    TGifImage gif;
    gif.Width = w;
    gif.Height = h;
    TVTImage work(w, h, bc8Bits);
    // On failure the frame carries its size but no palette or indices.
    if (work.FBitmap.IsNull())
        return gif;
    bool anyTransparent = false;
    for (int y = 0; y < h; ++y) {
        const uint32_t* src = Bitmap.ScanLine(y);
        uint32_t* dst = work.FBitmap.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            if (!Transparency) {
                dst[x] = src[x] | 0xFF000000u;
            } else if ((src[x] >> 24) > 126) {
                uint32_t pixel = 0xFFFFFFFFu;
                uint32_t source = src[x];
                NormalBlend.Blend(reinterpret_cast<TRGBQuad*>(&pixel), reinterpret_cast<TRGBQuad*>(&source), 100);
                dst[x] = pixel | 0xFF000000u;
            } else {
                // The whole pixel is zeroed, so the later steps recognise transparency by alpha
                // alone. An alpha of 126 ends here, 127 is still visible.
                dst[x] = 0;
                anyTransparent = true;
            }
        }
    }
    // One entry stays free for the key colour when some pixel is transparent.
    const std::vector<uint32_t> colors = GifColors(work.FBitmap, anyTransparent ? 255 : 256);
    // Empty when no pixel is visible; there is then nothing to dither.
    if (!colors.empty()) {
        TVTPalette& palette = *work.FPalette;
        // The entries past the last colour repeat it, so the work palette offers dithering no
        // colour outside the table. With three colours, entry 3 and those after it hold the third.
        for (int i = 0; i < palette.Count(); ++i)
            palette.SetPalette(i, colors[std::min(size_t(i), colors.size() - 1)]);
        TDataType().DitherImage(work, true);
    }

    // Maps a colour back to its table position. If the reduction gave a colour twice, emplace
    // keeps the first position.
    std::unordered_map<uint32_t, uint8_t> indexOf;
    for (size_t i = 0; i < colors.size(); ++i)
        indexOf.emplace(colors[i], uint8_t(i));
    gif.Palette.reserve(colors.size() + 1);
    for (uint32_t c : colors)
        gif.Palette.push_back(c & 0xFFFFFFu);
    gif.Indices.resize(size_t(w) * size_t(h));
    std::vector<bool> usedEntry(colors.size());
    // Zero has no alpha and so cannot equal a visible pixel, which forces a lookup for the first
    // one. After that, runs of one colour skip the hash map.
    uint32_t lastColor = 0;
    uint8_t lastIndex = 0;
    // The position the key colour will get when it is appended below: with 255 colours it is 255.
    // A full table of 256 occurs only without transparent pixels, and the 0 is then not used.
    const uint8_t keyIndex = uint8_t(colors.size() < 256 ? colors.size() : 0);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = work.FBitmap.ScanLine(y);
        uint8_t* indices = gif.Indices.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            if ((row[x] >> 24) == 0) {
                indices[x] = keyIndex;
                continue;
            }
            if (row[x] != lastColor) {
                const auto it = indexOf.find(row[x]);
                // A colour missing from the table falls back to entry 0.
                lastIndex = it == indexOf.end() ? 0 : it->second;
                lastColor = row[x];
            }
            indices[x] = lastIndex;
            usedEntry[lastIndex] = true;
        }
    }
    // Only colours still present after dithering restrict the key, which leaves more room to find
    // one. The unused ones stay in the palette, since removing them would shift the indices
    // already written.
    if (anyTransparent) {
        std::vector<uint32_t> used;
        for (size_t i = 0; i < colors.size(); ++i)
            if (usedEntry[i])
                used.push_back(colors[i]);
        gif.Palette.push_back(FindKeyColor(used));
        gif.Transparent = keyIndex;
    }
    // Gives the frame at least one palette entry even when it has no pixels to take a colour from.
    if (gif.Palette.empty())
        gif.Palette.push_back(0);
    // A delay of 0 still counts as an animation frame and gets the disposal; only a negative value
    // marks a still picture.
    if (Delay >= 0) {
        gif.Delay = Delay;
        gif.Disposal = TGifWriter::DisposeBackground;
    }
    return gif;
}

void TExportGif::SetParameter(const TExportParam* Param)
{
    if (dynamic_cast<const TExportGifParam*>(Param))
        FParam = Param;
}

std::unique_ptr<TExportParam> TExportGif::GetParameter() const
{
    return std::make_unique<TExportGifParam>(Rep);
}

bool TExportGif::ExportImage(const TGPBitmap& Img, const QString& FileName)
{
    FWasCanceled = false;
    const bool transparency = TransparencyExported();
    std::vector<TGifImage> frames;
    if (!FGif) {
        // The side limits are tested before the overwrite question. This still path asks nothing
        // about repeating and does not use the background colour.
        if (!IsUsable(Img) || Img.GetWidth() > TGifWriter::MaxSide || Img.GetHeight() > TGifWriter::MaxSide ||
            !IsSaveAllowed(FileName))
            return false;
        frames.push_back(ImageToGif(Img, -1, transparency));
        TGifWriter::OptimizePalette(frames.back());
        QByteArray data;
        return TGifWriter::Write(frames, false, data) && WriteFile(FileName, data);
    }
    // With an animation set, the picture passed in is ignored and its frames are written instead.
    const int count = FGif->GetImageCount();
    if (count == 0)
        return false;
    // All frames are checked up front, so a bad one is found before the user answers any question.
    for (int i = 0; i < count; ++i) {
        const TGPBitmap& bitmap = FGif->GetImage(i)->FBitmap;
        if (!IsUsable(bitmap) || bitmap.GetWidth() > TGifWriter::MaxSide || bitmap.GetHeight() > TGifWriter::MaxSide)
            return false;
    }
    // The order matters to the user: the options dialog opens only once overwriting has been
    // agreed to.
    if (!IsSaveAllowed(FileName) || !ChooseRepeat(Rep))
        return false;
    frames.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const auto* frame = static_cast<const TVTImageAni*>(FGif->GetImage(i));
        // Despite its name, GetFrameRate is used as the frame's duration in seconds.
        const int delay = DelayOf(frame->GetFrameRate());
        if (transparency) {
            frames.push_back(ImageToGif(frame->FBitmap, delay, true));
        } else {
            // The overlay has to come first, because ImageToGif without transparency discards
            // alpha and would show the raw colours of transparent pixels.
            const TGPBitmap opaque = OverBackground(frame->FBitmap, Background());
            if (opaque.IsNull())
                return false;
            frames.push_back(ImageToGif(opaque, delay, false));
        }
    }
    if (count == 1)
        TGifWriter::OptimizePalette(frames.back());
    QByteArray data;
    return TGifWriter::Write(frames, Rep, data) && WriteFile(FileName, data);
}

// ---------------------------------------------------------------------------------
// Animated PNG

void TExportAPNG::SetParameter(const TExportParam* Param)
{
    if (dynamic_cast<const TExportGifParam*>(Param))
        FParam = Param;
}

std::unique_ptr<TExportParam> TExportAPNG::GetParameter() const
{
    return std::make_unique<TExportGifParam>(Rep);
}

bool TExportAPNG::ExportImage(const TGPBitmap& Img, const QString& FileName)
{
    FWasCanceled = false;
    std::vector<TGPBitmap> frames;
    TApngTiming timing;
    if (!FPng) {
        if (!IsUsable(Img) || !IsSaveAllowed(FileName))
            return false;
        // A still picture keeps its alpha here; the transparency setting is consulted only for
        // animations.
        frames.push_back(Img.Clone());
    } else {
        const int count = FPng->GetImageCount();
        if (count == 0)
            return false;
        for (int i = 0; i < count; ++i)
            if (!IsUsable(FPng->GetImage(i)->FBitmap))
                return false;
        if (!IsSaveAllowed(FileName) || !ChooseRepeat(Rep))
            return false;
        const bool transparency = TransparencyExported();
        timing.RepeatAPNG = Rep;
        timing.FrameNo = 0;
        // Times and pictures are appended in the same round, so entry i of one list belongs to
        // entry i of the other.
        for (int i = 0; i < count; ++i) {
            const auto* frame = static_cast<const TVTImageAni*>(FPng->GetImage(i));
            timing.FrameRate.push_back(frame->GetFrameRate());
            frames.push_back(transparency ? frame->FBitmap.Clone() : OverBackground(frame->FBitmap, Background()));
            // Catches both a failed clone and a failed overlay before anything is encoded.
            if (frames.back().IsNull())
                return false;
        }
    }
    QByteArray data;
    return TApngCodec::Save(frames, timing, data) && WriteFile(FileName, data);
}

// ---------------------------------------------------------------------------------
// Documents made from the picture

namespace {

bool SaveIconDocument(TVTIcon& doc, const TVTImage& work, const std::vector<TFrameFormat>& formats, bool windows,
                      const QString& FileName)
{
    // The result of a single frame is not checked, so the export goes on with the frames that
    // could be made and fails only when there are none.
    for (const TFrameFormat& format : formats)
        TIOManager::CreateImageFromImage(doc, work, format.Side, format.Side, format.Bits, slNone, windows);
    if (doc.GetImageCount() == 0)
        return false;
    doc.Select(0);
    // The exporter has already settled the overwrite question, so the document is made non-verbose
    // before it saves.
    doc.FVerbose = false;
    return doc.SaveToFile(FileName);
}

} // namespace

bool TExportIco::ExportImage(const TGPBitmap& Img, const QString& FileName)
{
    FWasCanceled = false;
    if (!IsUsable(Img) || !IsSaveAllowed(FileName))
        return false;
    const auto work = WorkFrame(Img, 256, FBitCount);
    if (!work)
        return false;
    const int side = work->GetWidth();
    std::vector<TFrameFormat> formats = {{16, bc32Bits}, {16, bc8Bits},  {16, bc4Bits},  {32, bc32Bits},
                                         {32, bc8Bits},  {32, bc4Bits},  {48, bc32Bits}, {48, bc8Bits},
                                         {20, bc32Bits}, {24, bc32Bits}, {40, bc32Bits}};
    // The smaller sizes are always requested, even if the picture must be enlarged for them, but
    // these two only when the work frame is big enough. A side of 100 adds 64 and not 256.
    if (side > 63)
        formats.push_back({64, bc32Bits});
    if (side > 255)
        formats.push_back({256, bc32Bits});
    TVTIcon doc;
    return SaveIconDocument(doc, *work, formats, true, FileName);
}

bool TExportIcns::ExportImage(const TGPBitmap& Img, const QString& FileName)
{
    FWasCanceled = false;
    if (!IsUsable(Img) || !IsSaveAllowed(FileName))
        return false;
    const auto work = WorkFrame(Img, 1024, FBitCount);
    if (!work)
        return false;
    const int side = work->GetWidth();
    std::vector<TFrameFormat> formats = {{16, bc32Bits}, {16, bc8Bits}, {16, bc4Bits},  {32, bc32Bits},
                                         {32, bc8Bits},  {32, bc4Bits}, {48, bc32Bits}, {48, bc8Bits}};
    // Adds the large sizes the work frame can fill without enlarging: a side of 300 adds 128 and
    // 256.
    for (int large : {128, 256, 512, 1024})
        if (side > large - 1)
            formats.push_back({large, bc32Bits});
    TVTIcon doc;
    // Set before the shared helper saves, marking the document as a Mac icon.
    doc.SetPreferedExtension(ftMacIcon);
    return SaveIconDocument(doc, *work, formats, false, FileName);
}

namespace {

// Shared by the cursor and animated-cursor exporters: both get a single frame of 32 by 32, so an
// animated cursor made here has one frame.
bool SaveCursorDocument(TVTMultiImage& doc, const TGPBitmap& picture, TBitCount bits, const QString& FileName)
{
    const auto work = WorkFrame(picture, 256, bits);
    if (!work || !TIOManager::CreateImageFromImage(doc, *work, 32, 32, bits, slNone, true))
        return false;
    doc.FVerbose = false;
    return doc.SaveToFile(FileName);
}

} // namespace

bool TExportCur::ExportImage(const TGPBitmap& Img, const QString& FileName)
{
    FWasCanceled = false;
    if (!IsUsable(Img) || !IsSaveAllowed(FileName))
        return false;
    TVTCursor doc;
    return SaveCursorDocument(doc, Img, FBitCount, FileName);
}

bool TExportAni::ExportImage(const TGPBitmap& Img, const QString& FileName)
{
    FWasCanceled = false;
    if (!IsUsable(Img) || !IsSaveAllowed(FileName))
        return false;
    TVTAni doc;
    return SaveCursorDocument(doc, Img, FBitCount, FileName);
}

bool TExportVel::ExportImage(const TGPBitmap& Img, const QString& FileName)
{
    FWasCanceled = false;
    if (!IsUsable(Img) || !IsSaveAllowed(FileName))
        return false;
    TVTLayeredImage doc;
    // A negative index means that no layer was made. On success the code relies on the new layer
    // being the selected one.
    if (doc.InsertNewImage(Img.GetWidth(), Img.GetHeight(), FBitCount) < 0)
        return false;
    TVTImage& layer = *doc.Selected();
    // Copied row by row through ScanLine; the layer was made with the picture's size, so each row
    // has room for the full width.
    for (int y = 0; y < Img.GetHeight(); ++y)
        std::copy_n(Img.ScanLine(y), Img.GetWidth(), layer.FBitmap.ScanLine(y));
    doc.FVerbose = false;
    return doc.SaveToFile(FileName);
}

// ---------------------------------------------------------------------------------
// The factory

namespace {

// Makes the bare exporter without touching resolution or background, which lets the two factory
// forms set them from different sources.
std::unique_ptr<TExport> NewExporter(TFileTypes Type)
{
    std::unique_ptr<TExport> exporter;
    switch (Type) {
    case ftIco:
        exporter = std::make_unique<TExportIco>();
        break;
    case ftCur:
        exporter = std::make_unique<TExportCur>();
        break;
    case ftAni:
        exporter = std::make_unique<TExportAni>();
        break;
    case ftBmp:
        exporter = std::make_unique<TExportBMP>();
        break;
    case ftJpg:
        exporter = std::make_unique<TExportJpeg>();
        break;
    case ftPng:
        exporter = std::make_unique<TExportPng>();
        break;
    case ftGif:
        exporter = std::make_unique<TExportGif>();
        break;
    case ftMacIcon:
        exporter = std::make_unique<TExportIcns>();
        break;
    // Both types share one class, which picks the variant from the file name during the export.
    case ftJpg2000:
    case ftJpg2000CS:
        exporter = std::make_unique<TExportJpeg2000>();
        break;
    case ftVel:
        exporter = std::make_unique<TExportVel>();
        break;
    case ftTiff:
        exporter = std::make_unique<TExportTiff>();
        break;
    case ftXpm:
        exporter = std::make_unique<TExportXpm>();
        break;
    case ftApng:
        exporter = std::make_unique<TExportAPNG>();
        break;
    default:
        return nullptr;
    }
    return exporter;
}

} // namespace

std::unique_ptr<TExport> TExporterFactory::CreateExporter(TFileTypes Type)
{
    std::unique_ptr<TExport> exporter = NewExporter(Type);
    // A type without exporter gives null, which is passed on as it is.
    if (exporter)
        exporter->SetDPI(DefaultDPI());
    return exporter;
}

std::unique_ptr<TExport> TExporterFactory::CreateExporter(TFileTypes Type, int DPI, uint32_t Background)
{
    std::unique_ptr<TExport> exporter = NewExporter(Type);
    if (exporter) {
        exporter->SetDPI(DPI);
        // Once set, this value keeps Background() from calling the hook.
        exporter->SetBackground(Background);
    }
    return exporter;
}

std::unique_ptr<TExport> TExporterFactory::CreateExporter(const QString& Extension)
{
    // Goes through the form that reads the settings, so the resolution is the user's DPI setting.
    return CreateExporter(TypeFromExtension(Extension));
}

} // namespace velto
