/*
 * Reads and writes colour lists in three palette file kinds. TPalette picks a TPaletteIO subclass,
 * by extension when loading and by the type argument when saving; that object opens the file and
 * passes it to its own LoadFromStream or SaveToStream. LoadFromFile reads into a temporary palette
 * and replaces the caller's only on success, so a stream reader may fail halfway. Colours are held
 * as 0xAARRGGBB; readers set alpha to 255 and writers drop it.
 */
#include "Formats/PaletteIO.h"

#include "Model/Convert.h"
#include "Platform/ByteCursor.h"
#include "Platform/SafeFile.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <optional>

namespace velto {

namespace {

// The next big-endian word of the stream, or nothing at its end.
std::optional<uint16_t> ReadWordBE(QIODevice& stream)
{
    QByteArray bytes;
    if (!ReadExact(stream, 2, bytes))
        return std::nullopt;
    return Be16(bytes.constData());
}

uint32_t Opaque(int r, int g, int b)
{
    return 0xFF000000u | (uint32_t(r & 0xFF) << 16) | (uint32_t(g & 0xFF) << 8) | uint32_t(b & 0xFF);
}

int Red(uint32_t c)
{
    return int((c >> 16) & 0xFF);
}
int Green(uint32_t c)
{
    return int((c >> 8) & 0xFF);
}
int Blue(uint32_t c)
{
    return int(c & 0xFF);
}

// One colour record of a swatch file: a colour space and four value words.
uint32_t AcoColor(uint16_t space, uint16_t w, uint16_t x, uint16_t y, uint16_t z)
{
    int r = 0, g = 0, b = 0;
    switch (space) {
    case 0:
        // The high byte of each word is the 8-bit value: PutAcoRecord stores 0x80 as 0x8000, and
        // the shift gives 0x80 back.
        return Opaque(w >> 8, x >> 8, y >> 8);
    case 1:
        // Integer division scales full-range words to degrees and percent: 65535 / 182 = 360 and
        // 65535 / 655 = 100.
        TConvertColor::HSBToRGB(w / 182, x / 655, y / 655, r, g, b);
        return Opaque(r, g, b);
    case 2:
        // Ink words run backwards: 0 gives 100 percent ink, 65535 gives 100 - 100 = 0.
        TConvertColor::CMYKToRGB(100 - w / 655, 100 - x / 655, 100 - y / 655, 100 - z / 655, r, g, b);
        return Opaque(r, g, b);
    case 8: {
        // Larger values are darker: 0 gives 255, 5000 gives 255 - 128 = 127, and from 9945 up the
        // min holds the level at 0.
        const int level = 255 - std::min(w / 39, 255);
        return Opaque(level, level, level);
    }
    default:
        // A colour space not handled above becomes opaque black instead of an error, so the
        // records after it can still be read.
        return 0xFF000000u;
    }
}

// Reads from a span the caller has checked to hold the record's ten bytes.
uint32_t ReadAcoRecord(TByteCursor& record)
{
    uint16_t words[5] = {};
    // All five words are taken even when the space uses fewer, which leaves the cursor at the next
    // record.
    for (uint16_t& word : words)
        record.Be16(word);
    return AcoColor(words[0], words[1], words[2], words[3], words[4]);
}

void PutAcoRecord(QByteArray& out, uint32_t color)
{
    PutBe16(out, 0);
    PutBe16(out, uint32_t(Red(color)) * 256);
    PutBe16(out, uint32_t(Green(color)) * 256);
    PutBe16(out, uint32_t(Blue(color)) * 256);
    PutBe16(out, 0);
}

bool WriteAll(QIODevice& stream, const QByteArray& data)
{
    return stream.write(data) == data.size();
}

} // namespace

void TPalette::SetColor(uint32_t index, uint32_t color)
{
    if (index < FColorNumber)
        FColors[index] = color;
}

void TPalette::SetColorName(uint32_t index, const QString& name)
{
    if (index < FColorNumber)
        FColorNames[index] = name;
}

void TPalette::SetColorNumber(uint32_t count)
{
    // FColorNumber and the sizes of both vectors must stay equal, because the accessors check an
    // index against FColorNumber alone. Shrinking drops the entries at the end.
    FColorNumber = count;
    FColors.resize(count, 0);
    FColorNames.resize(count);
}

static std::unique_ptr<TPaletteIO> ReaderFor(const QString& fileName, bool verbose)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == "pal")
        return std::make_unique<TPalIO>(verbose);
    if (ext == "act")
        return std::make_unique<TActIO>(verbose);
    if (ext == "aco")
        return std::make_unique<TAcoIO>(verbose);
    // An unknown extension makes TPalette::LoadFromFile return false without a message.
    return nullptr;
}

bool TPalette::LoadFromFile(const QString& fileName)
{
    const auto reader = ReaderFor(fileName, FVerbose);
    return reader && reader->LoadFromFile(fileName, *this);
}

bool TPalette::SaveToFile(const QString& fileName, TPaletteType paletteType)
{
    std::unique_ptr<TPaletteIO> writer;
    switch (paletteType) {
    case ptPal:
        writer = std::make_unique<TPalIO>(true);
        break;
    case ptAct:
        writer = std::make_unique<TActIO>(true);
        break;
    case ptAco:
        writer = std::make_unique<TAcoIO>(true);
        break;
    }
    return writer && writer->SaveToFile(*this, fileName);
}

void TPaletteIO::InvalidPalette() const
{
    if (FVerbose)
        ShowMessageDlg(Lang.ReadMessage("msgInvalidPal", "Invalid palette file!"), TMsgDlgType::mtWarning,
                       TMsgDlgBtn::mbOK);
}

bool TPaletteIO::LoadFromFile(const QString& fileName, TPalette& palette)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Takes over the caller's verbose flag, since the move below replaces the whole object, flag
    // included.
    TPalette loaded(palette.Verbose());
    if (!LoadFromStream(file, loaded))
        return false;
    palette = std::move(loaded);
    return true;
}

bool TPaletteIO::SaveToFile(const TPalette& palette, const QString& fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!SaveToStream(palette, file)) {
        file.cancelWriting();
        return false;
    }
    return CommitSaveFile(file);
}

bool TPalIO::LoadFromStream(QIODevice& stream, TPalette& palette)
{
    QByteArray header;
    // The tags sit at offsets 0, 8 and 12 and the colour count at 22. The two size fields, at 4
    // and 16, are not compared with anything.
    if (!ReadExact(stream, 24, header) || header.first(4) != "RIFF" || header.sliced(8, 4) != "PAL " ||
        header.sliced(12, 4) != "data") {
        InvalidPalette();
        return false;
    }
    const uint16_t count = Le16(header.constData() + 22);
    QByteArray entries;
    if (!ReadExact(stream, qint64(count) * 4, entries))
        return false;
    palette.SetColorNumber(count);
    const auto* entry = reinterpret_cast<const uint8_t*>(entries.constData());
    for (uint32_t i = 0; i < count; ++i, entry += 4)
        palette.SetColor(i, Opaque(entry[0], entry[1], entry[2]));
    return true;
}

bool TPalIO::SaveToStream(const TPalette& palette, QIODevice& stream)
{
    const uint32_t count = std::min<uint32_t>(palette.ColorNumber(), 0xFFFF);
    QByteArray out("RIFF");
    // The size counts what follows it: 4 bytes for the form tag, 8 for the chunk header, 4 for
    // version and count, then 4 a colour. For 256 colours that is 1040, and the chunk size below
    // is 1028.
    PutLe32(out, 16 + 4 * count);
    out.append("PAL data");
    PutLe32(out, 4 + 4 * count);
    PutLe16(out, 0x0300);
    PutLe16(out, count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t c = palette.GetColor(i);
        out.append(char(Red(c)));
        out.append(char(Green(c)));
        out.append(char(Blue(c)));
        out.append(char(0));
    }
    return WriteAll(stream, out);
}

bool TActIO::LoadFromStream(QIODevice& stream, TPalette& palette)
{
    // Both sizes begin with the table of 256 x 3 bytes; the last four bytes of the longer form are
    // not read.
    if (stream.size() != 768 && stream.size() != 772) {
        InvalidPalette();
        return false;
    }
    QByteArray bytes;
    if (!ReadExact(stream, 768, bytes))
        return false;
    const auto* table = reinterpret_cast<const uint8_t*>(bytes.constData());
    palette.SetColorNumber(256);
    for (uint32_t i = 0; i < 256; ++i)
        palette.SetColor(i, Opaque(table[3 * i], table[3 * i + 1], table[3 * i + 2]));
    return true;
}

bool TActIO::SaveToStream(const TPalette& palette, QIODevice& stream)
{
    QByteArray out;
    out.reserve(768);
    for (uint32_t i = 0; i < 256; ++i) {
        // The table has a fixed 256 entries: a shorter palette is filled up with white, a longer
        // one loses its colours from index 256 on.
        const uint32_t c = i < palette.ColorNumber() ? palette.GetColor(i) : 0xFFFFFFFFu;
        out.append(char(Red(c)));
        out.append(char(Green(c)));
        out.append(char(Blue(c)));
    }
    return WriteAll(stream, out);
}

bool TAcoIO::LoadFromStream(QIODevice& stream, TPalette& palette)
{
    auto version = ReadWordBE(stream);
    if (!version)
        return false;
    if (*version != 1 && *version != 2) {
        InvalidPalette();
        return false;
    }
    bool haveSection1 = false;
    if (*version == 1) {
        const auto count = ReadWordBE(stream);
        QByteArray bytes;
        if (!count || !ReadExact(stream, qint64(*count) * 10, bytes))
            return false;
        TByteCursor records(bytes);
        palette.SetColorNumber(*count);
        for (uint32_t i = 0; i < *count; ++i)
            palette.SetColor(i, ReadAcoRecord(records));
        haveSection1 = true;
        // The first section alone is a complete file. When the next word is missing or is not 2,
        // the colours read so far are the result.
        if (stream.atEnd() || (version = ReadWordBE(stream)) != 2)
            return true;
    }
    const auto count = ReadWordBE(stream);
    if (!count)
        return false;
    // After a first section the palette already has its size and colours, and the second section
    // adds only names.
    if (!haveSection1) {
        // Every record takes at least 18 bytes: colour, two words, the terminator.
        if (StreamRemaining(stream) < qint64(*count) * 16)
            return false;
        palette.SetColorNumber(*count);
    }
    for (uint32_t i = 0; i < *count; ++i) {
        // The colour, a word that is not used and the name's length with its terminator.
        QByteArray bytes;
        if (!ReadExact(stream, 14, bytes))
            return false;
        TByteCursor record(bytes);
        const uint32_t color = ReadAcoRecord(record);
        uint16_t length = 0;
        record.Skip(2);
        record.Be16(length);
        // The stored length includes the terminator: 4 means 3 characters, so 3 * 2 + 2 = 8 bytes
        // are read and the last 2 cut off. For a length of 0 the terminator is still read.
        const qint64 units = length > 0 ? length - 1 : 0;
        QByteArray name;
        if (!ReadExact(stream, units * 2 + 2, name))
            return false;
        name.chop(2);
        // Names beyond the colour count have no slot and are dropped.
        if (i >= palette.ColorNumber())
            continue;
        if (!haveSection1)
            palette.SetColor(i, color);
        // A name that cannot be converted becomes empty and does not fail the load.
        palette.SetColorName(i, TConvertString::ByteArrayToString(name, int(units)).value_or(QString()));
    }
    return true;
}

bool TAcoIO::SaveToStream(const TPalette& palette, QIODevice& stream)
{
    const uint32_t count = std::min<uint32_t>(palette.ColorNumber(), 0xFFFF);
    QByteArray out;
    PutBe16(out, 1);
    PutBe16(out, count);
    for (uint32_t i = 0; i < count; ++i)
        PutAcoRecord(out, palette.GetColor(i));
    // The second section repeats the colours beside the names, so a reader that stops after the
    // first one still gets the whole list.
    PutBe16(out, 2);
    PutBe16(out, count);
    for (uint32_t i = 0; i < count; ++i) {
        PutAcoRecord(out, palette.GetColor(i));
        // Cut to 65534 units so that the length with its terminator still fits the 16-bit word.
        const QString name = palette.GetColorName(i).left(0xFFFE);
        PutBe16(out, 0);
        PutBe16(out, uint32_t(name.size()) + 1);
        for (const QChar ch : name)
            PutBe16(out, ch.unicode());
        PutBe16(out, 0);
    }
    return WriteAll(stream, out);
}

} // namespace velto
