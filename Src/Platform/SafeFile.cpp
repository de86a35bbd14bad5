/*
 * Both functions end in the save file's commit, and a failure before it cancels the write.
 */
#include "Platform/SafeFile.h"

#include <QSaveFile>

namespace velto {

bool WriteFileAtomically(const QString& FileName, const QByteArray& Data, QFileDevice::Permissions Mode)
{
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The mode is set before any data is written; an empty mode skips that call.
    if ((Mode != QFileDevice::Permissions() && !file.setPermissions(Mode)) || file.write(Data) != Data.size()) {
        file.cancelWriting();
        return false;
    }
    return CommitSaveFile(file);
}

bool CommitSaveFile(QSaveFile& File)
{
    if (!File.flush() || File.error() != QFileDevice::NoError) {
        File.cancelWriting();
        return false;
    }
    return File.commit();
}

} // namespace velto
