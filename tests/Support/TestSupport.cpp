#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <random>

#include <sys/resource.h>
#include <clocale>
#include <csignal>

namespace velto::test {

TGPBitmap RandomBitmap(int width, int height, uint32_t seed)
{
    TGPBitmap bitmap(width, height);
    std::mt19937 random(seed);
    int alpha = 0;
    for (int y = 0; y < height; ++y) {
        uint32_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = random() & 0xFFFFFFu;
            row[x] = (uint32_t(alpha) << 24) | rgb;
            alpha = (alpha + 1) & 0xFF;
        }
    }
    return bitmap;
}

bool SameArgb(const TGPBitmap& a, const TGPBitmap& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (int y = 0; y < a.GetHeight(); ++y) {
        const uint32_t* ra = a.ScanLine(y);
        const uint32_t* rb = b.ScanLine(y);
        for (int x = 0; x < a.GetWidth(); ++x)
            if (ra[x] != rb[x])
                return false;
    }
    return true;
}

QString NewTempFolder()
{
    QTemporaryDir dir(QDir::tempPath() + "/fixture-XXXXXX");
    dir.setAutoRemove(false);
    return dir.path();
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool WriteAll(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

int RunTool(const QString& program, const QStringList& arguments, QByteArray* out)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(120000))
        return -1;
    if (out)
        *out = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool HaveTool(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

FileSizeLimit::FileSizeLimit(long long bytes)
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    FOldSoft = (long long)limit.rlim_cur;
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(FOldSoft);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, FOldHandler);
}

CommaDecimalLocale::CommaDecimalLocale()
{
    const char* current = std::setlocale(LC_ALL, nullptr);
    FOldCLocale = current ? current : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_ALL, name))
            break;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

CommaDecimalLocale::~CommaDecimalLocale()
{
    std::setlocale(LC_ALL, FOldCLocale.constData());
    QLocale::setDefault(FOldDefault);
}

} // namespace velto::test
