/*
 * Drives two resource-writing paths over files made from the input: the update-handle calls on an
 * executable, then AddIcons on a freshly created library, once for icons and once for cursors.
 * After each reported success the file is reopened with TPEResourceReader and the added resource
 * looked up. A miss traps, so the fuzzer records it as a crash; an input that is refused is passed
 * over.
 */
#include "Batch/ResourceEditor.h"
#include "Platform/PEResourceReader.h"
#include "Platform/TemplateLibrary.h"
#include "Platform/peRes.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace velto;

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

// The input as an executable whose resources are rewritten, and as an icon and a
// cursor file added to a new library. A rewrite that reports success must leave a file
// the resource reader lists with the new resource in it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString exe = folder.filePath("input.exe");
    if (WriteFile(exe, input)) {
        if (TResourceUpdateHandle handle = BeginUpdateResourceW(exe, false)) {
            QByteArray group;
            if (GetIconGroupResourceW(handle, TResId::Number(1), 0, group))
                DeleteIconGroupResourceW(handle, TResId::Number(1), 0);
            DeleteCursorGroupResourceW(handle, TResId::Name("A"), 1033);
            // Type, name, language 7 and the four bytes are what the lookup below expects to find
            // again.
            UpdateResourceW(handle, TResId::Number(RT_RCDATA), TResId::Name("FUZZ"), 7, "data", 4);
            // The false argument keeps the edits, as in the Windows function of this name; true
            // would discard them.
            if (EndUpdateResourceW(handle, false)) {
                TPEResourceReader reader;
                if (!reader.Open(exe) ||
                    reader.Load(TResId::Number(RT_RCDATA), TResId::Name("FUZZ"), 7) != QByteArray("data"))
                    __builtin_trap();
            }
        }
    }
    for (const TResType kind : {rtIcon, rtCursor}) {
        const QString library = folder.filePath("lib.icl");
        const QString icon = folder.filePath("input.ico");
        // Each pass starts without a library, so the group found below cannot be left over from
        // the other kind or from an earlier input.
        QFile::remove(library);
        if (!CreateTemplateLibrary(library) || !WriteFile(icon, input))
            continue;
        TResourceEditor editor(library);
        editor.FResType = kind;
        const TAddArray list = {{icon, "name", "#1", 0}};
        if (editor.AddIcons(list)) {
            TPEResourceReader reader;
            if (!reader.Open(library) ||
                !reader.Find(TResId::Number(kind == rtIcon ? RT_GROUP_ICON : RT_GROUP_CURSOR), TResId::Number(1)))
                __builtin_trap();
        }
    }
    return 0;
}
