#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace velto {

// The kinds of report file a crash may leave.
enum class TCrashFileKind { Text, Zip };

// The crash layer: an uncaught exception or a fatal signal writes a text report
// into a folder, holding the program's version, the cause and the lines the
// registered hooks add, then the process ends as it would have. The hooks run when a
// report is prepared (at installation and at every RefreshReport), never inside a
// signal handler, which only writes the prepared text with async-signal-safe calls.
class TCrashReport {
public:
    using TCustomData = std::function<void(QStringList& Lines)>;
    using TFileName = std::function<void(TCrashFileKind Kind, QString& FileName)>;

    // Hooks are registered before Install; they live to the end of the process.
    static void AddCustomDataHook(TCustomData Hook);
    static void AddFileNameHook(TFileName Hook);

    // Installs the terminate handler and the fatal-signal handlers. The report goes to
    // Folder as "crash-<Version>-<pid>.txt" (after the file-name hooks).
    static void Install(const QString& Folder, const QString& Version);
    // Prepares the report's text again, for hook lines whose values changed.
    static void RefreshReport();
    // The report file a crash would write now, empty before Install.
    static QString ReportFileName();
    // The prepared report text a crash would write now.
    static QString PreparedText();
};

} // namespace velto
