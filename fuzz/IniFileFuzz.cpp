#include "Services/Core/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Parses any bytes, and checks that what the writer makes of the result reads back to
// the same image.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    velto::TIniFile ini;
    ini.LoadFromData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QByteArray written = ini.SaveToData();
    velto::TIniFile again;
    again.LoadFromData(written);
    if (again.SaveToData() != written)
        std::abort();
    for (const QString& section : ini.ReadSections())
        for (const QString& key : ini.ReadSection(section)) {
            ini.ReadInteger(section, key, 0);
            ini.ReadFloat(section, key, 0.0);
        }
    return 0;
}
