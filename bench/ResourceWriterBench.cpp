// Replacing one icon group in an icon library of 180 groups. The library is built once
// with the resource editor engine from the template library, in the temporary folder
// as "velto-resource-writer-bench/library.icl"; the icon files it is made of stay
// beside it, so that the same library can be rebuilt with mingw-w64's windres and
// linker for comparison.
#include "Batch/ResourceEditor.h"
#include "Platform/TemplateLibrary.h"

#include "IconFiles.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <cstdio>

using namespace velto;
using velto::bench::IconFile;

namespace {

constexpr int GroupCount = 180;

QString Folder()
{
    return QDir::tempPath() + "/velto-resource-writer-bench";
}

const QString& Library()
{
    static const QString path = [] {
        const QString folder = Folder();
        QDir().mkpath(folder);
        const QString library = folder + "/library.icl";
        QFile::remove(library);
        TAddArray list;
        for (int i = 0; i < GroupCount; ++i) {
            const QString icon = folder + QString("/icon%1.ico").arg(i);
            QFile file(icon);
            if (!file.open(QIODevice::WriteOnly) || file.write(IconFile(uint32_t(i) * 7919u)) < 0)
                return QString();
            list.push_back({icon, QString("Icon %1").arg(i), QString("#%1").arg(i + 1), 0});
        }
        TResourceEditor editor(library);
        if (!CreateTemplateLibrary(library) || !editor.AddIcons(list) || !editor.AddNames(list))
            return QString();
        std::fprintf(stderr, "library: %s (%lld bytes)\n", qPrintable(library), QFile(library).size());
        return library;
    }();
    return path;
}

QString Replacement()
{
    const QString icon = Folder() + "/replacement.ico";
    QFile file(icon);
    if (!file.open(QIODevice::WriteOnly) || file.write(IconFile(12345u)) < 0)
        return QString();
    return icon;
}

// One update: the group and its members deleted, the new file added under its name.
void BM_ReplaceGroupInOneUpdate(benchmark::State& state)
{
    const QString& library = Library();
    const QString icon = Replacement();
    if (library.isEmpty() || icon.isEmpty()) {
        state.SkipWithError("could not build the library");
        return;
    }
    for (auto _ : state) {
        TResourceEditor editor(library);
        const bool ok = editor.OpenResourceForUpdate() &&
                        DeleteIconGroupResourceW(editor.ResourceHandle, TResId::Number(GroupCount / 2), 0) &&
                        editor.AddIcon(icon, QString("#%1").arg(GroupCount / 2), 0) && editor.CloseResourceWithSave();
        if (!ok) {
            state.SkipWithError("replacing failed");
            return;
        }
    }
    state.counters["bytes"] = double(QFile(library).size());
}
BENCHMARK(BM_ReplaceGroupInOneUpdate)->Unit(benchmark::kMillisecond);

// As the resource editor window saves: the deletion pass, then the addition pass.
void BM_ReplaceGroupDeleteThenAdd(benchmark::State& state)
{
    const QString& library = Library();
    const QString icon = Replacement();
    if (library.isEmpty() || icon.isEmpty()) {
        state.SkipWithError("could not build the library");
        return;
    }
    const QString name = QString("#%1").arg(GroupCount / 2);
    for (auto _ : state) {
        TResourceEditor editor(library);
        if (!editor.DelIcons({{name, 0}}) || !editor.AddIcons({{icon, "Replaced", name, 0}})) {
            state.SkipWithError("replacing failed");
            return;
        }
    }
}
BENCHMARK(BM_ReplaceGroupDeleteThenAdd)->Unit(benchmark::kMillisecond);

} // namespace
