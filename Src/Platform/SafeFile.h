#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

class QSaveFile;

namespace velto {

// Writes Data to FileName through a temporary file in the same folder that is renamed
// over the target only when every byte reached the disk; a failure leaves the old file
// (or none) and no temporary file. The new file gets Mode when one is given, else the
// old file's mode or the default one.
bool WriteFileAtomically(const QString& FileName, const QByteArray& Data, QFileDevice::Permissions Mode = {});

// Commits a save file whose data is all written. The commit alone does not report a
// short write of data still in the file's buffer (a full disk, a file-size limit), so the
// data is flushed and the error state checked first; a failure discards the temporary
// file and leaves the target as it was.
bool CommitSaveFile(QSaveFile& File);

} // namespace velto
