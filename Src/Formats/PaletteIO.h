#pragma once

#include <QIODevice>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace velto {

enum TPaletteType { ptPal, ptAct, ptAco };

// A list of colours with optional names, as palette files exchange them. This is
// not a frame's palette: it carries names and has no size rule.
class TPalette {
public:
    explicit TPalette(bool verbose = false) : FVerbose(verbose) {}

    uint32_t ColorNumber() const { return FColorNumber; }
    uint32_t GetColor(uint32_t index) const { return index < FColorNumber ? FColors[index] : 0; }
    void SetColor(uint32_t index, uint32_t color);
    QString GetColorName(uint32_t index) const { return index < FColorNumber ? FColorNames[index] : QString(); }
    void SetColorName(uint32_t index, const QString& name);
    // Resizes both lists; new entries are 0 with an empty name.
    void SetColorNumber(uint32_t count);

    bool Verbose() const { return FVerbose; }

    // The reader follows the extension (".pal", ".act", ".aco", any case); any other
    // extension fails.
    bool LoadFromFile(const QString& fileName);
    bool SaveToFile(const QString& fileName, TPaletteType paletteType);

private:
    uint32_t FColorNumber = 0;
    std::vector<uint32_t> FColors;
    std::vector<QString> FColorNames;
    bool FVerbose = false;
};

// Reader and writer of one palette file kind. A load fills the palette only when
// the whole file was read; a save writes a temporary file renamed on success.
class TPaletteIO {
public:
    explicit TPaletteIO(bool verbose) : FVerbose(verbose) {}
    virtual ~TPaletteIO() = default;

    bool LoadFromFile(const QString& fileName, TPalette& palette);
    bool SaveToFile(const TPalette& palette, const QString& fileName);
    virtual bool LoadFromStream(QIODevice& stream, TPalette& palette) = 0;
    virtual bool SaveToStream(const TPalette& palette, QIODevice& stream) = 0;

protected:
    // "msgInvalidPal" as a warning, only when verbose.
    void InvalidPalette() const;
    bool FVerbose;
};

class TPalIO : public TPaletteIO {
public:
    using TPaletteIO::TPaletteIO;
    bool LoadFromStream(QIODevice& stream, TPalette& palette) override;
    bool SaveToStream(const TPalette& palette, QIODevice& stream) override;
};

class TActIO : public TPaletteIO {
public:
    using TPaletteIO::TPaletteIO;
    bool LoadFromStream(QIODevice& stream, TPalette& palette) override;
    bool SaveToStream(const TPalette& palette, QIODevice& stream) override;
};

class TAcoIO : public TPaletteIO {
public:
    using TPaletteIO::TPaletteIO;
    bool LoadFromStream(QIODevice& stream, TPalette& palette) override;
    bool SaveToStream(const TPalette& palette, QIODevice& stream) override;
};

} // namespace velto
