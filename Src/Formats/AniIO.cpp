/*
 * Converts between an animated-cursor document and a RIFF "ACON" file. Saving first reduces the
 * frames to distinct pictures plus optional rate and sequence tables, then writes texts, header,
 * tables and pictures in that order. Loading collects the chunks into the same member tables,
 * checks the total pixel count, and only then expands the steps into frames of the document.
 * TIcoIO encodes and decodes the single pictures as cursor files. The tables are shared working
 * state, so each load or save has to refill them before they are used.
 */
#include "Formats/AniIO.h"

#include "Formats/IcoIO.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Platform/ByteOrder.h"
#include "Platform/CodePage.h"
#include "Services/Core/Language.h"

#include <QBuffer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velto {

namespace {

// A chunk: identifier, little-endian size, data, and a zero pad byte after data of
// odd size.
void PutChunk(QByteArray& out, const char* id, const QByteArray& data)
{
    // The size field leaves out the pad: 5 data bytes are stored with size 5 but take 4 + 4 + 5 +
    // 1 = 14 bytes.
    out.append(id, 4);
    PutLe32(out, uint32_t(data.size()));
    out.append(data);
    if (data.size() % 2)
        out.append('\0');
}

// Walks the chunks of a RIFF body. Visit gets the identifier and the data; false when
// a chunk runs past the end.
template <typename TVisit> bool WalkChunks(const QByteArray& body, TVisit visit)
{
    qsizetype pos = 0;
    while (pos < body.size()) {
        // Fewer than 8 bytes cannot hold an identifier and a size, so stray bytes at the end make
        // the walk fail.
        if (body.size() - pos < 8)
            return false;
        const QByteArray id = body.mid(pos, 4);
        const uint32_t size = Le32(body.constData() + pos + 4);
        // The size is compared with what remains rather than added to pos, so a huge value cannot
        // overflow. A missing pad after the last chunk is accepted: in a 13-byte body with size 5,
        // pos becomes 14 and the loop simply ends.
        if (size > uint64_t(body.size() - pos - 8))
            return false;
        visit(id, body.mid(pos + 8, qsizetype(size)));
        // The next chunk follows the data and its pad, whatever the visitor read.
        pos += 8 + qsizetype(size) + qsizetype(size % 2);
    }
    return true;
}

// Text ends at the first zero byte, or at the end of the chunk if there is none.
QString TextOf(const QByteArray& data)
{
    const qsizetype end = data.indexOf('\0');
    return TCodePage::FromWindows1252(end < 0 ? data : data.left(end));
}

// The cut is made on the encoded bytes, so the chunk data is at most 2001 bytes with its
// terminator.
QByteArray TextChunk(const QString& text)
{
    return TCodePage::ToWindows1252(text).left(2000) + QByteArray(1, '\0');
}

} // namespace

uint32_t TAniIO::SecToJiff(double Seconds)
{
    // With the default rounding mode, 0.125 s is 7.5 jiffies and becomes 8, while 0.375 s is 22.5
    // and becomes 22.
    const double jiffies = std::nearbyint(Seconds * 60);
    // Written as a negation so that NaN, which fails every comparison, also gives 0.
    if (!(jiffies > 0))
        return 0;
    // Converting a double beyond the range of uint32_t is undefined, so large values are clamped
    // first.
    if (jiffies >= double(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return uint32_t(jiffies);
}

// Steps beyond the rate table, or all steps when there is none, use the rate from the header.
double TAniIO::GetRateInSec(size_t Step) const
{
    return JiffToSec(Step < FRate.size() ? FRate[Step] : DefaultRate);
}

bool TAniIO::CanSave(TVTMultiImage& Img)
{
    const TVTImage* first = Img.GetImageCount() > 0 ? Img.GetImage(0) : nullptr;
    if (first && first->GetWidth() <= 256 && first->GetHeight() <= 256)
        return true;
    ShowMessage(Lang.ReadMessage("msgNoImgWin", "The icon/cursor doesn't contain images that are compatible with the "
                                                "Windows icon/cursor format!"),
                TMsgDlgType::mtError);
    return false;
}

// Fills FRate, FSeq and Pictures, which borrows its pointers from Img. Frames A, B, A lasting 10,
// 10 and 20 jiffies give pictures A, B, rates 10, 10, 20 and sequence 0, 1, 0. A frame that is not
// a TVTImageAni makes it fail.
bool TAniIO::CreateFrames(const TVTAni& Img, std::vector<const TVTImage*>& Pictures)
{
    FRate.clear();
    FSeq.clear();
    for (int i = 0; i < Img.GetImageCount(); ++i) {
        const auto* frame = dynamic_cast<const TVTImageAni*>(Img.GetImage(i));
        if (!frame)
            return false;
        // At least one jiffy is stored, even where the frame's time rounds to 0.
        FRate.push_back(std::max<uint32_t>(1, SecToJiff(frame->GetFrameRate())));
    }
    // Equal rates need no table, because the header's single rate then covers every step.
    if (std::all_of(FRate.begin(), FRate.end(), [&](uint32_t rate) { return rate == FRate.front(); }))
        FRate.clear();
    for (int i = 0; i < Img.GetImageCount(); ++i) {
        const TVTImage* frame = Img.GetImage(i);
        size_t index = 0;
        while (index < Pictures.size() && !Pictures[index]->IsEqual(*frame))
            ++index;
        if (index == Pictures.size())
            Pictures.push_back(frame);
        FSeq.push_back(uint32_t(index));
    }
    // When no picture repeats, the sequence would just count 0, 1, 2 and so on, so it is left out.
    if (Pictures.size() == size_t(Img.GetImageCount()))
        FSeq.clear();
    return true;
}

bool TAniIO::SaveFrames(const TVTAni& Img, const std::vector<const TVTImage*>& Pictures, QByteArray& Out)
{
    QByteArray list("fram");
    for (const TVTImage* picture : Pictures) {
        // Each picture travels as a cursor file of its own, always in BMP form.
        TVTCursor cursor;
        cursor.FVerbose = false;
        auto frame = TVTImageCursor::Create(picture->GetWidth(), picture->GetHeight(), picture->FDataType);
        frame->Copy(*picture);
        auto& cursorFrame = static_cast<TVTImageCursor&>(*frame);
        cursorFrame.FCompress = false;
        cursorFrame.FHotSpotX = Img.FHotSpotX;
        cursorFrame.FHotSpotY = Img.FHotSpotY;
        if (cursor.AddNewImage(frame) < 0)
            return false;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        TIcoIO io(false);
        if (!io.SaveToStream(cursor, buffer))
            return false;
        PutChunk(list, "icon", buffer.data());
    }
    // The "fram" list type at the start of the data is counted in the chunk's size.
    PutChunk(Out, "LIST", list);
    return true;
}

bool TAniIO::SaveToStream(TVTMultiImage& Img, QIODevice& Stream)
{
    auto* ani = dynamic_cast<TVTAni*>(&Img);
    if (!ani || !CanSave(Img))
        return false;
    std::vector<const TVTImage*> pictures;
    // This must come before the header, which depends on the number of pictures and on whether the
    // tables are empty.
    if (!CreateFrames(*ani, pictures) || pictures.empty())
        return false;

    QByteArray body("ACON");
    if (!ani->FName.isEmpty() || !ani->FArtist.isEmpty()) {
        QByteArray info("INFO");
        PutChunk(info, "INAM", TextChunk(ani->FName));
        PutChunk(info, "IART", TextChunk(ani->FArtist));
        PutChunk(body, "LIST", info);
    }
    const TVTImage& first = *ani->GetImage(0);
    const auto* firstAni = static_cast<const TVTImageAni*>(&first);
    QByteArray header;
    // The header starts with its own length: nine fields of 4 bytes, 36 in all.
    PutLe32(header, 36);
    PutLe32(header, uint32_t(pictures.size()));
    PutLe32(header, uint32_t(ani->GetImageCount()));
    PutLe32(header, uint32_t(first.GetWidth()));
    PutLe32(header, uint32_t(first.GetHeight()));
    PutLe32(header, uint32_t(first.FDataType));
    PutLe32(header, 1);
    // When the rates differ, the rate table written below holds the real values and this field
    // gets a fixed 10.
    PutLe32(header, FRate.empty() ? std::max<uint32_t>(1, SecToJiff(firstAni->GetFrameRate())) : 10);
    // Bit 0 says that the pictures are icon or cursor files, bit 1 that a sequence table is
    // present.
    PutLe32(header, FSeq.empty() ? 1 : 3);
    PutChunk(body, "anih", header);
    auto table = [](const std::vector<uint32_t>& values) {
        QByteArray data;
        for (uint32_t value : values)
            PutLe32(data, value);
        return data;
    };
    if (!FRate.empty())
        PutChunk(body, "rate", table(FRate));
    if (!FSeq.empty())
        PutChunk(body, "seq ", table(FSeq));
    if (!SaveFrames(*ani, pictures, body))
        return false;

    QByteArray file("RIFF");
    // The RIFF size includes "ACON" but not the 8 bytes before it. No pad is needed, since every
    // chunk in the body already ends on an even length.
    PutLe32(file, uint32_t(body.size()));
    file.append(body);
    return Stream.write(file) == file.size();
}

void TAniIO::LoadFrames(const QByteArray& List, std::vector<std::unique_ptr<TVTImage>>& Pictures, int& HotSpotX,
                        int& HotSpotY)
{
    WalkChunks(List, [&](const QByteArray& id, const QByteArray& data) {
        if (id != "icon")
            return;
        // The slot stays even when the picture is refused, so that sequence entries keep
        // naming the file's frames.
        Pictures.emplace_back();
        TVTCursor cursor;
        cursor.FVerbose = false;
        QByteArray copy = data;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        TIcoIO io(false);
        if (!io.LoadFromStream(buffer, cursor) || cursor.GetImageCount() == 0)
            return;
        const TVTImage& image = *cursor.GetImage(0);
        // Later pictures must match the size and depth of the one in the first slot. For the first
        // icon that slot is the empty one just added, so the test is skipped.
        if (!Pictures.empty() && Pictures.front() &&
            (Pictures.front()->GetWidth() != image.GetWidth() || Pictures.front()->GetHeight() != image.GetHeight() ||
             Pictures.front()->FDataType != image.FDataType))
            return;
        auto picture = TVTImageAni::Create(image.GetWidth(), image.GetHeight(), image.FDataType);
        picture->Copy(image);
        // The document has one hot spot, and the last accepted picture decides it.
        if (const auto* hot = dynamic_cast<const TVTImageCursor*>(&image)) {
            HotSpotX = hot->FHotSpotX;
            HotSpotY = hot->FHotSpotY;
        }
        Pictures.back() = std::move(picture);
    });
}

bool TAniIO::LoadChunks(const QByteArray& File, std::vector<std::unique_ptr<TVTImage>>& Pictures, int& HotSpotX,
                        int& HotSpotY)
{
    // Skips "RIFF", the size and "ACON", 4 bytes each, which LoadFromStream has checked to be
    // there.
    return WalkChunks(File.mid(12), [&](const QByteArray& id, const QByteArray& data) {
        if (id == "LIST") {
            if (data.startsWith("INFO"))
                WalkChunks(data.mid(4), [&](const QByteArray& sub, const QByteArray& text) {
                    if (sub == "INAM")
                        FName = TextOf(text);
                    else if (sub == "IART")
                        FArtist = TextOf(text);
                });
            else if (data.startsWith("fram"))
                LoadFrames(data.mid(4), Pictures, HotSpotX, HotSpotY);
        } else if (id == "anih") {
            // The rate is the eighth 4-byte field, at offset 28, so 32 bytes are enough to read
            // it.
            if (data.size() >= 32)
                DefaultRate = Le32(data.constData() + 28);
        } else if (id == "rate" || id == "seq ") {
            std::vector<uint32_t>& table = id == "rate" ? FRate : FSeq;
            // An incomplete entry at the end of a table is ignored.
            for (qsizetype at = 0; at + 4 <= data.size(); at += 4)
                table.push_back(Le32(data.constData() + at));
        }
    });
}

bool TAniIO::LoadFromStream(QIODevice& Stream, TVTMultiImage& Img)
{
    auto* ani = dynamic_cast<TVTAni*>(&Img);
    // The size is checked before readAll, so an oversized file is never brought into memory.
    if (!ani || Stream.size() - Stream.pos() > MaxFileSize)
        return false;
    // The object may have been used before, and LoadChunks appends to the tables, so old entries
    // would shift the new ones.
    FRate.clear();
    FSeq.clear();
    DefaultRate = 0;
    FName.clear();
    FArtist.clear();
    const QByteArray file = Stream.readAll();
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "ACON")
        return false;
    std::vector<std::unique_ptr<TVTImage>> pictures;
    int hotSpotX = 0, hotSpotY = 0;
    if (!LoadChunks(file, pictures, hotSpotX, hotSpotY))
        return false;

    // Pixels are counted per step, not per stored picture, before any frame is made. One 256 x 256
    // picture has 65,536 pixels, so a sequence may name it 4096 times and no more.
    int64_t totalPixels = 0;
    auto count = [&](const std::unique_ptr<TVTImage>& picture) {
        if (picture)
            totalPixels += int64_t(picture->GetWidth()) * picture->GetHeight();
    };
    if (!FSeq.empty()) {
        for (uint32_t index : FSeq)
            if (index < pictures.size())
                count(pictures[index]);
    } else {
        for (const auto& picture : pictures)
            count(picture);
    }
    if (totalPixels > MaxTotalPixels)
        return false;

    auto addFrame = [&](const TVTImage& picture, size_t step) {
        auto frame = TVTImageAni::Create(picture.GetWidth(), picture.GetHeight(), picture.FDataType);
        frame->Copy(picture);
        // The rate belongs to the step, not the picture, so a picture shown twice can have two
        // durations, and dropped steps do not shift the rates of the others.
        static_cast<TVTImageAni&>(*frame).SetFrameRate(GetRateInSec(step));
        ani->AddNewImage(frame);
    };
    if (!FSeq.empty()) {
        // Steps naming no picture are dropped.
        for (size_t step = 0; step < FSeq.size(); ++step)
            if (FSeq[step] < pictures.size() && pictures[FSeq[step]])
                addFrame(*pictures[FSeq[step]], step);
    } else {
        for (size_t index = 0; index < pictures.size(); ++index)
            if (pictures[index])
                addFrame(*pictures[index], index);
    }
    if (ani->GetImageCount() == 0)
        return false;
    ani->FHotSpotX = hotSpotX;
    ani->FHotSpotY = hotSpotY;
    ani->FName = FName;
    ani->FArtist = FArtist;
    ani->Select(0);
    return true;
}

} // namespace velto
