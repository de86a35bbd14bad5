/*
 * Runs an in-memory file through the summing half of the checksum writer, which needs no output
 * device as long as only Add is called.
 */
#include "Platform/peResChecksum.h"
#include "Platform/peRes.h"

namespace velto {

uint32_t ComputePEChecksum(const QByteArray& file, uint32_t checksumOffset)
{
    peres::TChecksumWriter sum(nullptr);
    QByteArray copy = file;
    for (qsizetype i = checksumOffset; i < qsizetype(checksumOffset) + 4 && i < copy.size(); ++i)
        copy[i] = '\0';
    sum.Add(reinterpret_cast<const uint8_t*>(copy.constData()), size_t(copy.size()));
    return sum.Checksum();
}

} // namespace velto
