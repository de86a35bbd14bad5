#pragma once

#include "Processing/CommonTypes.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace velto {

// Replace lists (".rep"): the magic "VTRC", a little-endian int32 count N and N entries
// of seven bytes each (old red, green, blue, new red, green, blue, tolerance).
class TReplaceFile {
public:
    // A longer list is refused, so that a hostile count never builds a huge list.
    static constexpr int MaxEntries = 4096;
    static constexpr int HeaderSize = 8;
    static constexpr int EntrySize = 7;

    enum class TReadResult { rrOK, rrCannotOpen, rrInvalid };

    // The whole list of the data, or none unless the magic is right, 0 <= N <= MaxEntries
    // and all N entries are present; bytes after them are ignored.
    static std::optional<TArrayOfReplaceData> Decode(const QByteArray& Data);
    static QByteArray Encode(const TArrayOfReplaceData& List);

    // List is changed only on rrOK. A file that is missing, is no regular file or cannot
    // be opened gives rrCannotOpen; one that Decode refuses, rrInvalid.
    static TReadResult Load(const QString& FileName, TArrayOfReplaceData& List);
    // Through a temporary file renamed over the target: a failure leaves the old file.
    static bool Save(const QString& FileName, const TArrayOfReplaceData& List);
};

} // namespace velto
