#pragma once

#include <QIODevice>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace velto {

// Where a stop's colour comes from; the numbers are stored in gradient files. The
// colour manager has a type of this name too, so this one is named by its unit.
namespace Gradient {
enum TColorType : uint8_t { ctCustom = 0, ctForeground = 1, ctBackground = 2 };
} // namespace Gradient
using Gradient::ctBackground;
using Gradient::ctCustom;
using Gradient::ctForeground;

// One stop. Foreground and background stops keep in Color the colour they were last
// drawn with.
class TGradientColor {
public:
    Gradient::TColorType ColorType = ctCustom;
    uint32_t Color = 0;
    double Position = 0;
};

// A named list of stops, ascending by position. Records of a gradient file: an int32
// name length in UTF-16 code units, the name in big-endian UTF-16, an int32 stop count
// and 16 bytes per stop (uint32 colour type, uint32 ARGB colour, float64 position), all
// numbers little-endian.
class TGradient {
public:
    using TItems = std::vector<std::unique_ptr<TGradientColor>>;

    // What a gradient holds at most: the editor and the reader keep to it.
    static constexpr int MaxStops = 100;

    QString FName;

    // The stop goes before the first stop of a greater position, so stops of equal
    // position keep the order they were added in.
    TGradientColor* Add(Gradient::TColorType ColorType, uint32_t Color, double Position);
    TGradientColor* Add(std::unique_ptr<TGradientColor> Item);
    // False for an index outside the list.
    bool Delete(int Index);
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }
    // Null for an index outside the list.
    TGradientColor* GetItem(int Index) const;
    // Replaces the stop at Index, keeping its place in the list; false for an index
    // outside the list or no stop.
    bool SetItem(int Index, std::unique_ptr<TGradientColor> Item);
    TItems::const_iterator begin() const { return FItems.begin(); }
    TItems::const_iterator end() const { return FItems.end(); }

    // The stops and the name of From; without From, a black-to-white pair of stops and
    // the name kept.
    void Copy(const TGradient* From);
    // Every position p becomes 1 - p and the order turns round, so the list stays
    // ascending.
    void Reverse();

    bool SaveToStream(QIODevice& Stream) const;
    // One record, checked whole against the bytes left before anything changes: 1 to
    // MaxStops stops, colour types whose low byte is 0 to 2, finite positions (taken to
    // 0..1). A bad record leaves the gradient as it was and gives false.
    bool LoadFromStream(QIODevice& Stream);

private:
    TItems FItems;
};

// Gradient files: the magic "VTGR", an int32 count and that many records.
class TGradientFile {
public:
    // Files past this size are not read.
    static constexpr qint64 MaxFileSize = qint64(64) << 20;

    // Appends the gradients of the stream to Gradients up to the first bad record.
    // True when the magic is right and every record is whole; a count of 0 is an
    // empty library.
    static bool Read(QIODevice& Stream, std::vector<std::unique_ptr<TGradient>>& Gradients);
    // The same for a file; false for a file that cannot be opened or is too large.
    static bool Load(const QString& FileName, std::vector<std::unique_ptr<TGradient>>& Gradients);
    static bool Write(QIODevice& Stream, const std::vector<const TGradient*>& Gradients);
    // Through a temporary file renamed over the target: a failure leaves the old file.
    static bool Save(const QString& FileName, const std::vector<const TGradient*>& Gradients);
};

} // namespace velto
