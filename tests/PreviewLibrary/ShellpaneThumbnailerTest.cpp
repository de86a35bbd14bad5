/*
 * Installs the project into a private prefix and runs the installed thumbnailer command as a
 * separate process, checking its exit code and the files it leaves. RunEntry takes the command
 * from the installed thumbnailer entry, so the entry's text is tested together with the program;
 * tests that need odd arguments or another environment start the program directly. PillowCheck
 * judges the pictures independently of the project's own code. The prefix is shared by the tests
 * and made on first use, whereas outputs go to a new temporary folder per test. The last test
 * checks that the installed MIME definition lets the desktop's tools recognise the format.
 */
#include "ShellpaneHost.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>

#include <unistd.h>

namespace velto {

namespace {

const char* const Python = "/usr/bin/python3";

// The project installed into a private prefix once for all tests here.
const QString& Prefix()
{
    // The initialiser runs on the first call only, so the slow installation happens once per
    // process. A failure is kept as an empty string: the later tests then fail in SetUp without
    // trying to install again.
    static const QString prefix = [] {
        const QString folder = test::NewTempFolder() + "/prefix";
        if (test::RunTool("cmake", {"--install", VELTO_BUILD_DIR, "--prefix", folder}) != 0)
            return QString();
        return folder;
    }();
    return prefix;
}

// The thumbnailer entry as a key file: its keys of group "Thumbnailer Entry".
std::map<QString, QString> ReadEntry(const QString& file)
{
    // Lines before the group's header and in other groups are ignored. A value starts after the
    // first '=' and may contain more of them; a key that appears twice keeps its last value.
    std::map<QString, QString> keys;
    bool inGroup = false;
    for (const QByteArray& line : test::ReadAll(file).split('\n')) {
        if (line.startsWith('['))
            inGroup = line.trimmed() == "[Thumbnailer Entry]";
        else if (inGroup && line.contains('='))
            keys[QString::fromUtf8(line.left(line.indexOf('='))).trimmed()] =
                QString::fromUtf8(line.mid(line.indexOf('=') + 1)).trimmed();
    }
    return keys;
}

// Without the display variables the command has to work with no desktop session, and a platform
// plugin chosen by the caller does not reach it either. The prefix comes first in PATH, so an
// installed copy elsewhere on the machine is not picked up by name.
QProcessEnvironment HostEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    environment.insert("XDG_DATA_DIRS", Prefix() + "/share");
    environment.insert("PATH", Prefix() + "/bin:" + environment.value("PATH"));
    return environment;
}

// Runs the entry's command the way a file manager does: the Exec line split into
// arguments, %s, %i and %o replaced by the size, the input and the output.
int RunEntry(const QString& size, const QString& input, const QString& output)
{
    const auto entry = ReadEntry(Prefix() + "/share/thumbnailers/shellpane.thumbnailer");
    // The line is split before the placeholders are replaced. A path with spaces thus stays one
    // argument, and an empty size still arrives as an empty argument instead of disappearing.
    QStringList arguments = entry.at("Exec").split(' ', Qt::SkipEmptyParts);
    for (QString& argument : arguments)
        argument = argument == "%s" ? size : argument == "%i" ? input : argument == "%o" ? output : argument;
    // Taking the first word off leaves exactly the program's arguments in the list. The search
    // covers the prefix alone; a command that is not there gives an empty name, which fails to
    // start.
    const QString program = QStandardPaths::findExecutable(arguments.takeFirst(), {Prefix() + "/bin"});
    QProcess process;
    process.setProcessEnvironment(HostEnvironment());
    process.start(program, arguments);
    // A failed start, a timeout and a crash all come back as -1, which matches neither the 0 nor
    // the 1 the tests expect.
    if (!process.waitForFinished(60000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The size a thumbnail should have: the longer side is brought down to the limit and a picture
// that already fits is not enlarged. For 300 x 200 and a limit of 128 the scale is 0.4267, which
// gives 128 x 85. A side never drops below 1: 1000 x 2 would otherwise end up with height 0.
QSize Fitted(const QSize& picture, int limit)
{
    const int longer = std::max(picture.width(), picture.height());
    if (longer <= limit)
        return picture;
    const double scale = double(limit) / longer;
    return {std::max(1, int(std::nearbyint(picture.width() * scale))),
            std::max(1, int(std::nearbyint(picture.height() * scale)))};
}

// Pillow's view of an output: "mode width height" and, against the reference
// picture, the largest difference (exact) or the mean difference per channel of
// Pillow's own reduction of it.
QString PillowCheck(const QString& output, const QString& reference)
{
    // The reference is resized only if the sizes differ, so for a picture that fits the peak is a
    // true pixel difference. Six words are printed: format, mode, width, height, mean and peak,
    // where the mean is that of the worst channel. The callers rely on this order.
    const QString script = "import sys\n"
                           "from PIL import Image, ImageChops, ImageStat\n"
                           "out = Image.open(sys.argv[1]); out.load()\n"
                           "ref = Image.open(sys.argv[2]).convert('RGBA')\n"
                           "if ref.size != out.size:\n"
                           "    ref = ref.resize(out.size, Image.LANCZOS)\n"
                           "diff = ImageChops.difference(out.convert('RGBA'), ref)\n"
                           "mean = max(ImageStat.Stat(diff).mean)\n"
                           "peak = max(high for low, high in diff.getextrema())\n"
                           "print(out.format, out.mode, out.size[0], out.size[1], '%.3f' % mean, peak)\n";
    QByteArray out;
    // The failure text is a single word, so a caller that expects six of them stops there and
    // shows it.
    if (test::RunTool(Python, {"-c", script, output, reference}, &out) != 0)
        return "(failed)";
    return QString::fromUtf8(out).trimmed();
}

class ShellpaneThumbnailer : public ::testing::Test {
protected:
    // A failed installation is a fault of the project and fails the test; a missing interpreter is
    // a property of the machine and skips it.
    void SetUp() override
    {
        if (Prefix().isEmpty())
            GTEST_FAIL() << "the project could not be installed";
        if (!QFile::exists(Python))
            GTEST_SKIP() << "Pillow is missing";
    }
};

} // namespace

TEST_F(ShellpaneThumbnailer, EntryNamesTheCommandAndTheType)
{
    const auto entry = ReadEntry(Prefix() + "/share/thumbnailers/shellpane.thumbnailer");
    EXPECT_EQ(entry.at("TryExec"), "shellpane-thumbnailer");
    EXPECT_EQ(entry.at("MimeType"), "image/x-velto-layered;");
    // The three placeholders are the ones RunEntry replaces, so a change of this line has to be
    // made there too.
    EXPECT_EQ(entry.at("Exec"), "shellpane-thumbnailer -s %s %i %o");
    EXPECT_TRUE(QFileInfo(Prefix() + "/bin/shellpane-thumbnailer").isExecutable());
    EXPECT_TRUE(QFile::exists(Prefix() + "/lib/velto2/Shellpane.so"));
}

TEST_F(ShellpaneThumbnailer, WritesTheFittedPreviewAsPng)
{
    const QString folder = test::NewTempFolder();
    for (const auto& fixture : test::GoodFixtures(folder)) {
        const QString reference = folder + '/' + fixture.Name + "-reference.png";
        // PNG keeps the pixels without loss, so a difference found later stems from the
        // thumbnailer and not from the reference.
        ASSERT_TRUE(fixture.Picture.save(reference, "PNG"));
        for (int size : {128, 256, 512}) {
            SCOPED_TRACE(fixture.Name.toStdString() + " at " + std::to_string(size));
            const QString output = folder + QString("/%1-%2.png").arg(fixture.Name).arg(size);
            ASSERT_EQ(RunEntry(QString::number(size), fixture.Path, output), 0);
            const QSize fitted = Fitted(fixture.Picture.size(), size);
            const QStringList result = PillowCheck(output, reference).split(' ');
            ASSERT_EQ(result.size(), 6) << result.join(' ').toStdString();
            EXPECT_EQ(result.mid(0, 4),
                      QStringList({"PNG", "RGBA", QString::number(fitted.width()), QString::number(fitted.height())}));
            // An unscaled preview has to match to the last bit. A reduced one is compared with
            // another program's filter, so a small mean difference per channel is allowed while
            // single pixels may differ more.
            if (fitted == fixture.Picture.size())
                EXPECT_EQ(result[5], "0") << "a preview that fits comes out as it is";
            else
                EXPECT_LE(result[4].toDouble(), 2.0);
        }
    }
    // Output and temporary files would share this folder, so the search takes in dot files as well
    // as names ending in ".tmp".
    EXPECT_EQ(QDir(folder).entryList({"*.tmp", ".*"}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(ShellpaneThumbnailer, LeavesNothingBehindInASandboxWithoutRuntimeFolder)
{
    const QString folder = test::NewTempFolder();
    const QString temporary = folder + "/tmp";
    QDir().mkpath(temporary);
    const QString input = test::GoodFixtures(folder).front().Path;
    QProcessEnvironment environment = HostEnvironment();
    // With the runtime folder gone, temporary data has to go elsewhere. TMPDIR points at an empty
    // folder of the test, so anything left there can be put down to this one run.
    environment.remove("XDG_RUNTIME_DIR");
    environment.insert("TMPDIR", temporary);
    QProcess process;
    process.setProcessEnvironment(environment);
    // Started directly, because RunEntry builds its own environment and would not pass on the
    // changes made above.
    process.start(Prefix() + "/bin/shellpane-thumbnailer", {"-s", "128", input, folder + "/out.png"});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(folder + "/out.png"));
    EXPECT_EQ(QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

TEST_F(ShellpaneThumbnailer, BadFilesAndArgumentsGiveNoFile)
{
    const QString folder = test::NewTempFolder();
    const QString output = folder + "/out.png";
    for (const auto& fixture : test::BadFixtures(folder)) {
        // The exit code must be exactly 1. A crash on a broken file shows up as -1 and fails here,
        // so it cannot pass for an orderly refusal.
        EXPECT_EQ(RunEntry("128", fixture.Path, output), 1) << fixture.Name.toStdString();
        EXPECT_FALSE(QFile::exists(output)) << fixture.Name.toStdString();
    }
    const QString good = test::GoodFixtures(folder).front().Path;
    // Besides values out of range these are spellings a lenient number parser would let through: a
    // sign, a leading blank, trailing letters, and a number too large for 32 bits. The input
    // picture is good, so the size is the only reason to refuse.
    for (const QString size : {"0", "4097", "-5", "12x", "", "+12", " 12", "99999999999"}) {
        EXPECT_EQ(RunEntry(size, good, output), 1) << size.toStdString();
        EXPECT_FALSE(QFile::exists(output));
    }
    const QString program = Prefix() + "/bin/shellpane-thumbnailer";
    // In turn: no arguments, a missing output, an unknown option and one argument too many. The
    // entry's command line has a fixed shape, so these cases need the program started by hand.
    const QList<QStringList> argumentLists = {
        {}, {"-s", "128", good}, {"-x", "128", good, output}, {"-s", "128", good, output, "extra"}};
    for (const QStringList& arguments : argumentLists) {
        QProcess process;
        process.setProcessEnvironment(HostEnvironment());
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 1) << arguments.join(' ').toStdString();
        EXPECT_FALSE(QFile::exists(output));
    }
    // An output folder that cannot be written keeps no temporary file.
    const QString locked = folder + "/locked";
    QDir().mkpath(locked);
    const bool root = geteuid() == 0;
    // Where the folder cannot be locked this last part is passed over without a skip, since the
    // checks above have already counted.
    if (root ? test::RunTool("chattr", {"+i", locked}) == 0
             : QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner)) {
        EXPECT_EQ(RunEntry("128", good, locked + "/out.png"), 1);
        // The order matters here: as long as the attribute is set, the permissions below could not
        // be restored.
        if (root)
            test::RunTool("chattr", {"-i", locked});
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(QDir(locked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
}

TEST_F(ShellpaneThumbnailer, InstalledMimeDefinitionNamesTheType)
{
    if (!test::HaveTool("update-mime-database") || !test::HaveTool("xdg-mime") || !test::HaveTool("gio"))
        GTEST_SKIP() << "the desktop's MIME tools are missing";
    // The definition is copied to a share folder of its own, so the database built from it holds
    // no other types and the installed prefix stays unchanged.
    const QString mime = test::NewTempFolder() + "/share";
    ASSERT_TRUE(QDir().mkpath(mime + "/mime/packages"));
    ASSERT_TRUE(
        QFile::copy(Prefix() + "/share/mime/packages/velto2-layered.xml", mime + "/mime/packages/velto2-layered.xml"));
    ASSERT_EQ(test::RunTool("update-mime-database", {mime + "/mime"}), 0);
    const QString folder = test::NewTempFolder();
    const QByteArray data = test::VelFile(test::PreviewPicture(8, 8, 1));
    // The first name can be recognised by its extension; the second has none, so the type has to
    // be found from the content.
    for (const QString name : {"picture.vel", "picture"}) {
        const QString path = test::WriteFixture(folder, name, data);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_DIRS", mime);
        // This folder does not exist, which keeps types defined in the user's own data folder out
        // of the answer.
        environment.insert("XDG_DATA_HOME", folder + "/no-data");
        // The desktop name makes xdg-mime ask gio, which is why gio is among the tools required
        // above.
        environment.insert("XDG_CURRENT_DESKTOP", "GNOME");
        process.setProcessEnvironment(environment);
        process.start("xdg-mime", {"query", "filetype", path});
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()).trimmed(), "image/x-velto-layered")
            << name.toStdString();
    }
}

} // namespace velto
