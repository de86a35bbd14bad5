#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace velto {

// Writes Data to FileName through a temporary file in the same folder that is renamed
// over the target only when every byte reached the disk; a failure leaves the old file
// (or none) and no temporary file. The new file gets Mode when one is given, else the
// old file's mode or the default one.
bool WriteFileAtomically(const QString& FileName, const QByteArray& Data, QFileDevice::Permissions Mode = {});

} // namespace velto
