// The entry of the benchmarks that drive windows: an offscreen application over private
// folders, with the document formats registered as the program has them; a benchmark built
// with VELTO_BUILD_SHARE finds the presets of the build tree.
#include "Formats/MultiImageIO.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    // Private folders, so a run touches none of the user's settings.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home.path() + "/run").toUtf8());
    qputenv("TMPDIR", (home.path() + "/tmp").toUtf8());
#ifdef VELTO_BUILD_SHARE
    qputenv("XDG_DATA_DIRS", VELTO_BUILD_SHARE);
#endif
    QDir(home.path()).mkpath("run");
    QDir(home.path()).mkpath("tmp");
    QFile::setPermissions(home.path() + "/run",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    velto::RegisterDocumentFormats();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
