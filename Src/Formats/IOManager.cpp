#include "Formats/IOManager.h"

#include "Formats/BusyCursorSeam.h"
#include "Formats/ExtractSeam.h"
#include "Formats/FrameExtractor.h"
#include "Formats/HistorySeam.h"
#include "Formats/ImportDialogSeam.h"
#include "Formats/Importers.h"
#include "Formats/RecentFilesSeam.h"
#include "Formats/VelIO.h"
#include "Formats/WindowSeam.h"
#include "Model/Convert.h"
#include "Model/DataType.h"
#include "Model/GDIUtils.h"
#include "Model/ImageSize.h"
#include "Model/ObserverBase.h"
#include "Model/Sharpening.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Model/VTLayeredImage.h"
#include "Model/VTMultiImage.h"
#include "Model/VTToolbar.h"
#include "Platform/GPGraphics.h"
#include "Services/Core/Language.h"
#include "Services/Core/Utilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace velto {

TIOManager* IOMngr = nullptr;

namespace {

const QString HistorySection = QStringLiteral("frmMain");

TIOManager::TShowQuestion& ShowQuestion()
{
    static TIOManager::TShowQuestion show;
    return show;
}

TQuestionAnswer Ask(const TQuestionRequest& request)
{
    const auto show = [&request] { return ShowQuestion() ? ShowQuestion()(request) : TQuestionAnswer(); };
    IDialogService* service = DialogService();
    return service ? service->AskQuestion(request, show) : show();
}

// A name written on another system: a drive letter, a network share or a URL.
bool IsForeignName(const QString& name)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:([\\\\/]|$)"));
    static const QRegularExpression url(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return name.startsWith(QStringLiteral("\\\\")) || name.startsWith(QStringLiteral("//")) ||
           drive.match(name).hasMatch() || url.match(name).hasMatch();
}

// A name read from a shortcut as the open road takes it; empty for a foreign one.
QString ShortcutName(const QString& name, const QString& shortcut)
{
    if (name.isEmpty() || IsForeignName(name))
        return {};
    if (QDir::isAbsolutePath(name))
        return TIOManager::CleanFileName(name);
    return TIOManager::CleanFileName(QFileInfo(shortcut).absolutePath() + '/' + name);
}

QString NamePart(const QString& fileName)
{
    return QFileInfo(fileName).fileName();
}

void ShowFileMessage(const char* key, const char* text, const QString& fileName, TMsgDlgType type)
{
    ShowMessageDlg(ReplacePlaceholder(Lang.ReadMessage(key, text), "%s", NamePart(fileName)), type, TMsgDlgBtn::mbOK);
}

// Paint and timer events only: no user input, so no command starts in the middle of
// an open.
void ProcessPendingPaints()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

std::unique_ptr<TVTIcon> NewIcon()
{
    auto icon = std::make_unique<TVTIcon>();
    icon->FAutoOrderIconImages = GlobalSetting().AutoOrderIconImages;
    return icon;
}

// A layered image of one 32-bit layer named "Layer 1".
std::unique_ptr<TVTLayeredImage> NewLayeredImage(int width, int height)
{
    auto doc = std::make_unique<TVTLayeredImage>();
    if (doc->AddNewImage(width, height, bc32Bits) < 0)
        return nullptr;
    doc->Select(0);
    if (auto* layer = dynamic_cast<TVTImageLayer*>(doc->Selected()))
        layer->FName = Lang.ReadMessage("msgLayer", "Layer") + QStringLiteral(" 1");
    return doc;
}

// A square 32-bit frame of the picture's larger side holding the picture, centred.
std::unique_ptr<TVTImage> SquareWorkFrame(const TGPBitmap& picture)
{
    const int side = std::max(picture.GetWidth(), picture.GetHeight());
    auto frame = std::make_unique<TVTImage>(side, side, bc32Bits);
    TIOManager::ImageToImage(picture, frame->FBitmap, TResizeAction::raResize);
    return frame;
}

// The question of the open road for a picture, a strip or an import, with its answer
// stored when the user ticked the default box after a choice.
TQuestionAnswer AskChoice(const char* captionKey, const char* caption, const char* messageKey, const char* message,
                          const std::vector<std::pair<const char*, const char*>>& choices, std::vector<int> pictures)
{
    TQuestionRequest request;
    request.Caption = Lang.ReadMessage(captionKey, caption);
    request.Message = Lang.ReadMessage(messageKey, message);
    for (const auto& [key, text] : choices)
        request.Choices << Lang.ReadMessage(key, text);
    request.Pictures = std::move(pictures);
    return Ask(request);
}

TResizeAction AskResize(TResizeAction stored, bool import)
{
    if (stored != TResizeAction::raPrompt)
        return stored;
    const std::vector<std::pair<const char*, const char*>> choices = {
        {"msgOp1", "Resize the image"},
        {"msgOp2", "Crop (top-left corner)"},
        {"msgOp3", "Show the Import dialog for more options"}};
    const TQuestionAnswer answer =
        import ? AskChoice("msgImport", "Import", "msgImportMsg", "The imported image is larger than the canvas!",
                           choices, {54, 4, 13})
               : AskChoice("msgPaste", "Paste", "msgPasteMsg", "The pasted image is larger than the canvas!", choices,
                           {54, 4, 13});
    const auto action = TResizeAction(std::clamp(answer.Option, 0, 2));
    if (answer.Chosen && answer.UseAsDefault && Setting) {
        if (import)
            Setting->ImportAction = action;
        else
            Setting->PasteAction = action;
    }
    return action;
}

void WarnMissing(const QString& name)
{
    ShowMessageDlg(ReplacePlaceholder(Lang.ReadMessage("msgFileNotFound", "The file %s1 does not exist!"), "%s1", name),
                   TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK);
}

} // namespace

void TIOManager::SetShowQuestion(TShowQuestion Show)
{
    ShowQuestion() = std::move(Show);
}

QString TIOManager::CleanFileName(const QString& FileName)
{
    if (FileName.isEmpty())
        return {};
    return QDir::cleanPath(QDir(QDir::currentPath()).absoluteFilePath(FileName));
}

bool TIOManager::DoesFileExists(const QString& FileName)
{
    const QString name = CleanFileName(FileName);
    if (!name.isEmpty() && QFileInfo(name).isFile())
        return true;
    WarnMissing(name.isEmpty() ? FileName : name);
    return false;
}

bool TIOManager::IsFileOK(QString& FileName)
{
    FileName = CleanFileName(FileName);
    if (!DoesFileExists(FileName))
        return false;
    const QString extension = QFileInfo(FileName).suffix().toLower();
    if (extension == u"lnk") {
        const QString link = FileName;
        QString target;
        QString icon;
        TPathUtilities::GetLinkTarget(link, target, icon);
        if (!target.isEmpty()) {
            FileName = ShortcutName(target, link);
            if (FileName.isEmpty()) {
                WarnMissing(target);
                return false;
            }
        }
        const QString iconFile = ShortcutName(icon, link);
        if (!icon.isEmpty() && iconFile != FileName && GetOpenLinkOption() == TLinkAction::laOpenIcon) {
            FileName = iconFile;
            if (FileName.isEmpty()) {
                WarnMissing(icon);
                return false;
            }
        }
    } else if (extension == u"url") {
        const QString icon = TPathUtilities::GetURLIcon(FileName);
        if (!icon.isEmpty()) {
            const QString iconFile = ShortcutName(icon, FileName);
            if (iconFile.isEmpty()) {
                WarnMissing(icon);
                return false;
            }
            FileName = iconFile;
        }
    } else {
        return true;
    }
    return DoesFileExists(FileName);
}

TLinkAction TIOManager::GetOpenLinkOption()
{
    const TLinkAction stored = GlobalSetting().OpenLinkAction;
    if (stored != TLinkAction::laPrompt)
        return stored;
    TQuestionRequest request;
    request.Caption = Lang.ReadMessage("msgOpenLink", "Open Shortcut");
    request.Message = Lang.ReadMessage("msgOpenLinkMsg", "You are about to open a shortcut (*.lnk)!");
    request.Choices << Lang.ReadMessage("msgOpenLinkOp1", "Open the target")
                    << Lang.ReadMessage("msgOpenLinkOp2", "Open the icon");
    request.Pictures = {0, 1};
    const TQuestionAnswer answer = Ask(request);
    const TLinkAction action = answer.Option == 1 ? TLinkAction::laOpenIcon : TLinkAction::laOpenLink;
    // Closing the question without a choice never becomes the default.
    if (answer.Chosen && answer.UseAsDefault && Setting)
        Setting->OpenLinkAction = action;
    return action;
}

void TIOManager::OpenErrorMessage(const QString& FileName)
{
    ShowMessageDlg(ReplacePlaceholder(Lang.ReadMessage("msgErrorOpen", "Cannot open file %s!"), "%s",
                                      QFileInfo(FileName).fileName()),
                   TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
}

void TIOManager::ImageToImage(const TGPBitmap& Bmp, TGPBitmap& Img, TResizeAction Action)
{
    if (Bmp.IsNull() || Img.IsNull())
        return;
    TGPGraphics graphics(Img);
    graphics.SetInterpolationMode(InterpolationSetting());
    graphics.SetSmoothingMode(TSmoothingMode::SmoothingModeNone);
    graphics.SetPixelOffsetMode(TPixelOffsetMode::PixelOffsetModeHighQuality);
    if (Action != TResizeAction::raResize) {
        graphics.DrawImage(Bmp, 0, 0);
        return;
    }
    const TGPRectF fitted = TConvertCoordinate::GetImgDest({0, 0, float(Img.GetWidth()), float(Img.GetHeight())},
                                                           {0, 0, float(Bmp.GetWidth()), float(Bmp.GetHeight())});
    const TGPRectF dest{std::nearbyint(fitted.X), std::nearbyint(fitted.Y), std::nearbyint(fitted.Width),
                        std::nearbyint(fitted.Height)};
    if (dest.Width == float(Bmp.GetWidth()) && dest.Height == float(Bmp.GetHeight()))
        graphics.DrawImage(Bmp, int(dest.X), int(dest.Y));
    else
        graphics.DrawImage(Bmp, dest);
}

void TIOManager::ImageToLayer(const TGPBitmap& Bmp, TVTImage& Frame, TResizeAction Action)
{
    ImageToImage(Bmp, Frame.FBitmap, Action);
}

bool TIOManager::CreateImageFromImage(TVTMultiImage& Img, const TVTImage& Src, int Width, int Height,
                                      TBitCount BitCount, TSharpenLevel Sharpen, bool Windows)
{
    if (Src.FBitmap.IsNull() || Img.InsertNewImage(Width, Height, BitCount) < 0)
        return false;
    TVTImage& frame = *Img.Selected();
    {
        TGPGraphics graphics(frame.FBitmap);
        graphics.SetInterpolationMode(InterpolationSetting());
        graphics.SetSmoothingMode(TSmoothingMode::SmoothingModeNone);
        graphics.SetPixelOffsetMode(TPixelOffsetMode::PixelOffsetModeHighQuality);
        const TGPRectF dest = TConvertCoordinate::GetImgDest3({0, 0, float(Width), float(Height)},
                                                              {0, 0, float(Src.GetWidth()), float(Src.GetHeight())});
        graphics.DrawImage(Src.FBitmap, dest);
    }
    if (Src.GetWidth() != Width || Src.GetHeight() != Height)
        SharpenBitmap(frame.FBitmap, Sharpen);
    TPaletteMode mode = pmOptimized;
    if (!Windows)
        mode = pmMacintosh;
    else if (BitCount == bc1Bit)
        mode = pmWindows;
    else if (BitCount == bc4Bits)
        mode = GlobalSetting().UseOptimizedPaletteFor4Bit ? pmOptimized : pmWindows;
    TDataType().Change(frame, BitCount, mode);
    return true;
}

TOpenAction TIOManager::GetOpenOption()
{
    const TOpenAction stored = GlobalSetting().OpenAction;
    if (stored != TOpenAction::oaPrompt)
        return stored;
    const TQuestionAnswer answer = AskChoice("msgOpen", "Open", "msgOpenMsg", "You are about to open an image!",
                                             {{"msgOpenOp1", "Open as an image"},
                                              {"msgOpenOp2", "Create an icon from the image"},
                                              {"msgOpenOp3", "Create a cursor from the image"},
                                              {"msgOpenOp4", "Create an animated cursor from the image"}},
                                             {0, 1, 2, 24});
    const auto action = TOpenAction(std::clamp(answer.Option, 0, 3));
    if (answer.Chosen && answer.UseAsDefault && Setting)
        Setting->OpenAction = action;
    return action;
}

TToolbarAction TIOManager::GetToolbarOption()
{
    const TToolbarAction stored = GlobalSetting().OpenToolbarAction;
    if (stored != TToolbarAction::taPrompt)
        return stored;
    TQuestionRequest request;
    request.Caption = Lang.ReadMessage("msgOpenToolbar", "Open Toolbar Image Strip");
    request.Message = Lang.ReadMessage("msgOpenToolbarMsg", "You are about to open an image strip!");
    request.Choices << Lang.ReadMessage("msgOpenToolbarOp1", "Open as an image strip")
                    << Lang.ReadMessage("msgOpenToolbarOp2", "Do not open as an image strip");
    request.Pictures = {69, 0};
    request.DefaultCaption = Lang.ReadMessage("msgOpenToolbarDef", "Always open as an image strip");
    const TQuestionAnswer answer = Ask(request);
    // The box means "always as a strip", whichever button was clicked.
    if (answer.Chosen && answer.UseAsDefault && Setting)
        Setting->OpenToolbarAction = TToolbarAction::taOpenToolabar;
    return answer.Option == 1 ? TToolbarAction::taRegularOpen : TToolbarAction::taOpenToolabar;
}

TResizeAction TIOManager::GetImportOption()
{
    return AskResize(GlobalSetting().ImportAction, true);
}

TResizeAction TIOManager::GetPasteOption()
{
    return AskResize(GlobalSetting().PasteAction, false);
}

bool TIOManager::IsStripShaped(int Width, int Height)
{
    return Height > 0 && Height <= 256 && Width % Height == 0 && Width / Height >= 2;
}

bool TIOManager::ProcessFile(const QString& FileName)
{
    QString name = FileName;
    if (!IsFileOK(name))
        return false;
    bool result = false;
    try {
        const std::optional<TFileTypes> detected = GetFileType(name);
        if (!detected) {
            OpenErrorMessage(name);
            return false;
        }
        const TFileTypes type = *detected;
        switch (const TFileActions action = GetFileAction(type)) {
        case faOpen:
        case faOpenMac:
            result = Open(name, type);
            break;
        case faImport: {
            bool asStrip = false;
            if (type == ftBmp || type == ftPng) {
                int width = 0;
                int height = 0;
                TImageSize::Get(type, name, width, height);
                if (IsStripShaped(width, height)) {
                    if (IsFileOpen(name))
                        return false;
                    asStrip = GetToolbarOption() == TToolbarAction::taOpenToolabar;
                }
            }
            if (asStrip) {
                result = ImportToToolbar(name, type);
                break;
            }
            switch (GetOpenOption()) {
            case TOpenAction::oaIcon:
                result = ImportToIcon(name, type, true);
                break;
            case TOpenAction::oaCursor:
                result = ImportToCur(name, type);
                break;
            case TOpenAction::oaAni:
                result = ImportToAni(name, type);
                break;
            default:
                result = type == ftGif || type == ftApng ? ImportFrame(name, type) : Import(name, type);
                break;
            }
            break;
        }
        default:
            result = Extract(name, action);
            break;
        }
        if (result) {
            AddRecent(name);
            ProcessPendingPaints();
        }
    } catch (...) {
        OpenErrorMessage(name);
        result = false;
    }
    return result;
}

bool TIOManager::IsFileOpen(const QString& FileName)
{
    if (!FSeams.Windows)
        return false;
    for (int i = 0; i < FSeams.Windows->GetCount(); ++i) {
        const IDocumentWindow* wnd = FSeams.Windows->GetWindow(i);
        if (wnd && wnd->GetCaptionHint() == FileName) {
            FSeams.Windows->Select(i);
            ShowFileMessage("msgAlreadyOpen", "The file %s is already open!", FileName, TMsgDlgType::mtWarning);
            return true;
        }
    }
    return false;
}

bool TIOManager::Open(const QString& FileName, TFileTypes FileType)
{
    if (IsFileOpen(FileName))
        return true;
    std::unique_ptr<TVTMultiImage> doc;
    switch (FileType) {
    case ftIco:
    case ftMacIcon:
        doc = NewIcon();
        break;
    case ftCur:
        doc = std::make_unique<TVTCursor>();
        break;
    case ftAni:
        doc = std::make_unique<TVTAni>();
        break;
    case ftVel:
        doc = std::make_unique<TVTLayeredImage>();
        break;
    default:
        break;
    }
    {
        TBusyScope busy(FSeams.Cursor);
        if (!doc || !doc->LoadFromFile(FileName)) {
            ShowMessageDlg(Lang.ReadMessage("msgInvalidFormat", "Invalid File Format!"), TMsgDlgType::mtError,
                           TMsgDlgBtn::mbOK);
            return false;
        }
    }
    if (!doc->FHasLayers)
        doc->Select(0);
    if (!OpenWindow(FileName, std::move(doc), QStringLiteral("actOpen")))
        return false;
    FSeams.Windows->Selected()->SetModified(false);
    return true;
}

bool TIOManager::Import(const QString& FileName, TFileTypes FileType)
{
    if (IsFileOpen(FileName))
        return true;
    int width = 1024;
    int height = 1024;
    bool changed = false;
    const std::optional<TGPBitmap> picture = ImportToImage(width, height, true, FileName, FileType, changed);
    if (!picture)
        return false;
    std::unique_ptr<TVTLayeredImage> doc = NewLayeredImage(width, height);
    if (!doc)
        return false;
    ImageToLayer(*picture, *doc->Selected(), TResizeAction::raResize);
    if (!changed)
        doc->SetPreferedExtension(FileType);
    if (!OpenWindow(changed ? QString() : FileName, std::move(doc), QStringLiteral("actOpen")))
        return false;
    // A picture that had to be fitted is a new, unsaved document.
    if (!changed)
        FSeams.Windows->Selected()->SetModified(false);
    return true;
}

bool TIOManager::ImportFrame(const QString& FileName, TFileTypes FileType)
{
    std::unique_ptr<TFrameExtractor> source;
    if (FileType == ftGif)
        source = std::make_unique<TGifFrameExtractor>(FileName, true);
    else if (FileType == ftApng)
        source = std::make_unique<TPNGFrameExtractor>(FileName, true);
    if (!source || source->FrameNumber() == 0)
        return false;
    bool changed = false;
    std::unique_ptr<TVTAni> doc = source->OpenAnimation(changed);
    // A cancelled progress makes no document and is no failure.
    if (!doc)
        return true;
    if (!changed) {
        if (IsFileOpen(FileName))
            return true;
        doc->SetPreferedExtension(FileType);
    }
    TBusyScope busy(FSeams.Cursor);
    OpenWindow(changed ? QString() : FileName, std::move(doc), QStringLiteral("actOpen"));
    return true;
}

std::optional<TGPBitmap> TIOManager::SourcePicture(const QString& FileName, TFileTypes FileType, int Side,
                                                   bool AllowSizeChange)
{
    if (FileType == ftVel)
        return TVelIO(true).LoadPreview(FileName);
    int width = Side;
    int height = Side;
    bool changed = false;
    return ImportToImage(width, height, AllowSizeChange, FileName, FileType, changed);
}

bool TIOManager::ImportToIcon(const QString& FileName, TFileTypes FileType, bool Windows)
{
    const std::optional<TGPBitmap> picture = SourcePicture(FileName, FileType, 1024, true);
    if (!picture)
        return false;
    const std::unique_ptr<TVTImage> work = SquareWorkFrame(*picture);
    const int side = work->GetWidth();
    std::unique_ptr<TVTIcon> doc = NewIcon();
    const auto add = [&](int size, TBitCount bits) {
        CreateImageFromImage(*doc, *work, size, size, bits, slNone, true);
    };
    for (const int size : {16, 32}) {
        add(size, bc32Bits);
        add(size, bc8Bits);
        add(size, bc4Bits);
    }
    add(48, bc32Bits);
    add(48, bc8Bits);
    if (side >= 256)
        add(256, bc32Bits);
    if (Windows) {
        for (const int size : {20, 24, 40, 64})
            add(size, bc32Bits);
    } else {
        if (side >= 512)
            add(512, bc32Bits);
        if (side >= 1024)
            add(1024, bc32Bits);
        doc->SetPreferedExtension(ftMacIcon);
    }
    return OpenWindow({}, std::move(doc), QStringLiteral("actOpen"));
}

bool TIOManager::ImportToCur(const QString& FileName, TFileTypes FileType)
{
    const std::optional<TGPBitmap> picture = SourcePicture(FileName, FileType, 1024, true);
    if (!picture)
        return false;
    const std::unique_ptr<TVTImage> work = SquareWorkFrame(*picture);
    auto doc = std::make_unique<TVTCursor>();
    if (!CreateImageFromImage(*doc, *work, 32, 32, bc32Bits, slNone, true))
        return false;
    return OpenWindow({}, std::move(doc), QStringLiteral("actOpen"));
}

bool TIOManager::ImportToAni(const QString& FileName, TFileTypes FileType)
{
    std::unique_ptr<TVTAni> doc;
    if (FileType == ftGif || FileType == ftApng) {
        std::unique_ptr<TFrameExtractor> source;
        if (FileType == ftGif)
            source = std::make_unique<TGifFrameExtractor>(FileName, true);
        else
            source = std::make_unique<TPNGFrameExtractor>(FileName, true);
        doc = source->ExtractToAni(0, 0, bc32Bits);
        if (!doc)
            return false;
    } else {
        const std::optional<TGPBitmap> picture = SourcePicture(FileName, FileType, 256, false);
        if (!picture)
            return false;
        const std::unique_ptr<TVTImage> work = SquareWorkFrame(*picture);
        doc = std::make_unique<TVTAni>();
        if (!CreateImageFromImage(*doc, *work, work->GetWidth(), work->GetHeight(), bc32Bits, slNone, true))
            return false;
    }
    return OpenWindow({}, std::move(doc), QStringLiteral("actOpen"));
}

bool TIOManager::ImportToToolbar(const QString& FileName, TFileTypes FileType)
{
    if (FileType != ftBmp && FileType != ftPng)
        return false;
    auto doc = std::make_unique<TVTToolbar>();
    {
        TBusyScope busy(FSeams.Cursor);
        if (!doc->LoadFromFile(FileName))
            return false;
    }
    doc->SetPreferedExtension(FileType);
    doc->Select(0);
    if (!OpenWindow(FileName, std::move(doc), QStringLiteral("actOpen")))
        return false;
    FSeams.Windows->Selected()->SetModified(false);
    return true;
}

bool TIOManager::ImportAsIcon(const QString& FileName, bool Win)
{
    QString name = FileName;
    if (!IsFileOK(name))
        return false;
    bool result = false;
    try {
        if (const std::optional<TFileTypes> type = GetFileType(name))
            result = ImportToIcon(name, *type, Win);
        else
            OpenErrorMessage(name);
    } catch (...) {
        OpenErrorMessage(name);
    }
    AddRecent(name);
    return result;
}

bool TIOManager::ImportAsIconOrCur(const QString& FileName, bool Ico)
{
    QString name = FileName;
    if (!IsFileOK(name))
        return false;
    bool result = false;
    try {
        if (const std::optional<TFileTypes> type = GetFileType(name))
            result = Ico ? ImportToIcon(name, *type, true) : ImportToCur(name, *type);
        else
            OpenErrorMessage(name);
    } catch (...) {
        OpenErrorMessage(name);
    }
    AddRecent(name);
    return result;
}

bool TIOManager::Extract(const QString& FileName, TFileActions Action)
{
    if (!FSeams.Extraction)
        return true;
    const QString extension = QFileInfo(FileName).suffix().toLower();
    const bool allowEdit =
        Action != faExtractMac && Action != faExtractWin16 && (extension == u"icl" || extension == u"cul");
    TExtractResult chosen = FSeams.Extraction->Extract(FileName, Action, allowEdit);
    if (chosen.EditLibrary) {
        OpenResourceEditor(FileName, extension == u"icl" ? rtIcon : rtCursor);
        return true;
    }
    for (std::unique_ptr<TVTMultiImage>& doc : chosen.Documents) {
        if (!doc)
            continue;
        {
            TBusyScope busy(FSeams.Cursor);
            OpenWindow({}, std::move(doc), QStringLiteral("actExtract"));
        }
        ProcessPendingPaints();
    }
    return true;
}

void TIOManager::OpenResourceEditor(const QString& FileName, TResType ResType)
{
    if (FSeams.Extraction)
        FSeams.Extraction->OpenResourceEditor(FileName, ResType);
}

void TIOManager::RefreshWindow(bool Zoom)
{
    IDocumentWindow* wnd = FSeams.Windows ? FSeams.Windows->Selected() : nullptr;
    if (!wnd)
        return;
    wnd->Render(false);
    wnd->FillSidebar();
    if (Zoom)
        wnd->ZoomFitAll();
    if (SubjectMngr) {
        SubjectMngr->FWindowSelected->Notify();
        SubjectMngr->FImageChanged->Notify();
    }
}

bool TIOManager::OpenWindow(const QString& Name, std::unique_ptr<TVTMultiImage> Doc, const QString& Key)
{
    if (!Doc || !FSeams.Windows || !FSeams.Windows->New(Name) || !FSeams.Windows->Selected())
        return false;
    IDocumentWindow& wnd = *FSeams.Windows->Selected();
    wnd.SetImage(std::move(Doc));
    RefreshWindow(true);
    if (FSeams.History)
        FSeams.History->AddToHistory(HistorySection, Key, htAllImages);
    return true;
}

void TIOManager::AddRecent(const QString& FileName) const
{
    if (FSeams.RecentFiles)
        FSeams.RecentFiles->Add(FileName);
}

std::optional<TGPBitmap> TIOManager::OpenImage(const QString& FileName, TFileTypes FileType, bool Verbose)
{
    std::unique_ptr<TImportGeneral> importer;
    switch (FileType) {
    case ftIco:
    case ftMacIcon:
        importer = std::make_unique<TImportIco>();
        break;
    case ftCur:
        importer = std::make_unique<TImportCur>();
        break;
    case ftAni:
        importer = std::make_unique<TImportAni>();
        break;
    case ftBmp:
        importer = std::make_unique<TImportBMP>();
        break;
    case ftJpg:
        importer = std::make_unique<TImportJpeg>();
        break;
    case ftPng:
        importer = std::make_unique<TImportPng>();
        break;
    case ftGif:
        importer = std::make_unique<TImportGifFrame>();
        break;
    case ftJpg2000:
    case ftJpg2000CS:
        importer = std::make_unique<TImportJpeg2000>();
        break;
    case ftVel:
        importer = std::make_unique<TImportVel>();
        break;
    case ftTiff:
        importer = std::make_unique<TImportTiff>();
        break;
    case ftXpm:
        importer = std::make_unique<TImportXPM>();
        break;
    case ftApng:
        importer = std::make_unique<TImportPngFrame>();
        break;
    default:
        return std::nullopt;
    }
    importer->FVerbose = Verbose;
    std::optional<TGPBitmap> picture = importer->Import(FileName);
    if (picture && picture->IsNull())
        picture.reset();
    if (!picture && importer->FNotDecoded && Verbose)
        OpenErrorMessage(FileName);
    return picture;
}

std::optional<TGPBitmap> TIOManager::ImportToImage(int& Width, int& Height, bool AllowSizeChange,
                                                   const QString& FileName, TFileTypes FileType, bool& WasChanged)
{
    WasChanged = false;
    std::optional<TGPBitmap> picture = OpenImage(FileName, FileType, true);
    if (!picture)
        return std::nullopt;
    const int width = picture->GetWidth();
    const int height = picture->GetHeight();
    std::optional<TGPBitmap> result = SolveBitmapSize(Width, Height, AllowSizeChange, *picture, true);
    WasChanged = result && (result->GetWidth() != width || result->GetHeight() != height);
    return result;
}

std::optional<TGPBitmap> TIOManager::SolveBitmapSize(int& Width, int& Height, bool AllowSizeChange, TGPBitmap& Bmp,
                                                     bool Import)
{
    if (Bmp.IsNull() || Width <= 0 || Height <= 0)
        return std::nullopt;
    TResizeAction action = TResizeAction::raResize;
    int width = Width;
    int height = Height;
    if (Bmp.GetWidth() > Width || Bmp.GetHeight() > Height) {
        action = Import ? GetImportOption() : GetPasteOption();
        if (action == TResizeAction::raAdvanced) {
            const std::optional<TImportChoice> choice =
                FSeams.ImportDialog ? FSeams.ImportDialog->Show(Bmp) : std::nullopt;
            if (!choice)
                return std::nullopt;
            TGDIBitmap::Crop(Bmp, choice->Crop);
            if (choice->TransparentColor)
                TGDIBitmap::ReplaceColor(Bmp, *choice->TransparentColor, 0x00FFFFFF);
            action = choice->Action == TResizeAction::raCrop ? TResizeAction::raCrop : TResizeAction::raResize;
        }
        if (AllowSizeChange) {
            if (action != TResizeAction::raResize) {
                width = std::min(Width, Bmp.GetWidth());
                height = std::min(Height, Bmp.GetHeight());
            } else {
                const TPoint size =
                    Import ? TConvertCoordinate::GetImportedSize(Bmp.GetWidth(), Bmp.GetHeight(), 1024)
                           : TConvertCoordinate::GetImportedSize2(Bmp.GetWidth(), Bmp.GetHeight(), Width, Height);
                width = size.X;
                height = size.Y;
            }
        }
    } else if (AllowSizeChange) {
        width = Bmp.GetWidth();
        height = Bmp.GetHeight();
    }
    if (width <= 0 || height <= 0)
        return std::nullopt;
    TGPBitmap result(width, height);
    if (result.IsNull())
        return std::nullopt;
    ImageToImage(Bmp, result, action);
    Width = width;
    Height = height;
    return result;
}

} // namespace velto
