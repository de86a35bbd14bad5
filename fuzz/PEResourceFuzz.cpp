/*
 * Parses the input in memory and walks its type, name and language tree in two passes, the first
 * over the raw data of the entries, the second over the groups. The results are dropped, so the
 * run looks for faults only.
 */
#include "Batch/MyExtract.h"
#include "Platform/PEResourceReader.h"

#include <cstddef>
#include <cstdint>

using namespace velto;

// Reads the directory of an executable, every resource it lists, and turns every
// icon and cursor group into file bytes the way extraction does.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TPEResourceReader reader;
    if (!reader.OpenData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
        return 0;
    for (const TResourceType& type : reader.GetTypes())
        for (const TResourceName& name : type.Names) {
            reader.GetLanguages(type.Type, name.Name);
            for (const TResourceLanguage& language : name.Languages)
                reader.ReadData(language.Data);
        }
    for (const bool isCursor : {false, true}) {
        const TResourceType* groups = reader.FindType(TResId::Number(isCursor ? RT_GROUP_CURSOR : RT_GROUP_ICON));
        if (!groups)
            continue;
        // A group lists its pictures only by id; the pictures themselves are separate resources of
        // this type.
        const TResId memberType = TResId::Number(isCursor ? RT_CURSOR : RT_ICON);
        for (const TResourceName& name : groups->Names)
            for (const TResourceLanguage& language : name.Languages) {
                const auto group = reader.ReadData(language.Data);
                if (!group)
                    continue;
                BuildIconFile(*group, isCursor, [&](uint16_t id, uint32_t) {
                    // The member is looked up in the group's own language first. If that gives
                    // nothing, type and id alone decide, which reaches a picture stored under
                    // another language.
                    if (auto member = reader.Load(memberType, TResId::Number(id), language.Language))
                        return member;
                    return reader.Load(memberType, TResId::Number(id));
                });
            }
    }
    return 0;
}
