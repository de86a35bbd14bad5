#include "Platform/PEResourceReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    velto::TPEResourceReader reader;
    if (!reader.OpenData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
        return 0;
    for (const velto::TResourceType& type : reader.GetTypes())
        for (const velto::TResourceName& name : type.Names) {
            reader.GetLanguages(type.Type, name.Name);
            for (const velto::TResourceLanguage& language : name.Languages)
                reader.ReadData(language.Data);
        }
    reader.Load(velto::TResId::Number(velto::RT_GROUP_ICON), velto::TResId::Number(1));
    return 0;
}
