/*
 * Brings files into the program and sends documents out, through file dialogs and through drops on
 * the main window. A command builds a TFileRequest from a type list and a translated title, asks
 * the dialog service, and hands the chosen names to FMain.OpenFile, IOMngr or SelMngr, which do
 * the reading and writing. The save list, SaveAsFilterIndex and SaveExtensions share one numbering
 * that starts at 1, so they have to change together. Drops arrive only after SetDropTarget(true)
 * has installed the event filter.
 */
#include "MainWindow/FileCommands.h"

#include "Formats/IOManager.h"
#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/FormMain.h"
#include "Model/VTMultiImage.h"
#include "Services/Core/Language.h"
#include "Services/Widgets/ComponentRegistry.h"
#include "Tools/CursorManager.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/SelectionManager.h"
#include "Workspace/WindowManager.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace velto {

namespace {

// Key finds the translated caption and English is the text passed along with it as the default.
// The entry holds only literals, so the lists can be static and still follow a change of language.
struct TEntry {
    const char* Key;
    const char* English;
    const char* Patterns;
};

// Patterns are separated by blanks, as the dialogs show them.
constexpr TEntry Vel{"msgVel", "Velto Image", "*.vel"};
constexpr TEntry Ico{"msgIco", "Windows Icon", "*.ico"};
constexpr TEntry MacIcon{"msgMacIcon", "Macintosh Icon", "*.icns"};
constexpr TEntry Cur{"msgCur", "Windows Cursor", "*.cur"};
constexpr TEntry Ani{"msgAni", "Animated Cursor", "*.ani"};
constexpr TEntry Bmp{"msgBmp", "Bitmap Image", "*.bmp"};
constexpr TEntry Jpg{"msgJpg", "Jpg Image", "*.jpg *.jpeg"};
constexpr TEntry Png{"msgPng", "Portable Network Graphic", "*.png"};
constexpr TEntry Gif{"msgGif", "Gif Image", "*.gif"};
constexpr TEntry Xpm{"msgXpm", "Xpm Image", "*.xpm"};
// Shares its message key with Xpm but also matches .pm. The open and import lists use this entry,
// while the save list uses the plain one and so offers .xpm alone.
constexpr TEntry XpmPm{"msgXpm", "Xpm Image", "*.xpm *.pm"};
constexpr TEntry Jpg2000{"msgJpg2000", "Jpeg 2000 Image", "*.jp2 *.j2k"};
constexpr TEntry Tiff{"msgTiff", "Tagged Image File Format", "*.tif *.tiff"};
constexpr TEntry Apng{"msgApng", "Animated Portable Network Graphic", "*.png *.apng"};
// A bare star also matches names that have no dot.
constexpr TEntry All{"msgAll", "All Formats", "*"};
constexpr TEntry Win32Binary{"msgWin32Binary", "Windows Binary", "*.exe *.dll *.ocx *.icl *.cul"};
constexpr TEntry MacBinary{"msgMacBinary", "Macintosh Binary", "*.bin *.rsc *.rsrc ._*"};
// The patterns are those of the other import entries put together, so a format added to the import
// list has to be added here too.
constexpr TEntry AllImages{"msgAllImg", "All Image Formats",
                           "*.vel *.bmp *.jpg *.jpeg *.png *.gif *.xpm *.pm *.jp2 *.j2k *.tif *.tiff *.apng"};

const std::vector<TEntry>& Entries(TFileList List)
{
    // The order is fixed by the numbers used elsewhere: Vel is 1, Ico 2, Bmp 6, Png 8 and Apng 13.
    // Moving or inserting an entry shifts the indexes that SaveAsFilterIndex returns and the
    // extensions that SaveAsFileName appends.
    static const std::vector<TEntry> save{Vel, Ico, MacIcon, Cur, Ani, Bmp, Jpg, Png, Gif, Xpm, Jpg2000, Tiff, Apng};
    static const std::vector<TEntry> open{All, Vel, Ico,   MacIcon, Cur,  Ani,  Bmp,         Jpg,
                                          Png, Gif, XpmPm, Jpg2000, Tiff, Apng, Win32Binary, MacBinary};
    static const std::vector<TEntry> extract{All,
                                             Win32Binary,
                                             MacBinary,
                                             {"msgExe", "Executable", "*.exe"},
                                             {"msgDll", "Dynamic Link Library", "*.dll"},
                                             {"msgOcx", "OCX Files", "*.ocx"},
                                             {"msgIcl", "Icon Library", "*.icl"},
                                             {"msgCul", "Cursor Library", "*.cul"},
                                             {"msgBin", "MacBin files", "*.bin"},
                                             {"msgApple", "AppleSingle or AppleDouble files", "._*"},
                                             {"msgRes", "Macintosh Resource Fork", "*.rsc *.rsrc"}};
    static const std::vector<TEntry> import{AllImages, Vel, Bmp, Jpg, Png, Gif, XpmPm, Jpg2000, Tiff, Apng};
    switch (List) {
    case TFileList::flOpen:
        return open;
    case TFileList::flSave:
        return save;
    case TFileList::flExtract:
        return extract;
    // Leaves the switch for the return below it, which also gives the function a result for a
    // value outside the enumeration.
    case TFileList::flImport:
        break;
    }
    return import;
}

// The extension each save entry adds, by index.
const char* const SaveExtensions[] = {"",     ".vel", ".ico", ".icns", ".cur", ".ani", ".bmp",
                                      ".jpg", ".png", ".gif", ".xpm",  ".jp2", ".tif", ".apng"};

// An entry in the current language.
TFileFilter Filter(const TEntry& Entry)
{
    // The caption is read on each call, so the next dialog shows the language then in use. The
    // patterns become a list: "*.jpg *.jpeg" gives two.
    return {Lang.ReadMessage(QString::fromLatin1(Entry.Key), QString::fromLatin1(Entry.English)),
            QString::fromLatin1(Entry.Patterns).split(QLatin1Char(' '))};
}

// The values index DialogNames, and FTitles as well because the constructor fills it in that
// order. A new dialog needs its place in both the enumeration and the array.
enum TDialog { dOpen, dSave, dExtract, dImport };

// Name identifies the dialog to the language walk; Title is the designed text it shows until a
// translation is set.
struct TDialogName {
    const char* Name;
    const char* Title;
};
constexpr TDialogName DialogNames[] = {
    {"dlgOpen", "Open"}, {"dlgSave", "Save As"}, {"dlgExtract", "Extract"}, {"dlgImport", "Open Image"}};

} // namespace

std::vector<TFileFilter> FileFilters(TFileList List)
{
    std::vector<TFileFilter> filters;
    for (const TEntry& entry : Entries(List))
        filters.push_back(Filter(entry));
    return filters;
}

// The document kind decides first and the preferred type only chooses among what suits that kind.
// An icon preferring ftMacIcon starts on 3 (.icns), but a layered image with the same preference
// falls to 1 (.vel).
int SaveAsFilterIndex(TDocumentKind Kind, TFileTypes Preferred)
{
    switch (Kind) {
    case TDocumentKind::Layered:
        switch (Preferred) {
        case ftBmp:
            return 6;
        case ftJpg:
            return 7;
        case ftPng:
            return 8;
        case ftGif:
            return 9;
        case ftXpm:
            return 10;
        // Both JPEG 2000 types share the one save entry, 11.
        case ftJpg2000:
        case ftJpg2000CS:
            return 11;
        case ftTiff:
            return 12;
        case ftApng:
            return 13;
        default:
            return 1;
        }
    case TDocumentKind::AnimatedCursor:
        // An animated cursor may also start on the animated formats GIF (9) and APNG (13); any
        // other preference starts on .ani (5).
        return Preferred == ftGif ? 9 : Preferred == ftApng ? 13 : 5;
    case TDocumentKind::Cursor:
        return 4;
    case TDocumentKind::Icon:
        return Preferred == ftMacIcon ? 3 : 2;
    case TDocumentKind::Strip:
        // A strip is written as a bitmap or a PNG; any other preference starts on PNG.
        return Preferred == ftBmp ? 6 : 8;
    case TDocumentKind::None:
        break;
    }
    return 1;
}

QString SaveAsFileName(const QString& Chosen, int FilterIndex)
{
    // suffix() is the part after the last dot, and it is lowered before the lookup, so "Photo.JPG"
    // is tested as ".jpg". A suffix that names no picture type counts as part of the name:
    // "plan.v2" on entry 8 would become "plan.v2.png".
    const QString suffix = QFileInfo(Chosen).suffix();
    if (!suffix.isEmpty() && IsPictureType(TypeFromExtension(QLatin1Char('.') + suffix.toLower())))
        return Chosen;
    // Valid indexes run from 1 to 13; slot 0 of SaveExtensions only fills the place before the
    // first entry. Outside that range the name goes back unchanged.
    if (FilterIndex < 1 || FilterIndex >= int(std::size(SaveExtensions)))
        return Chosen;
    return Chosen + QLatin1String(SaveExtensions[FilterIndex]);
}

// A hint of "/pics/cat.v2.png" gives the folder "/pics" and the name "cat.v2", while a plain
// "Untitled" gives an empty folder and "Untitled".
TSaveAsStart SaveAsStartOf(const QString& CaptionHint)
{
    const QFileInfo info(CaptionHint);
    TSaveAsStart start;
    start.FileName = info.fileName();
    const qsizetype dot = start.FileName.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 is left alone, so a name such as ".hidden" does not become empty.
    if (dot > 0)
        start.FileName.truncate(dot);
    // Without a slash the hint holds no folder, and absolutePath would answer with the current
    // directory instead.
    if (CaptionHint.contains(QLatin1Char('/')))
        start.Folder = info.absolutePath();
    return start;
}

// Drag events and the drop itself both use this list, so a drag is accepted exactly when its drop
// would have a file to open.
QStringList DroppedFiles(const QList<QUrl>& Urls)
{
    QStringList files;
    for (const QUrl& url : Urls)
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files.append(url.toLocalFile());
    return files;
}

// A dialog's title as the language walk sees it: "<dialog>.Title" in the window's section.
class TFileCommands::TDialogTitle : public TLanguageComponent {
public:
    // FTitle is initialised from FDesigned, so it has to stay declared after it.
    TDialogTitle(const char* Name, const char* Title)
        : FName(QString::fromLatin1(Name)), FDesigned(QString::fromLatin1(Title)), FTitle(FDesigned)
    {
    }
    QString Name() const override { return FName; }
    // The title is the one text this component has. SetText ignores other properties and leaves
    // FDesigned as it was, so the designed wording stays available after a translation.
    bool HasText(TTextProperty Property) const override { return Property == TTextProperty::tpTitle; }
    QString Text(TTextProperty) const override { return FTitle; }
    QString DesignedText(TTextProperty) const override { return FDesigned; }
    void SetText(TTextProperty Property, const QString& Value) override
    {
        if (Property == TTextProperty::tpTitle)
            FTitle = Value;
    }

private:
    QString FName;
    QString FDesigned;
    QString FTitle;
};

TFileCommands::TFileCommands(TfrmMain& Main, TComponentRegistry& Components) : FMain(Main)
{
    for (const TDialogName& dialog : DialogNames) {
        auto title = std::make_unique<TDialogTitle>(dialog.Name, dialog.Title);
        // The registry takes ownership and FTitles keeps a plain pointer, which must be taken
        // before the move empties title. The registry's components therefore have to live as long
        // as titles are asked for.
        FTitles.push_back(title.get());
        Components.AddComponent(std::move(title));
    }
}

TFileCommands::~TFileCommands()
{
    // Calls into FMain, so the main window must still exist when this object is destroyed.
    SetDropTarget(false);
}

QString TFileCommands::Title(int Dialog) const
{
    return FTitles[size_t(Dialog)]->Text(TTextProperty::tpTitle);
}

// The lambdas hold this object by plain pointer, so it must outlive any run of these commands.
void TFileCommands::Connect(TCommandCatalogue& Catalogue)
{
    Catalogue.Connect(QStringLiteral("actOpen"), [this] { Open(); });
    Catalogue.Connect(QStringLiteral("actExtract"), [this] { Extract(); });
    Catalogue.Connect(QStringLiteral("actSave"), [this] { Save(); });
    Catalogue.Connect(QStringLiteral("actSaveAs"), [this] { SaveAs(); });
    Catalogue.Connect(QStringLiteral("actLoadSelection"), [this] { LoadSelection(); });
    Catalogue.Connect(QStringLiteral("actSaveSelection"), [this] { SaveSelection(); });
}

// The two settings belong together: Qt sends drag and drop events only to a widget that accepts
// drops, and the filter is what answers them here. Activating twice does not install the filter
// twice, as Qt moves an installed filter instead of adding it again.
void TFileCommands::SetDropTarget(bool Active)
{
    FMain.setAcceptDrops(Active);
    if (Active)
        FMain.installEventFilter(this);
    else
        FMain.removeEventFilter(this);
}

// Folder, file name and filter index keep the defaults of TFileRequest; SaveAs fills them in
// afterwards.
TFileRequest TFileCommands::Request(int Dialog, TFileList List, TFileDialogKind Kind) const
{
    TFileRequest request;
    request.Title = Title(Dialog);
    request.Filters = FileFilters(List);
    request.Kind = Kind;
    return request;
}

TFileRequest TFileCommands::OpenRequest() const
{
    return Request(dOpen, TFileList::flOpen, TFileDialogKind::fkOpenMultiple);
}

TFileRequest TFileCommands::ExtractRequest() const
{
    return Request(dExtract, TFileList::flExtract, TFileDialogKind::fkOpen);
}

TFileRequest TFileCommands::ImportRequest() const
{
    return Request(dImport, TFileList::flImport, TFileDialogKind::fkOpenMultiple);
}

TFileRequest TFileCommands::SaveRequest() const
{
    return Request(dSave, TFileList::flSave, TFileDialogKind::fkSave);
}

// PNG is the one type offered, so a default suffix is enough and SaveAsFileName is not needed.
// Only saving suggests a name.
TFileRequest TFileCommands::SelectionRequest(bool Save) const
{
    TFileRequest request;
    request.Title = Title(Save ? dSave : dOpen);
    request.Filters = {Filter(Png)};
    request.DefaultSuffix = QStringLiteral("png");
    request.Kind = Save ? TFileDialogKind::fkSave : TFileDialogKind::fkOpen;
    if (Save)
        request.FileName = Lang.ReadMessage(QStringLiteral("msgUntitled"), QStringLiteral("Untitled"));
    return request;
}

void TFileCommands::Open()
{
    IDialogService* dialogs = DialogService();
    if (!dialogs)
        return;
    const std::optional<TFileAnswer> answer = dialogs->AskFile(OpenRequest());
    if (!answer)
        return;
    TCusrsorMngr* cursor = FMain.CursorMngr();
    if (cursor)
        cursor->Busy();
    // The busy cursor has to be taken back on both ways out, so an exception from OpenFile is
    // caught, the cursor restored and the exception passed on. The result of OpenFile is not
    // looked at: one file that fails does not keep the others from opening, unlike in DropFiles.
    try {
        for (const QString& fileName : answer->FileNames)
            FMain.OpenFile(fileName);
    } catch (...) {
        if (cursor)
            cursor->Normal();
        throw;
    }
    if (cursor)
        cursor->Normal();
}

void TFileCommands::Extract()
{
    IDialogService* dialogs = DialogService();
    if (!dialogs)
        return;
    const std::optional<TFileAnswer> answer = dialogs->AskFile(ExtractRequest());
    // The request allows a single file, so only the first name is used. It takes the same OpenFile
    // path as Open.
    if (answer && !answer->FileNames.isEmpty())
        FMain.OpenFile(answer->FileNames.first());
}

// A hint such as "/pics/cat.vel" is written in place, while a bare "Untitled" goes to SaveAs. A
// null IOMngr also leads there, and SaveAs then returns without asking.
void TFileCommands::Save()
{
    TfrmCanvas* wnd = WinMngr ? WinMngr->Selected() : nullptr;
    if (!wnd)
        return;
    // A window that has never been saved has no path to write to.
    if (QFileInfo(wnd->GetCaptionHint()).isAbsolute() && IOMngr)
        IOMngr->Save();
    else
        SaveAs();
}

void TFileCommands::SaveAs()
{
    TfrmCanvas* wnd = WinMngr ? WinMngr->Selected() : nullptr;
    IDialogService* dialogs = DialogService();
    // Everything needed for the write is tested before the dialog appears, so the user is not
    // asked for a name that could not be used.
    if (!wnd || !wnd->GetImage() || !dialogs || !IOMngr)
        return;
    const TSaveAsStart start = SaveAsStartOf(wnd->GetCaptionHint());
    TFileRequest request = SaveRequest();
    request.Folder = start.Folder;
    request.FileName = start.FileName;
    request.FilterIndex = SaveAsFilterIndex(DocumentKindOf(*wnd->GetImage()), wnd->GetImage()->FPreferedExtension);
    const std::optional<TFileAnswer> answer = dialogs->AskFile(request);
    if (!answer || answer->FileNames.isEmpty())
        return;
    // repaint draws the window at once, before the write starts; update would only queue the
    // painting.
    FMain.repaint();
    // The extension follows the type entry in the answer, not the one the dialog started on: "cat"
    // confirmed on entry 8 is written as "cat.png".
    IOMngr->SaveAs(SaveAsFileName(answer->FileNames.first(), answer->FilterIndex));
}

void TFileCommands::LoadSelection()
{
    IDialogService* dialogs = DialogService();
    // Without a selection manager the chosen file would have nowhere to go, so no dialog is shown;
    // SaveSelection does the same.
    if (!dialogs || !SelMngr)
        return;
    const std::optional<TFileAnswer> answer = dialogs->AskFile(SelectionRequest(false));
    if (answer && !answer->FileNames.isEmpty())
        SelMngr->LoadSelection(answer->FileNames.first());
}

void TFileCommands::SaveSelection()
{
    IDialogService* dialogs = DialogService();
    if (!dialogs || !SelMngr)
        return;
    const std::optional<TFileAnswer> answer = dialogs->AskFile(SelectionRequest(true));
    if (answer && !answer->FileNames.isEmpty())
        SelMngr->SaveSelection(answer->FileNames.first());
}

void TFileCommands::DropFiles(const QStringList& FileNames)
{
    // A drop comes from another program's window, so the main window is brought forward before any
    // file opens.
    FMain.raise();
    FMain.activateWindow();
    for (const QString& fileName : FileNames)
        if (!FMain.OpenFile(fileName))
            break;
}

// Returning true ends the handling of the event here; false lets the window go on with it as
// usual.
bool TFileCommands::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched != &FMain)
        return false;
    switch (Event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast fits both event types.
        auto* drag = static_cast<QDragMoveEvent*>(Event);
        if (drag->mimeData() && !DroppedFiles(drag->mimeData()->urls()).isEmpty()) {
            drag->acceptProposedAction();
            return true;
        }
        return false;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(Event);
        const QStringList files = drop->mimeData() ? DroppedFiles(drop->mimeData()->urls()) : QStringList();
        // A drop without local files, such as a web address, is left to the window.
        if (files.isEmpty())
            return false;
        drop->acceptProposedAction();
        DropFiles(files);
        return true;
    }
    default:
        return false;
    }
}

} // namespace velto
