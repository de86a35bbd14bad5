/*
 * Times how a language list is refreshed over 150 generated files split between the application's
 * and the user's language folders. The main function first points the home and data variables at a
 * temporary folder, and the benchmark then sets the application folder, fills both places and
 * times only the refresh and count.
 */
#include "Services/Core/Utilities.h"
#include "Services/Widgets/LanguageManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace velto {

namespace {

// A language file of about 150 KB: its names first, then some 3,000 translated texts.
QByteArray LanguageFile(int Index)
{
    QByteArray text = "[General]\nLanguageName=Language " + QByteArray::number(Index) + "\nLocalizedName=Sprache " +
                      QByteArray::number(Index) + "\nVersion=1.0\n";
    // The size is tested between sections, so the last one is always complete. A section takes
    // about 1,650 bytes, which gives 93 sections with 2,790 texts.
    for (int form = 0; text.size() < 150 * 1024; ++form) {
        text += "[frmForm" + QByteArray::number(form) + "]\n";
        for (int key = 0; key < 30; ++key)
            text += "lblLabel" + QByteArray::number(key) + ".Caption=A translated caption of some length\n";
    }
    return text;
}

// Listing 150 such files, of which the first 100 by name are read for their names.
void BM_ListLanguages(benchmark::State& state)
{
    QTemporaryDir root;
    QDir().mkpath(root.path() + "/bin/Languages");
    TPathUtilities::SetApplicationFolder(root.path() + "/bin");
    const QString user = TPathUtilities::GetUserLanguagePath();
    QDir().mkpath(user);
    for (int i = 0; i < 150; ++i) {
        // Odd numbers go to the application's folder and even ones to the user's, 75 each. Padding
        // to three digits, as in Language007.lng, makes name order equal number order.
        QFile file((i % 2 ? root.path() + "/bin/Languages" : user) +
                   QStringLiteral("/Language%1.lng").arg(i, 3, 10, QChar('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(LanguageFile(i)) < 0)
            state.SkipWithError("cannot write the fixture");
    }
    TLanguageEnumerator languages;
    for (auto _ : state) {
        languages.Refresh();
        benchmark::DoNotOptimize(languages.Count());
    }
    state.counters["listed"] = languages.Count();
    // The user folder need not lie under root, so it is removed explicitly.
    QDir(user).removeRecursively();
    TPathUtilities::SetApplicationFolder(QString());
}
BENCHMARK(BM_ListLanguages)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace velto

int main(int argc, char** argv)
{
    // Private folders, so a run touches none of the user's files.
    QTemporaryDir home;
    // These must be set before anything asks for a user path, since the benchmark writes to the
    // user language folder and deletes it.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
