#pragma once

#include "Platform/PEResourceReader.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

namespace velto {

// A resource-name text as the extractors list it: "#" and decimal digits name the
// numbered resource, any other text a named one; "#" followed by anything that is
// not a number gives nothing.
std::optional<TResId> CheckResName(const QString& text);

// Finds a group's member by its identifier; the entry's byte count is passed for
// sources whose stored sizes are rounded up (16-bit files).
using TMemberLookup = std::function<std::optional<QByteArray>(uint16_t id, uint32_t bytesInRes)>;

// The bytes of an ".ico" (or, for a cursor group, ".cur") file made from a group
// resource and its members, copied as they are stored. Members that cannot be
// found are left out of the directory; a group that yields no image, or a file
// larger than MaxIconFileBytes, gives nothing.
constexpr qsizetype MaxIconFileBytes = qsizetype(64) << 20;
std::optional<QByteArray> BuildIconFile(const QByteArray& group, bool isCursor, const TMemberLookup& lookup);

// Writes through a temporary file in the target folder that replaces the target only
// when everything was written.
bool WriteIconFile(const QString& target, const QByteArray& bytes);

// Writes a file that does not exist yet through a temporary file in the target folder
// that is renamed into place without waiting for the disk, so that many files can be
// made durable at once by SyncFolder; a target that exists is replaced as
// WriteIconFile does, its new bytes on the disk before the rename.
bool WriteNewIconFile(const QString& target, const QByteArray& bytes);

// Makes everything written to the file system that holds the folder durable.
bool SyncFolder(const QString& folder);

// The members of a 32- or 64-bit binary's icons (or cursors) by identifier, the first
// name of each number: built once, it serves every group of the reader.
using TMemberIndex = std::map<uint16_t, const TResourceName*>;
TMemberIndex MemberIndex(const TPEResourceReader& reader, bool isCursor);

// The file bytes of one icon or cursor group of a 32- or 64-bit Windows binary, as
// ExtractIconFromFile and ExtractCursorFromFile write them: from the file, or from an
// open reader and its member index.
std::optional<QByteArray> ExtractGroupBytes(const QString& source, const QString& resName, uint16_t language,
                                            bool isCursor);
std::optional<QByteArray> ExtractGroupBytes(const TPEResourceReader& reader, const TMemberIndex& members,
                                            const TResId& name, uint16_t language, bool isCursor);

// One icon or cursor group of a 32- or 64-bit Windows binary as a file of its own.
// Members are taken in the group's language, else in the first language listed for
// them. A failure leaves no file behind and an existing target untouched.
bool ExtractIconFromFile(const QString& source, const QString& target, const QString& resName, uint16_t language);
bool ExtractCursorFromFile(const QString& source, const QString& target, const QString& resName, uint16_t language);

} // namespace velto
