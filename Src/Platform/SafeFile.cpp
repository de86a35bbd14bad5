#include "Platform/SafeFile.h"

#include <QSaveFile>

namespace velto {

bool WriteFileAtomically(const QString& FileName, const QByteArray& Data, QFileDevice::Permissions Mode)
{
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The commit alone does not report a short write of the buffered data: the flush
    // before it does.
    const bool written = (Mode == QFileDevice::Permissions() || file.setPermissions(Mode)) &&
                         file.write(Data) == Data.size() && file.flush();
    if (!written) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace velto
