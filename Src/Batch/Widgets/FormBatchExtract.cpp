/*
 * Sets up the shared batch dialog for pulling icons or cursors out of binaries and Macintosh
 * resource files. FormCreate loads the stored settings and fills the type lists and controls from
 * them; on OK the choices are copied and handed to TBatchProcess::BatchExtract through RunJob. The
 * destructor writes the resource type and folder back, whether or not the job was run.
 */
#include "Batch/Widgets/FormBatchExtract.h"

#include "Batch/BatchProcess.h"
#include "Services/Core/Language.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace velto {

namespace {

TFileFilter Filter(const char* Key, const char* Text, const QStringList& Patterns)
{
    return {Lang.ReadMessage(QLatin1String(Key), QLatin1String(Text)) + QStringLiteral(" (") +
                Patterns.join(QLatin1Char(';')) + QLatin1Char(')'),
            Patterns};
}

// The item of a "%i1" text with its first "%i1" removed ("Icon ").
QString ItemText(const char* Key, const char* Text)
{
    QString text = Lang.ReadMessage(QLatin1String(Key), QLatin1String(Text));
    const qsizetype at = text.indexOf(QStringLiteral("%i1"));
    // A translation without the placeholder is returned whole; 3 is the length of "%i1".
    if (at >= 0)
        text.remove(at, 3);
    return text;
}

} // namespace

TfrmBatchExtract::TfrmBatchExtract() : TfrmBatchBase(QStringLiteral("frmBatchExtract"))
{
    setWindowTitle(QStringLiteral("Batch Extract Icons or Cursors"));
    setMinimumSize(400, 326);
    resize(634, 297);
    lblOutput->setText(QStringLiteral("Resource &type"));
}

TfrmBatchExtract::~TfrmBatchExtract()
{
    // Setting exists only once FormCreate has run; without it there is nothing to write back.
    if (Setting) {
        Setting->FileType = cmbOutput->currentIndex();
        Setting->Folder = edtDir->text();
    }
    FreeSizeSetting();
}

void TfrmBatchExtract::FormCreate()
{
    TfrmBatchBase::FormCreate();
    Setting = std::make_unique<TfrmBatchExtractSettings>();
    SupportedFileTypes = {ftMacBinary, ftAppleSingle, ftAppleDouble, ftRawRes, ftWin16Binary, ftWin32Binary};
    OpenFilters = {
        Filter("msgAll", "All Formats", {"*"}),
        Filter("msgWin32Binary", "Windows Binary", {"*.exe", "*.dll", "*.ocx", "*.icl", "*.cul"}),
        Filter("msgMacBinary", "Macintosh Binary", {"*.bin", "*.rsc", "*.rsrc", "._*"}),
        Filter("msgExe", "Executable", {"*.exe"}),
        Filter("msgDll", "Dynamic Link Library", {"*.dll"}),
        Filter("msgOcx", "OCX Files", {"*.ocx"}),
        Filter("msgIcl", "Icon Library", {"*.icl"}),
        Filter("msgCul", "Cursor Library", {"*.cul"}),
        Filter("msgBin", "MacBin files", {"*.bin"}),
        Filter("msgApple", "AppleSingle or AppleDouble files", {"._*"}),
        Filter("msgRes", "Macintosh Resource Fork", {"*.rsc", "*.rsrc"}),
    };
    cmbOutput->addItem(ItemText("msgIcon", "Icon %i1"));
    cmbOutput->addItem(ItemText("msgCursor", "Cursor %i1"));
    const int stored = Setting->FileType;
    // Any stored value but 1 selects the icon item, so an odd setting still gives a valid choice.
    cmbOutput->setCurrentIndex(stored == 1 ? 1 : 0);
    edtDir->setText(Setting->Folder);
    // setText sends no change signal when the stored folder equals the text already shown, so the
    // handler is run directly.
    edtDirChange();
}

void TfrmBatchExtract::OkClicked()
{
    const QStringList files = Files();
    const int resType = cmbOutput->currentIndex() == 1 ? 1 : 0;
    const QString dir = edtDir->text();
    RunJob([&](TBatchProcess& Process) { Process.BatchExtract(files, resType, dir); });
}

} // namespace velto
