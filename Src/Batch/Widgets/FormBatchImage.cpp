/*
 * Turns the choices made in the dialog into one BatchImage job: the input files, an output kind
 * and a target folder. FormCreate must run first, since it creates the settings and fills the
 * output list from OutputItems. The list index is what ties the parts together: it is stored as
 * FileType and mapped back to a file kind by OutputKind when OK is pressed.
 */
#include "Batch/Widgets/FormBatchImage.h"

#include "Batch/BatchProcess.h"
#include "Services/Core/Language.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <array>

namespace velto {

namespace {

struct TOutputItem {
    const char* Key;
    const char* Text;
    const char* Suffix;
    TFileTypes Kind;
};

// The order is part of the stored settings: FileType holds an index into this table, so moving a
// row changes what an existing setting selects.
constexpr std::array<TOutputItem, 9> OutputItems = {{
    {"msgBmp", "Bitmap Image", " (*.bmp)", ftBmp},
    {"msgGif", "Gif Image", " (*.gif)", ftGif},
    {"msgXpm", "Xpm Image", " (*.xpm)", ftXpm},
    {"msgVel", "Velto Image", " (*.vel)", ftVel},
    {"msgJpg", "Jpeg Image", " (*.jpg)", ftJpg},
    {"msgJpg2000", "Jpeg 2000 Image", " (*.jp2)", ftJpg2000},
    {"msgPng", "Portable Network Graphic", " (*.png)", ftPng},
    {"msgTiff", "Tagged Image File Format", " (*.tif)", ftTiff},
    {"msgApng", "Animated Portable Network Graphic", " (*.apng)", ftApng},
}};

// The patterns appear twice, in the caption for the user and as a list for matching: {"*.ico"}
// gives "Windows Icon (*.ico)".
TFileFilter Filter(const char* Key, const char* Text, const QStringList& Patterns)
{
    return {Lang.ReadMessage(QLatin1String(Key), QLatin1String(Text)) + QStringLiteral(" (") +
                Patterns.join(QLatin1Char(';')) + QLatin1Char(')'),
            Patterns};
}

} // namespace

TfrmBatchImage::TfrmBatchImage() : TfrmBatchBase(QStringLiteral("frmBatchImage"))
{
    setWindowTitle(QStringLiteral("Batch Create Images"));
    setMinimumSize(400, 352);
    resize(634, 323);
}

TfrmBatchImage::~TfrmBatchImage()
{
    // Setting is still null when FormCreate never ran, and then there is nothing to store.
    if (Setting) {
        Setting->FileType = cmbOutput->currentIndex();
        Setting->Folder = edtDir->text();
    }
    FreeSizeSetting();
}

void TfrmBatchImage::FormCreate()
{
    TfrmBatchBase::FormCreate();
    Setting = std::make_unique<TfrmBatchImageSettings>();
    SupportedFileTypes = {ftIco, ftCur, ftAni, ftMacIcon, ftVel};
    OpenFilters = {
        Filter("msgAll", "All Formats", {"*.ico", "*.icns", "*.cur", "*.ani", "*.vel"}),
        Filter("msgIco", "Windows Icon", {"*.ico"}),
        Filter("msgMacIcon", "Macintosh Icon", {"*.icns"}),
        Filter("msgCur", "Windows Cursor", {"*.cur"}),
        Filter("msgAni", "Animated Cursor", {"*.ani"}),
        Filter("msgVel", "Velto Image", {"*.vel"}),
    };
    for (const TOutputItem& item : OutputItems)
        cmbOutput->addItem(Lang.ReadMessage(QLatin1String(item.Key), QLatin1String(item.Text)) +
                           QLatin1String(item.Suffix));
    const int stored = Setting->FileType;
    // A stored index outside the list, such as 12 with nine entries, falls back to 0.
    cmbOutput->setCurrentIndex(stored >= 0 && stored < cmbOutput->count() ? stored : 0);
    edtDir->setText(Setting->Folder);
    edtDirChange();
}

TFileTypes TfrmBatchImage::OutputKind(int Index)
{
    return Index >= 0 && size_t(Index) < OutputItems.size() ? OutputItems[size_t(Index)].Kind : ftPng;
}

void TfrmBatchImage::OkClicked()
{
    const QStringList files = Files();
    const TFileTypes kind = OutputKind(cmbOutput->currentIndex());
    const QString dir = edtDir->text();
    // The lambda refers to these locals, so RunJob must be done with it before OkClicked returns.
    RunJob([&](TBatchProcess& Process) { Process.BatchImage(files, kind, dir); });
}

} // namespace velto
