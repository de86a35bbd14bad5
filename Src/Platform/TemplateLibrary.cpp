/*
 * Builds a minimal 32-bit PE image in memory and writes it to a new file. The image is two pieces
 * of 512 bytes: the headers, then the resource section, whose zero bytes already form a directory
 * without entries. Several header fields repeat a size or an address, so a change to one constant
 * has to keep them in agreement.
 */
#include "Platform/TemplateLibrary.h"

#include "Platform/peRes.h"

#include <QFile>

#include <cstdint>

namespace velto {

namespace {

// Stores the low byte first on any host; the array must already reach past the position.
void Set16(QByteArray& bytes, int at, uint16_t value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
}

void Set32(QByteArray& bytes, int at, uint32_t value)
{
    Set16(bytes, at, uint16_t(value & 0xFFFF));
    Set16(bytes, at + 2, uint16_t(value >> 16));
}

// In numbers: the optional header starts at 64 + 24 = 88 and the section table at 88 + 224 = 312.
// Its single 40-byte entry ends at 352, inside the 512 bytes of headers.
constexpr int NtHeaders = 0x40;
constexpr int OptionalHeader = NtHeaders + 24;
constexpr int OptionalHeaderSize = 224;
constexpr int SectionTable = OptionalHeader + OptionalHeaderSize;
constexpr uint32_t FileAlignment = 0x200;
constexpr uint32_t SectionAlignment = 0x1000;
constexpr uint32_t ResourceRva = SectionAlignment;
constexpr uint32_t ResourceFileOffset = FileAlignment;
constexpr uint32_t EmptyDirectorySize = 16;

} // namespace

QByteArray TemplateLibraryBytes()
{
    QByteArray file(int(ResourceFileOffset + FileAlignment), '\0');
    file[0] = 'M';
    file[1] = 'Z';
    Set32(file, 60, NtHeaders);

    file[NtHeaders] = 'P';
    file[NtHeaders + 1] = 'E';
    Set16(file, NtHeaders + 4, 0x14C); // i386
    Set16(file, NtHeaders + 6, 1);     // one section
    Set16(file, NtHeaders + 20, OptionalHeaderSize);
    Set16(file, NtHeaders + 22, 0x2102); // executable image, 32-bit machine, DLL

    Set16(file, OptionalHeader, 0x10B);
    Set32(file, OptionalHeader + 8, FileAlignment); // initialized data
    Set32(file, OptionalHeader + 20, ResourceRva);  // base of code
    Set32(file, OptionalHeader + 24, ResourceRva);  // base of data
    Set32(file, OptionalHeader + 28, 0x10000000);   // image base
    Set32(file, OptionalHeader + 32, SectionAlignment);
    Set32(file, OptionalHeader + 36, FileAlignment);
    Set16(file, OptionalHeader + 40, 4); // operating system 4.0
    Set16(file, OptionalHeader + 48, 4); // subsystem 4.0
    // Size of the image in memory: one page of headers and one of resources, 0x2000.
    Set32(file, OptionalHeader + 56, ResourceRva + SectionAlignment);
    Set32(file, OptionalHeader + 60, ResourceFileOffset); // size of headers
    Set16(file, OptionalHeader + 68, 2);                  // Windows GUI
    Set32(file, OptionalHeader + 72, 0x100000);
    Set32(file, OptionalHeader + 76, 0x1000);
    Set32(file, OptionalHeader + 80, 0x100000);
    Set32(file, OptionalHeader + 84, 0x1000);
    Set32(file, OptionalHeader + 92, 16); // data directories
    // Directory entries take 8 bytes each, and number 2 is the resource table.
    Set32(file, OptionalHeader + 96 + 8 * 2, ResourceRva);
    Set32(file, OptionalHeader + 96 + 8 * 2 + 4, EmptyDirectorySize);

    const QByteArray name(".rsrc");
    for (int i = 0; i < name.size(); ++i)
        file[SectionTable + i] = name[i];
    Set32(file, SectionTable + 8, EmptyDirectorySize);
    Set32(file, SectionTable + 12, ResourceRva);
    Set32(file, SectionTable + 16, FileAlignment);
    Set32(file, SectionTable + 20, ResourceFileOffset);
    Set32(file, SectionTable + 36, 0x40000040); // initialized data, readable

    // Has to stay the last change, since a byte altered later would make the sum stale.
    Set32(file, OptionalHeader + 64, ComputePEChecksum(file, OptionalHeader + 64));
    return file;
}

bool CreateTemplateLibrary(const QString& fileName)
{
    QFile file(fileName);
    // NewOnly refuses an existing file, so the removal below can only hit one created here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const QByteArray bytes = TemplateLibraryBytes();
    if (file.write(bytes) == bytes.size() && file.flush()) {
        file.close();
        if (file.error() == QFileDevice::NoError)
            return true;
    }
    file.close();
    file.remove();
    return false;
}

} // namespace velto
