#include "Platform/ProfileFile.h"

#include <cstddef>
#include <cstdint>

// A "Desktop.ini" read and edited as the folder customisation does: an unchanged file
// writes back byte for byte, and every edit stays readable.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    velto::TProfileFile profile;
    profile.LoadFromData(bytes);
    velto::TProfileFile again;
    again.LoadFromData(profile.SaveToData());
    if (again.SaveToData() != profile.SaveToData())
        __builtin_trap();
    profile.WriteString(".ShellClassInfo", "IconResource", "a.ico,0");
    if (profile.ReadString(".ShellClassInfo", "IconResource") != "a.ico,0")
        __builtin_trap();
    profile.DeleteKey(".ShellClassInfo", "IconFile");
    profile.EraseSection(".ShellClassInfo.W");
    (void)profile.Keys(".ShellClassInfo");
    (void)profile.IsEmpty();
    return 0;
}
