#pragma once

#include <QString>

namespace velto {

// The desktop's list of recently used documents, "recently-used.xbel" in the user's
// data folder, which the file choosers and file managers read.
class TRecentDocuments {
public:
    static constexpr const char* ApplicationName = "Velto2";
    static constexpr const char* ApplicationExec = "'Velto2 %u'";

    // $XDG_DATA_HOME/recently-used.xbel (default ~/.local/share).
    static QString FileName();
    // Adds FileName's entry, with its MIME type and this program as an application, or
    // refreshes it when it is there: its times, its type and this program's count. Every
    // other entry and every other part of ours stays as written. The list is rewritten
    // through a temporary file; a list that cannot be parsed is left alone. False when
    // the list was left as it was.
    static bool Add(const QString& FileName);
};

} // namespace velto
