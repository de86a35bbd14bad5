/*
 * Writes and reads animated PNGs by taking still PNGs apart and putting them together again, so
 * pixel compression stays in TPngCodec. Save encodes each frame as a still PNG, lifts out its zlib
 * stream and wraps it in animation chunks. Load sorts a file's chunks into per-frame streams
 * without decoding pixels. Composite, which needs a successful Load first, rebuilds a small PNG
 * for each frame it draws and paints it on FCanvas. FCanvas, FUnder and FCanvasFrame carry the
 * picture from one Composite call to the next, so playing forward is cheap and stepping back
 * replays from frame 0.
 */
#include "Platform/ApngCodec.h"

#include "Platform/ByteOrder.h"
#include "Platform/PngCodec.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velto {

namespace {

const char Signature[8] = {char(0x89), 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The length field counts the body alone, while the CRC covers type and body. That is why start is
// taken after the length has been written.
void PutChunk(QByteArray& out, const char* type, const QByteArray& body)
{
    PutBe32(out, uint32_t(body.size()));
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(body);
    const auto* p = reinterpret_cast<const Bytef*>(out.constData() + start);
    PutBe32(out, uint32_t(crc32(0L, p, uInt(out.size() - start))));
}

// Calls visit(type, body, wholeChunk) for every complete chunk after the signature;
// false when a chunk runs past the end before IEND.
template <typename Visit> bool WalkChunks(const QByteArray& data, Visit visit)
{
    // Twelve bytes are the least a chunk can take: length, type and CRC around an empty body. The
    // length is compared by subtraction, so a huge value cannot push the sum past the end. A
    // visitor that returns false stops the walk with result true; running out of data gives false.
    qsizetype pos = 8;
    while (pos + 12 <= data.size()) {
        const uint32_t length = Be32(data.constData() + pos);
        if (length > 0x7FFFFFFFu || qsizetype(length) > data.size() - pos - 12)
            return false;
        const QByteArray type = data.mid(pos + 4, 4);
        const QByteArray body = data.mid(pos + 8, qsizetype(length));
        const QByteArray whole = data.mid(pos, qsizetype(length) + 12);
        if (!visit(type, body, whole))
            return true;
        pos += qsizetype(length) + 12;
    }
    return false;
}

QByteArray FrameControl(uint32_t sequence, const TGPBitmap& frame, TApngTiming& timing)
{
    // A frame without a FrameRate entry gets 1/3 second and leaves FrameNo where it was.
    uint16_t num = 1, den = 3;
    if (timing.FrameNo >= 0 && size_t(timing.FrameNo) < timing.FrameRate.size()) {
        const double hundredths = timing.FrameRate[size_t(timing.FrameNo)] * 100.0;
        // Halves go to the even neighbour: 0.125 s is 12/100.
        const double clamped = std::isfinite(hundredths) ? std::clamp(hundredths, 0.0, 65535.0) : 0.0;
        // The numerator has 16 bits, so with hundredths the longest delay is 655.35 s. Infinite or
        // NaN times become 0 before the conversion to an integer.
        num = uint16_t(std::lrint(clamped));
        den = 100;
        // The position lives in the caller's timing, so after a three-frame save that began at 0
        // it stands at 3.
        ++timing.FrameNo;
    }
    QByteArray body;
    PutBe32(body, sequence);
    PutBe32(body, uint32_t(frame.GetWidth()));
    PutBe32(body, uint32_t(frame.GetHeight()));
    PutBe32(body, 0);
    PutBe32(body, 0);
    PutBe16(body, num);
    PutBe16(body, den);
    body.append(char(TApngCodec::doNone));
    body.append(char(TApngCodec::boSource));
    return body;
}

// The joined IDAT payload and the IHDR body of a PNG we encoded ourselves.
bool SplitPng(const QByteArray& png, QByteArray& ihdr, QByteArray& idat)
{
    ihdr.clear();
    idat.clear();
    // An encoder may spread one zlib stream over several IDAT chunks; joining the bodies in order
    // restores it, and an fdAT chunk can then carry it whole.
    WalkChunks(png, [&](const QByteArray& type, const QByteArray& body, const QByteArray&) {
        if (type == "IHDR")
            ihdr = body;
        else if (type == "IDAT")
            idat.append(body);
        return type != "IEND";
    });
    return ihdr.size() == 13 && !idat.isEmpty();
}

// Example: half-covered white (alpha 128) over opaque black gives dw = 255 * 127 = 32385 and
// outA255 = 65025, hence alpha 255 and channels of 128. The early return for sa == 0 also keeps
// outA255 above zero for the division, and the largest sum, about 16.6 million, fits 32 bits.
uint32_t BlendOver(uint32_t dst, uint32_t src)
{
    const uint32_t sa = src >> 24;
    if (sa == 255)
        return src;
    if (sa == 0)
        return dst;
    const uint32_t da = dst >> 24;
    // Non-premultiplied "over": alpha and colour weighted by their coverage.
    const uint32_t dw = da * (255 - sa); // destination weight, scaled by 255
    const uint32_t outA255 = sa * 255 + dw;
    const uint32_t outA = (outA255 + 127) / 255;
    auto channel = [&](int shift) {
        const uint32_t s = (src >> shift) & 0xFF;
        const uint32_t d = (dst >> shift) & 0xFF;
        return (s * sa * 255 + d * dw + outA255 / 2) / outA255;
    };
    return (outA << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

} // namespace

bool TApngCodec::Save(const std::vector<TGPBitmap>& frames, TApngTiming& timing, QByteArray& out)
{
    out.clear();
    if (frames.empty())
        return false;
    for (const TGPBitmap& frame : frames)
        if (frame.IsNull())
            return false;
    // A single frame takes no delay, so timing is left untouched.
    if (frames.size() == 1)
        return TPngCodec::Encode(frames[0], out);

    int width = 0, height = 0;
    for (const TGPBitmap& frame : frames) {
        width = std::max(width, frame.GetWidth());
        height = std::max(height, frame.GetHeight());
    }
    // The first frame sets the canvas, so it grows to the largest frame (transparent
    // where it had no pixels); later frames keep their own size at offset 0.
    TGPBitmap first = frames[0];
    if (first.GetWidth() != width || first.GetHeight() != height) {
        first = TGPBitmap(width, height);
        if (first.IsNull())
            return false;
        for (int y = 0; y < frames[0].GetHeight(); ++y)
            std::memcpy(first.ScanLine(y), frames[0].ScanLine(y), size_t(frames[0].GetWidth()) * 4);
    }

    // The file is built aside and handed over at the end; after a failure out stays empty.
    QByteArray result(Signature, 8);
    // One counter numbers fcTL and fdAT chunks together, as the format demands. Three frames give
    // fcTL 0, fcTL 1, fdAT 2, fcTL 3, fdAT 4; the IDAT of the first frame takes no number.
    uint32_t sequence = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const TGPBitmap& frame = i == 0 ? first : frames[i];
        QByteArray png, ihdr, idat;
        if (!TPngCodec::Encode(frame, png) || !SplitPng(png, ihdr, idat))
            return false;
        // A PNG has one IHDR, so the later streams are read with the first frame's depth and
        // colour type. acTL has to come before IDAT, and the fcTL ahead of IDAT is what makes the
        // main image frame 0.
        if (i == 0) {
            PutChunk(result, "IHDR", ihdr);
            QByteArray actl;
            PutBe32(actl, uint32_t(frames.size()));
            PutBe32(actl, timing.RepeatAPNG ? 0 : 1);
            PutChunk(result, "acTL", actl);
            PutChunk(result, "fcTL", FrameControl(sequence++, frame, timing));
            PutChunk(result, "IDAT", idat);
        } else {
            PutChunk(result, "fcTL", FrameControl(sequence++, frame, timing));
            QByteArray fdat;
            PutBe32(fdat, sequence++);
            fdat.append(idat);
            PutChunk(result, "fdAT", fdat);
        }
    }
    PutChunk(result, "IEND", {});
    out = result;
    return true;
}

bool TApngCodec::Load(const QByteArray& data, TApngTiming& timing)
{
    // Old contents go first, so after a failed load FrameCount is 0 and Composite returns nothing.
    FAnimated = false;
    FStill.clear();
    FFrames.clear();
    FCanvas = TGPBitmap();
    FUnder = TGPBitmap();
    FCanvasFrame = -1;
    if (!TPngCodec::IsPng(data))
        return false;

    QByteArray ihdr, shared;
    std::vector<TFrame> frames;
    // idatIsFrame records whether an fcTL came before the first IDAT. If none did, the main image
    // is just a fallback for still viewers and not part of the animation.
    bool haveActl = false, seenIdat = false, idatIsFrame = false, bad = false, ended = false;
    uint32_t plays = 0;
    const bool complete =
        WalkChunks(data, [&](const QByteArray& type, const QByteArray& body, const QByteArray& whole) {
            if (ihdr.isEmpty()) {
                if (type != "IHDR" || body.size() != 13) {
                    bad = true;
                    return false;
                }
                ihdr = body;
            } else if (type == "acTL") {
                // An acTL after the image data is ignored. Its frame count matters only as being
                // above zero; the number of frames comes from the fcTL chunks found.
                if (!seenIdat && body.size() == 8) {
                    haveActl = Be32(body.constData()) > 0;
                    plays = Be32(body.constData() + 4);
                }
            } else if (type == "fcTL") {
                if (body.size() != 26) {
                    bad = true;
                    return false;
                }
                TFrame frame;
                frame.Width = Be32(body.constData() + 4);
                frame.Height = Be32(body.constData() + 8);
                frame.X = Be32(body.constData() + 12);
                frame.Y = Be32(body.constData() + 16);
                frame.DelayNum = Be16(body.constData() + 20);
                frame.DelayDen = Be16(body.constData() + 22);
                frame.Dispose = uint8_t(body[24]);
                frame.Blend = uint8_t(body[25]);
                // The sums are made in 64 bits because X = 0xFFFFFFFF with Width = 1 would wrap to
                // 0 in 32. Composite relies on this check: it writes to canvas rows without
                // testing bounds again.
                const uint64_t canvasW = Be32(ihdr.constData()), canvasH = Be32(ihdr.constData() + 4);
                if (frame.Width == 0 || frame.Height == 0 || uint64_t(frame.X) + frame.Width > canvasW ||
                    uint64_t(frame.Y) + frame.Height > canvasH || frame.Dispose > doPrevious || frame.Blend > boOver) {
                    bad = true;
                    return false;
                }
                if (!seenIdat)
                    idatIsFrame = true;
                frames.push_back(std::move(frame));
            } else if (type == "IDAT") {
                seenIdat = true;
                if (idatIsFrame && frames.size() == 1)
                    frames[0].Data.append(body);
            } else if (type == "fdAT") {
                // fdAT data belongs to the latest fcTL. It is refused before any fcTL, and also
                // for a first frame whose pixels come from IDAT.
                if (body.size() < 4 || frames.empty() || (idatIsFrame && frames.size() == 1)) {
                    bad = true;
                    return false;
                }
                // The first four bytes are the sequence number and not part of the zlib stream.
                frames.back().Data.append(body.mid(4));
            } else if (type == "IEND") {
                ended = true;
                return false;
            } else if (!seenIdat) {
                // Chunks are kept whole, with length and CRC, so DecodeFrame can append them
                // unchanged.
                shared.append(whole);
            }
            return true;
        });
    if (bad || ihdr.isEmpty() || !seenIdat || (!complete && !ended))
        return false;
    FIhdr = ihdr;
    FShared = shared;
    FWidth = Be32(ihdr.constData());
    FHeight = Be32(ihdr.constData() + 4);

    // A frame whose data never arrived ends the animation there.
    while (!frames.empty() && frames.back().Data.isEmpty())
        frames.pop_back();
    // Empty frames at the end have been dropped by now; one in the middle fails the load, since
    // later frames build on it.
    for (const TFrame& frame : frames)
        if (frame.Data.isEmpty())
            return false;

    // A still file is kept as it came and decoded when Composite asks for it, so damaged pixel
    // data shows up there and not here.
    if (!haveActl || frames.empty()) {
        FStill = data;
        timing.FrameRate.clear();
        timing.LoopCount = 0;
        return true;
    }
    FAnimated = true;
    FFrames = std::move(frames);
    timing.FrameRate.clear();
    timing.FrameRate.reserve(FFrames.size());
    // A zero denominator counts as 100, as the APNG format says: 5/0 is 0.05 s.
    for (const TFrame& frame : FFrames)
        timing.FrameRate.push_back(double(frame.DelayNum) / double(frame.DelayDen == 0 ? 100 : frame.DelayDen));
    timing.LoopCount = int(std::min<uint32_t>(plays, 0x7FFFFFFFu));
    return true;
}

// Makes a complete PNG out of one frame. Width and height replace the first 8 bytes of IHDR, while
// the other five (depth, colour type, compression, filter, interlace) hold for every frame. The
// shared chunks go before IDAT because a palette must precede the pixels.
std::optional<TGPBitmap> TApngCodec::DecodeFrame(const TFrame& frame) const
{
    QByteArray header = FIhdr;
    QByteArray size;
    PutBe32(size, frame.Width);
    PutBe32(size, frame.Height);
    header.replace(0, 8, size);
    QByteArray png(Signature, 8);
    PutChunk(png, "IHDR", header);
    png.append(FShared);
    PutChunk(png, "IDAT", frame.Data);
    PutChunk(png, "IEND", {});
    auto bitmap = TPngCodec::Decode(png);
    // Composite copies rows of frame.Width pixels from the result, so a bitmap of another size
    // must not get through.
    if (!bitmap || bitmap->GetWidth() != int(frame.Width) || bitmap->GetHeight() != int(frame.Height))
        return std::nullopt;
    return bitmap;
}

std::optional<TGPBitmap> TApngCodec::Composite(int index)
{
    if (index < 0 || index >= FrameCount())
        return std::nullopt;
    if (!FAnimated)
        return TPngCodec::Decode(FStill);
    // After frame 5, a request for 7 draws 6 and 7, a request for 5 draws nothing, and a request
    // for 2 starts again from an empty canvas.
    if (FCanvas.IsNull() || index < FCanvasFrame) {
        FCanvas = TGPBitmap(int(FWidth), int(FHeight));
        if (FCanvas.IsNull())
            return std::nullopt;
        FCanvasFrame = -1;
    }
    while (FCanvasFrame < index) {
        // A frame's disposal waits until the next one is due; until then FCanvas must still hold
        // the picture as shown. doNone leaves the pixels alone.
        if (FCanvasFrame >= 0) {
            const TFrame& shown = FFrames[size_t(FCanvasFrame)];
            // The first frame has nothing before it, so "previous" means "background".
            const uint8_t dispose =
                FCanvasFrame == 0 && shown.Dispose == doPrevious ? uint8_t(doBackground) : shown.Dispose;
            for (uint32_t y = shown.Y; y < shown.Y + shown.Height; ++y) {
                uint32_t* row = FCanvas.ScanLine(int(y)) + shown.X;
                if (dispose == doBackground)
                    std::fill(row, row + shown.Width, 0u);
                else if (dispose == doPrevious && !FUnder.IsNull())
                    std::memcpy(row, FUnder.ScanLine(int(y)) + shown.X, size_t(shown.Width) * 4);
            }
        }
        const int next = FCanvasFrame + 1;
        const TFrame& frame = FFrames[size_t(next)];
        // Taken after the previous frame's disposal and before this one is drawn, which is the
        // state doPrevious has to bring back. Frame 0 needs no copy, as its doPrevious is treated
        // as doBackground.
        if (frame.Dispose == doPrevious && next > 0)
            FUnder = FCanvas.Clone();
        const auto pixels = DecodeFrame(frame);
        // The canvas may already have lost the previous frame's area, so it is dropped and the
        // next call starts from frame 0.
        if (!pixels) {
            FCanvas = TGPBitmap();
            FCanvasFrame = -1;
            return std::nullopt;
        }
        // Frame 0 lands on an empty canvas, where blending would show the same picture as a plain
        // copy.
        const bool over = frame.Blend == boOver && next > 0;
        for (uint32_t y = 0; y < frame.Height; ++y) {
            const uint32_t* src = pixels->ScanLine(int(y));
            uint32_t* dst = FCanvas.ScanLine(int(frame.Y + y)) + frame.X;
            if (over)
                for (uint32_t x = 0; x < frame.Width; ++x)
                    dst[x] = BlendOver(dst[x], src[x]);
            else
                std::memcpy(dst, src, size_t(frame.Width) * 4);
        }
        FCanvasFrame = next;
    }
    return FCanvas.Clone();
}

} // namespace velto
