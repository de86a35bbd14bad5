#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace velto {

// What a Windows shell link (".lnk") names, read by our own code from the binary
// shell-link format. Paths come back as stored, Windows separators and all.
struct TShellLinkInfo {
    // The local path of the link information, else the target of the environment
    // block (variables still in it), else empty.
    QString Target;
    // The relative-path string, for links without an absolute target.
    QString RelativePath;
    // The icon location string, or the icon environment block's path when the link
    // says to use it (variables still in it).
    QString IconLocation;
};

class TShellLink {
public:
    // Link files are small; anything larger is not one.
    static constexpr qsizetype MaxSize = 1 << 20;

    // Empty for data that is not a shell link or whose parts run past its end.
    static std::optional<TShellLinkInfo> Read(const QByteArray& data);
};

} // namespace velto
