#pragma once

#include "Platform/PEResourceReader.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace velto {

// Rewrites the resources of a 32-bit (PE32) or 64-bit (PE32+) Windows executable or
// library, with the calling pattern of the Windows resource-update functions: one
// Begin, any number of updates, one End.
//
// The file is only read until End; End builds the complete new file in a temporary
// file in the same folder (owner and permissions of the original) and renames it over
// the original only when everything was written, so a failure at any step leaves the
// original as it was. The resource directory is read with every offset checked; a
// damaged directory refuses the file rather than losing the parts that cannot be read.
class TResourceUpdate;
using TResourceUpdateHandle = TResourceUpdate*;

// Error codes GetResourceUpdateError reports, with their Windows numbers.
constexpr uint32_t ERROR_FILE_NOT_FOUND = 2;
constexpr uint32_t ERROR_ACCESS_DENIED = 5;
constexpr uint32_t ERROR_INVALID_HANDLE = 6;
constexpr uint32_t ERROR_INVALID_DATA = 13;
constexpr uint32_t ERROR_WRITE_FAULT = 29;
constexpr uint32_t ERROR_SHARING_VIOLATION = 32;
constexpr uint32_t ERROR_BAD_EXE_FORMAT = 193;

// The error of the last failing call on this thread.
uint32_t GetResourceUpdateError();

// Data up to this size is kept in memory during an update, larger data in a private
// temporary file.
constexpr uint32_t MaxMemoryResourceBytes = 32768;

// Opens the file for an update: it must exist, be writable, not be locked by another
// update, be a PE image without a section whose name begins with "upx", and have a
// resource directory at the start of a section of its own. With deleteExisting the
// update starts from an empty directory. Null on failure.
TResourceUpdateHandle BeginUpdateResourceW(const QString& fileName, bool deleteExisting);

// With data (which may be empty) adds or replaces the resource; with data null
// deletes it: the language alone, or with language 0 and no leaf of that language
// every language of the name, or with language 0 and name number 0 (when no such
// name exists) the whole type. Deleting what does not exist succeeds. False without a
// handle, or when the data cannot be kept (the tree is then unchanged).
bool UpdateResourceW(TResourceUpdateHandle handle, const TResId& type, const TResId& name, uint16_t language,
                     const void* data, uint32_t size);

// Discard drops every change; otherwise the file is rewritten. The handle is released
// in both cases. False without a handle or when the file could not be rewritten.
bool EndUpdateResourceW(TResourceUpdateHandle handle, bool discard);

// The current data of a resource in this update: as the file holds it, or as set
// during the update. False when there is no such resource or its data cannot be read.
bool GetResourceW(TResourceUpdateHandle handle, const TResId& type, const TResId& name, uint16_t language,
                  QByteArray& data);
bool GetIconGroupResourceW(TResourceUpdateHandle handle, const TResId& name, uint16_t language, QByteArray& group);
bool GetCursorGroupResourceW(TResourceUpdateHandle handle, const TResId& name, uint16_t language, QByteArray& group);

// Deletes the group and those of its members (same language) that no remaining group
// of its kind lists. A group that does not exist is not an error.
bool DeleteIconGroupResourceW(TResourceUpdateHandle handle, const TResId& name, uint16_t language);
bool DeleteCursorGroupResourceW(TResourceUpdateHandle handle, const TResId& name, uint16_t language);

// The standard PE image checksum of the file's bytes, with the 4 bytes at
// checksumOffset counted as zero.
uint32_t ComputePEChecksum(const QByteArray& file, uint32_t checksumOffset);

} // namespace velto
