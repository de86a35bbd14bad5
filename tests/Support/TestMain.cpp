#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#ifdef VELTO_TEST_WIDGETS
#include <QApplication>
#include <QFont>
#endif
#include <QTemporaryDir>

#include <cstdlib>

// Every test process gets a private home, XDG folders and temporary folder, so no
// test sees the user's files or another test's.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    QTemporaryDir root(QDir::tempPath() + "/velto-test-XXXXXX");
    if (!root.isValid())
        return 2;
    const QString base = root.path();
    const char* folders[][2] = {{"HOME", "home"},
                                {"XDG_CONFIG_HOME", "home/.config"},
                                {"XDG_DATA_HOME", "home/.local/share"},
                                {"XDG_CACHE_HOME", "home/.cache"},
                                {"XDG_RUNTIME_DIR", "runtime"},
                                {"TMPDIR", "tmp"}};
    for (const auto& folder : folders) {
        const QString path = base + "/" + folder[1];
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        setenv(folder[0], QFile::encodeName(path).constData(), 1);
    }
    setenv("XDG_DATA_DIRS", QFile::encodeName(base + "/usr/share").constData(), 1);

    // The model and format tests stay free of widgets, as those libraries are.
#ifdef VELTO_TEST_WIDGETS
    QApplication app(argc, argv);
    // Text measures in widget tests must not depend on the machine's default font.
    QApplication::setFont(QFont("DejaVu Sans", 9));
#else
    QGuiApplication app(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
