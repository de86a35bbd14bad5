#pragma once

#include "Platform/Geometry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <cstdint>
#include <functional>

namespace velto {

// Where the program's folders are. Nothing else builds these paths. Folders come
// without a trailing separator.
//
// Linux layout: the application-data folder is $XDG_DATA_HOME (default
// ~/.local/share), the data folder "Velto2X" inside it, or the program folder itself in
// portable mode (a file "portable" beside the program). Read-only resources
// ("Languages", "Themes", "Objects", "Help", "Tutorials", "Html") come from the program
// folder when present there, else from <prefix>/share/velto2 beside its "bin" folder.
class TPathUtilities {
public:
    // Shell folder identifiers GetSystemPath knows.
    static constexpr int CSIDL_PERSONAL = 0x0005;
    static constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
    static constexpr int CSIDL_APPDATA = 0x001A;
    static constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
    static constexpr int CSIDL_COMMON_APPDATA = 0x0023;
    static constexpr int CSIDL_MYPICTURES = 0x0027;

    // The folder of the running program; tests and launchers may set another one.
    static QString GetApplicationFolder();
    static void SetApplicationFolder(const QString& folder);

    // Created when missing.
    static QString GetApplicationDataPath();
    // For a program in a "bin" folder its prefix's "share" when that holds "Velto2X/Presets",
    // else the first folder of $XDG_DATA_DIRS that holds it, else the first folder listed.
    static QString GetCommonApplicationDataPath();
    static QString GetDataFolder();
    static QString GetConfigFilePath();
    static QString GetConfigFileName();
    static QString GetPresetsPath();
    static QString GetBrushesPath();
    static QString GetGradientsPath();
    static QString GetPalettesPath();
    static QString GetSwatchesPath();
    static QString GetWorkspacePath();
    // The read-only languages; GetUserLanguagePath is the writable folder downloaded
    // languages go to, listed together with it.
    static QString GetLanguagePath();
    static QString GetUserLanguagePath();
    // A language file by plain name: the user's folder first, then the program's; empty
    // for a name that is not plain or a file found in neither.
    static QString ResolveLanguageFile(const QString& Name);
    static QString GetThemePath();
    static QString GetImageObjectsPath();
    static QString GetHelpPath();
    static QString GetTutorialsPath();
    static QString GetHtmlPath();
    // The work folder for short-lived files: the data folder.
    static QString GetTempPath();
    static QString GetUserTempPath();
    // Empty for an identifier without a folder here.
    static QString GetSystemPath(int CSIDL);

    static bool CreateDirForFile(const QString& FileName);
    // Creates an empty file with a unique name starting "~vt" in Folder, exclusively,
    // readable by the user only, and returns its path. Throws std::runtime_error
    // "GetTempFileName error" when that fails.
    static QString GetUniqueFileName(const QString& Folder);
    // Expands the %NAME% variables between the first and the last "%"; unknown names
    // stay as they are. TEMP and TMP fall back to the temporary folder.
    static QString ExpandPath(const QString& Path);
    // The parent folder of an absolute path ("/" stays "/"); any other path unchanged.
    static QString GetParentDirectory(const QString& Path);

    // Resolves a ".lnk" file. A target that does not exist loses its first " (x86)";
    // so does a non-empty icon file that does not exist. Relative targets and icon files
    // are taken against the link's folder. False, both empty, when the file is no
    // readable link.
    static bool GetLinkTarget(const QString& LinkFile, QString& Target, QString& IconFile);
    static void DerefereceLink(QString& FileName, QString& IconFile);
    // The "IconFile" of section "InternetShortcut" of a ".url" file; empty when absent.
    static QString GetURLIcon(const QString& FileName);

private:
    static QString ResourcePath(const QString& name);
};

class TVersionUtilities {
public:
    static bool isPortable();
    // Whether the program folder is writable, tried with a unique temporary file.
    static bool CanMakePortable();
    static void MakePortable();
    static void MakeNotPortable();
    // Copies (or moves) everything in Source, sub-folders included, into Dest,
    // replacing files of the same name; Dest is created when missing.
    static void CopyFiles(const QString& Source, const QString& Dest, bool Move);
    static void FirstRunFolderInitialization();
    // True when the common default workspace was modified later than the user's.
    static bool WasUpdated();
};

class TWebUtilities {
public:
    // The largest body DownloadFile accepts.
    static constexpr qint64 DefaultMaxDownloadSize = 16 * 1024 * 1024;

    // The maker's web site; relative addresses are resolved against it. Tests point it
    // at a server of their own.
    static QUrl GetBaseAddress();
    static void SetBaseAddress(const QUrl& address);
    static QUrl ResolveAddress(const QString& URL);

    // Fetches URL (http or https) into FileName. True only for a 2xx status with the
    // whole body, at most MaxSize bytes; the file is written through a temporary file
    // and renamed, so a failure leaves no file or the old one. Safe on any thread.
    // Setting Cancel (looked at every 50 ms or sooner) ends the transfer as a failure.
    static bool DownloadFile(const QString& URL, const QString& FileName, qint64 MaxSize = DefaultMaxDownloadSize,
                             int TimeoutMs = 30000, const std::atomic<bool>* Cancel = nullptr);

    // Opens a web page in the user's browser.
    static bool GoToSite(const QString& URL);
    static bool OpenHelp(const QString& Page);
    static bool OpenTutorial(const QString& Page);

    // Where GoToSite and the file openers hand their addresses: the desktop by
    // default, a recorder in tests.
    using TUrlOpener = std::function<bool(const QUrl&)>;
    static void SetUrlOpener(TUrlOpener opener);
    static bool OpenUrl(const QUrl& url);
};

class TWinVersionUtilities {
public:
    // Always 18 (Windows 10), the newest system the codes name: callers only tell old
    // systems apart. GetOSName gives the real system's name for the about box.
    static int GetOSType();
    static QString GetOSName();
};

class TStringUtilities {
public:
    static QString DeleteExtension(const QString& FileName);
    static QString ExtractUnixFileName(const QString& Path);
    static QStringList CSVToList(const QString& Text);
    static QString ListToCSV(const QStringList& List);
    static QString RemoveCharFromString(const QString& Text, QChar Ch);
    static bool StartsStr(const QString& SubText, const QString& Text);
    // Windows-1252 bytes for characters below 256 that it has, "?" for all others.
    static QByteArray ToAnsi(const QString& Text);
};

// The key state as of the last input event the application handled. Escape is
// followed from the first call on (Qt keeps no state for it), so a loop that polls it
// between event processing sees the user's press.
class TKeyUtilities {
public:
    static bool IsAltDown();
    static bool IsCtrlDown();
    static bool IsShiftDown();
    static bool IsEscDown();
};

class TNumberUtilities {
public:
    // The smallest multiple of Multiple not below Value, wrapping past 2^32 as the
    // counting does; Value itself when Multiple is 0.
    static uint32_t Padd(uint32_t Value, uint32_t Multiple);
};

class TSysUtilities {
public:
    // Per-user lock files in the runtime folder, held until the process ends, so that
    // an installer can see that the program runs.
    static bool CreateMutexes(const QString& Name);
    // Starts an executable with its parameters as an argument list, or opens a
    // document with the desktop.
    static bool Execute(const QString& FileName, const QString& Parameters);
    // Free bytes of the file system that holds Path (or its nearest existing parent);
    // -1 when that cannot be asked.
    static int64_t GetDiskFree(const QString& Path);
    static bool IsAdmin() { return true; }
};

class TCoordinateUtilities {
public:
    static double GetAngle180(int X1, int Y1, int X2, int Y2);
    static double Angle180To360(double A);
    static double GetAngle360(int X1, int Y1, int X2, int Y2);
    static TPoint GetHit(const TGPRect& Rect, int Angle);
};

class TMathUtilities {
public:
    static void Rotate(float Angle, float X, float Y, float& NewX, float& NewY);
    static void RotatePoint(float Angle, float X, float Y, float CX, float CY, float& NewX, float& NewY);
};

class TSplashUtilities {
public:
    static bool ShowSlpash();
};

class TFileUtilities {
public:
    static int64_t FileSize(const QString& FileName);
};

} // namespace velto
