/*
 * Converts a library by unpacking each of its groups into a numbered file in a temporary folder,
 * then adding those files to a library just made from the template. Icons and names are saved in
 * two separate updates, the names only after the icons succeeded. A failure or exception during
 * this ends with the target deleted.
 */
#include "Batch/ResConvert.h"

#include "Batch/Extractors.h"
#include "Platform/TemplateLibrary.h"
#include "Services/Core/Utilities.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace velto {

namespace {

bool ConvertInto(const QString& Source, const QString& Target, TResType kind)
{
    std::unique_ptr<TMultiImageExrtactor> extractor;
    if (kind == rtCursor)
        extractor = std::make_unique<TWin16CursorExtract>(Source, false);
    else
        extractor = std::make_unique<TWin16IcoExtract>(Source, false);
    if (extractor->IconNumber() <= 0)
        return false;

    // The extracted files live in a folder of their own inside the work folder, removed
    // with everything in it whatever happens.
    const QString workFolder = TPathUtilities::GetTempPath();
    // QTemporaryDir does not create missing parent folders, so the work folder has to exist first.
    QDir().mkpath(workFolder);
    QTemporaryDir folder(workFolder + QStringLiteral("/convert-XXXXXX"));
    if (!folder.isValid())
        return false;
    const QString extension = kind == rtCursor ? QStringLiteral(".cur") : QStringLiteral(".ico");
    TAddArray list;
    for (int i = 0; i < extractor->IconNumber(); ++i) {
        const QString path = folder.filePath(QString::number(i) + extension);
        if (!extractor->Extract(i, path))
            return false;
        // The first group becomes "#0", the second "#1", all in language 0; the display name is
        // used only by AddNames.
        list.push_back({path, extractor->GetName(i), QStringLiteral("#%1").arg(i), 0});
    }
    TResourceEditor editor(Target);
    editor.FResType = kind;
    return editor.AddIcons(list) && editor.AddNames(list);
}

} // namespace

bool TResConverter::Convert(const QString& Source, const QString& Target)
{
    if (!CreateTemplateLibrary(Target))
        return false;
    bool ok = false;
    try {
        ok = ConvertInto(Source, Target, FResType);
    } catch (...) {
        ok = false;
    }
    if (!ok)
        QFile::remove(Target);
    return ok;
}

} // namespace velto
