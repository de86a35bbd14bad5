/*
 * Carries documents between disk, screen and document windows. ProcessFile resolves a name,
 * detects its type and then opens, imports or extracts the file. New documents end in OpenWindow,
 * which hands them to a new window and records a history step; a duplicate takes its own road.
 * Save, SaveAs and Export choose between the document's own writer and an exporter by the kind of
 * document and its preferred extension. Windows, dialogs, history and recent files are reached
 * through pointers in FSeams, which are tested for null before use or after a step that proved
 * them set.
 */
#include "Formats/IOManager.h"

#include "Formats/BusyCursorSeam.h"
#include "Formats/DocumentDialogSeam.h"
#include "Formats/Exporters.h"
#include "Formats/ExtractSeam.h"
#include "Formats/FrameExtractor.h"
#include "Formats/HistorySeam.h"
#include "Formats/IconWizardSeam.h"
#include "Formats/ImportDialogSeam.h"
#include "Formats/Importers.h"
#include "Formats/RecentFilesSeam.h"
#include "Formats/ScreenCapture.h"
#include "Formats/SelectionSeam.h"
#include "Formats/VelIO.h"
#include "Formats/WindowSeam.h"
#include "Model/BlendModes.h"
#include "Model/Convert.h"
#include "Model/DataType.h"
#include "Model/GDIUtils.h"
#include "Model/ImageSize.h"
#include "Model/ObserverBase.h"
#include "Model/Selection.h"
#include "Model/Sharpening.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Model/VTLayeredImage.h"
#include "Model/VTMultiImage.h"
#include "Model/VTToolbar.h"
#include "Platform/GPGraphics.h"
#include "Services/Core/Language.h"
#include "Services/Core/Timer.h"
#include "Services/Core/Utilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace velto {

// Null until it is set, so code that may run earlier has to test it.
TIOManager* IOMngr = nullptr;

namespace {

const QString HistorySection = QStringLiteral("frmMain");

// The hook lives in a function-local static, so it is built on first use and does not depend on
// the order in which globals are initialised. SetShowQuestion fills it.
TIOManager::TShowQuestion& ShowQuestion()
{
    static TIOManager::TShowQuestion show;
    return show;
}

// The dialog service, when there is one, receives the request together with a function that shows
// the real question, and its answer counts. Without a service the question is shown directly. If
// no hook is set either, the result is a default answer, so callers must cope with one that nobody
// chose.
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
    // The scheme needs at least two characters before the colon, so that a single drive letter is
    // not taken for a URL. "http:" matches, "C:" does not.
    static const QRegularExpression url(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return name.startsWith(QStringLiteral("\\\\")) || name.startsWith(QStringLiteral("//")) ||
           drive.match(name).hasMatch() || url.match(name).hasMatch();
}

// A name read from a shortcut as the open road takes it; empty for a foreign one.
QString ShortcutName(const QString& name, const QString& shortcut)
{
    // The test for foreign names must come before the one for absolute paths: a network name such
    // as "//server/x" would otherwise pass as an absolute path on systems where a leading slash
    // means just that.
    if (name.isEmpty() || IsForeignName(name))
        return {};
    if (QDir::isAbsolutePath(name))
        return TIOManager::CleanFileName(name);
    // A relative name counts from the folder of the shortcut, not from the current directory.
    // "a.ico" in a shortcut under /pics becomes /pics/a.ico.
    return TIOManager::CleanFileName(QFileInfo(shortcut).absolutePath() + '/' + name);
}

QString NamePart(const QString& fileName)
{
    return QFileInfo(fileName).fileName();
}

// The user sees the bare file name without its folder. The text from the language file must
// contain %s, or the name does not appear.
void ShowFileMessage(const char* key, const char* text, const QString& fileName, TMsgDlgType type)
{
    ShowMessageDlg(ReplacePlaceholder(Lang.ReadMessage(key, text), "%s", NamePart(fileName)), type, TMsgDlgBtn::mbOK);
}

// Paint and timer events only: no user input, so no command starts in the middle of
// an open.
void ProcessPendingPaints()
{
    // Without an application object there is no event queue to run, so the call is skipped.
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
    // Returns null when the layer cannot be added, and callers have to test for that. On success
    // the new layer is selected, so they can draw through Selected() at once.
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
    // A picture of 300 x 200 gives a frame of 300 x 300. Icon and cursor images are made from this
    // square, so that a wide or tall picture is not distorted when it is scaled to a square size.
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
    // Fills in the request and asks, nothing more. Storing the answer as a default is left to the
    // callers, since each of them writes to another setting.
    TQuestionRequest request;
    request.Caption = Lang.ReadMessage(captionKey, caption);
    request.Message = Lang.ReadMessage(messageKey, message);
    for (const auto& [key, text] : choices)
        request.Choices << Lang.ReadMessage(key, text);
    request.Pictures = std::move(pictures);
    return Ask(request);
}

// A stored choice other than raPrompt answers at once without a question. Importing and pasting
// share the choices and differ in their texts and in the setting that keeps the default.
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
    // The cast relies on the first three values of TResizeAction standing in the order of the
    // choices above. The clamp keeps a value outside them, such as -1, from becoming an invalid
    // action; it turns into the first choice.
    const auto action = TResizeAction(std::clamp(answer.Option, 0, 2));
    // A default is stored when the user really chose and a settings object exists to hold it.
    if (answer.Chosen && answer.UseAsDefault && Setting) {
        if (import)
            Setting->ImportAction = action;
        else
            Setting->PasteAction = action;
    }
    return action;
}

TIOManager::TCtrlDown& CtrlDown()
{
    static TIOManager::TCtrlDown down;
    return down;
}

// A hook set through SetCtrlDown replaces the real keyboard state, so the series in Capture can be
// steered without a key.
bool IsCtrlHeld()
{
    return CtrlDown() ? CtrlDown()() : TKeyUtilities::IsCtrlDown();
}

void ErrorSave(const QString& fileName)
{
    ShowFileMessage("msgErrorSave", "Cannot save file %s!", fileName, TMsgDlgType::mtError);
}

// The picture formats, which hold one picture and no layers.
bool IsPictureFormat(TFileTypes type)
{
    switch (type) {
    case ftBmp:
    case ftJpg:
    case ftPng:
    case ftGif:
    case ftJpg2000:
    case ftJpg2000CS:
    case ftTiff:
    case ftXpm:
    case ftApng:
        return true;
    default:
        return false;
    }
}

// Whether Ext (lower case, no dot) is one of the document's own formats.
bool IsOwnFormat(const TVTMultiImage& doc, const QString& ext)
{
    // Decides in SaveAs between the document's own writer and an export. Among the icon documents,
    // .cur is accepted just for those that are also a TVTCursor; these may still be saved as .ico
    // or .icns.
    if (dynamic_cast<const TVTLayeredImage*>(&doc))
        return ext == u"vel";
    if (dynamic_cast<const TVTToolbar*>(&doc))
        return ext == u"bmp" || ext == u"png";
    if (dynamic_cast<const TVTAni*>(&doc))
        return ext == u"ani";
    if (dynamic_cast<const TVTIcon*>(&doc))
        return ext == u"ico" || ext == u"icns" || (dynamic_cast<const TVTCursor*>(&doc) && ext == u"cur");
    return false;
}

// The picture a conversion starts from: a layered image flattened with every visible
// layer, any other document's selected frame.
std::unique_ptr<TVTImage> ConversionSource(const TVTMultiImage& doc)
{
    // With nothing selected there is no size to work from, so the result is null and the
    // conversions stop before they show a dialog.
    const TVTImage* selected = doc.Selected();
    if (!selected)
        return nullptr;
    if (const auto* layered = dynamic_cast<const TVTLayeredImage*>(&doc)) {
        auto frame = std::make_unique<TVTImage>(selected->GetWidth(), selected->GetHeight(), bc32Bits);
        layered->RenderToBitmap(frame->FBitmap);
        return frame;
    }
    auto frame = std::make_unique<TVTImage>(selected->GetWidth(), selected->GetHeight(), bc32Bits);
    // The bitmap is cloned, so work on the result leaves the open document as it is.
    frame->FBitmap = selected->FBitmap.Clone();
    return frame;
}

// Waits Milliseconds on the program's timer, letting paints and timers run meanwhile.
void Pause(int milliseconds)
{
    QEventLoop loop;
    TTimer timer;
    timer.SetInterval(milliseconds);
    // The first tick switches the timer off before it ends the loop, so the pause fires once. The
    // loop leaves user input out, so no command can start during the wait.
    timer.SetOnTimer([&loop, &timer] {
        timer.SetEnabled(false);
        loop.quit();
    });
    timer.SetEnabled(true);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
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
    // An empty name must stay empty: made absolute, it would turn into the current directory and
    // look like a real path. Other names lose their "." and ".." parts, so with /pics as the
    // current directory "sub/../a.ico" gives /pics/a.ico.
    if (FileName.isEmpty())
        return {};
    return QDir::cleanPath(QDir(QDir::currentPath()).absoluteFilePath(FileName));
}

// A folder counts as missing, because isFile is asked. The warning is shown here, so callers just
// return after a false and need no message of their own.
bool TIOManager::DoesFileExists(const QString& FileName)
{
    const QString name = CleanFileName(FileName);
    if (!name.isEmpty() && QFileInfo(name).isFile())
        return true;
    WarnMissing(name.isEmpty() ? FileName : name);
    return false;
}

// Resolves FileName in place: on success it holds the clean absolute path of the file to open,
// which may be the target or the icon of a shortcut. On failure the user has been told, and the
// name may already have been changed or emptied, so callers pass a copy.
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
        // If the link gives no target, FileName stays the shortcut itself and the icon below can
        // still replace it.
        if (!target.isEmpty()) {
            FileName = ShortcutName(target, link);
            if (FileName.isEmpty()) {
                WarnMissing(target);
                return false;
            }
        }
        const QString iconFile = ShortcutName(icon, link);
        // The order of these tests keeps the question away when it has no point. GetOpenLinkOption
        // may show a dialog, so it runs last, once there is an icon that differs from the target.
        if (!icon.isEmpty() && iconFile != FileName && GetOpenLinkOption() == TLinkAction::laOpenIcon) {
            FileName = iconFile;
            if (FileName.isEmpty()) {
                WarnMissing(icon);
                return false;
            }
        }
    } else if (extension == u"url") {
        // For an internet shortcut the icon is the one thing that can be opened here, so nothing
        // is asked. Without an icon the name stays that of the shortcut.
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
    // The file was found before the shortcut was followed, so the name it led to needs a check of
    // its own.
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
    // Whatever is not the second button counts as opening the target, also the answer of a
    // question closed without a choice.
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
    // Drawing goes into the existing bitmap, and what was there before stays around and below the
    // picture. raResize fits the picture to the whole image; other actions draw it unscaled at the
    // top-left corner, where the edges of the image cut off the rest.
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
    // Whole coordinates keep a picture that needs no scaling from being smeared over half pixels.
    // Halves go to the even neighbour in the default rounding mode, so an X of 7.5 and one of 8.5
    // both become 8.
    const TGPRectF dest{std::nearbyint(fitted.X), std::nearbyint(fitted.Y), std::nearbyint(fitted.Width),
                        std::nearbyint(fitted.Height)};
    // When the fitted size equals the picture's own, it is drawn by position alone, without a
    // target size that could bring in interpolation.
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
    // The shorter form takes the 4-bit palette choice from the settings; the other one lets the
    // caller decide.
    return CreateImageFromImage(Img, Src, Width, Height, BitCount, Sharpen, Windows,
                                GlobalSetting().UseOptimizedPaletteFor4Bit);
}

bool TIOManager::CreateImageFromImage(TVTMultiImage& Img, const TVTImage& Src, int Width, int Height,
                                      TBitCount BitCount, TSharpenLevel Sharpen, bool Windows,
                                      bool OptimizedPaletteFor4Bit)
{
    // Adds one image to Img, filled with Src scaled to the given size. A false return means that
    // the source was empty or that the document refused the new image, and nothing was drawn.
    if (Src.FBitmap.IsNull() || Img.InsertNewImage(Width, Height, BitCount) < 0)
        return false;
    // InsertNewImage leaves the new image selected, and this line depends on it. With another
    // selection the drawing would overwrite an existing image.
    TVTImage& frame = *Img.Selected();
    {
        // The inner block ends the life of the graphics object before sharpening and the change of
        // depth touch the same bitmap.
        TGPGraphics graphics(frame.FBitmap);
        graphics.SetInterpolationMode(InterpolationSetting());
        graphics.SetSmoothingMode(TSmoothingMode::SmoothingModeNone);
        graphics.SetPixelOffsetMode(TPixelOffsetMode::PixelOffsetModeHighQuality);
        const TGPRectF dest = TConvertCoordinate::GetImgDest3({0, 0, float(Width), float(Height)},
                                                              {0, 0, float(Src.GetWidth()), float(Src.GetHeight())});
        graphics.DrawImage(Src.FBitmap, dest);
    }
    // Sharpening makes up for the softness that scaling brings, so an image drawn at its original
    // size is left alone.
    if (Src.GetWidth() != Width || Src.GetHeight() != Height)
        SharpenBitmap(frame.FBitmap, Sharpen);
    // Picks the palette for the reduced depths. Macintosh images use pmMacintosh whatever their
    // depth. For Windows, 1 bit takes the system palette, 4 bits follow the caller's flag, and 8
    // bits and the other depths get an optimized one.
    TPaletteMode mode = pmOptimized;
    if (!Windows)
        mode = pmMacintosh;
    else if (BitCount == bc1Bit)
        mode = pmWindows;
    else if (BitCount == bc4Bits)
        mode = OptimizedPaletteFor4Bit ? pmOptimized : pmWindows;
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
    // As with the resize question, the order of the choices must match the enum. The clamp to 0..3
    // makes the first choice, opening as an image, the fallback for other values.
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
    // The current file follows the clicked button even when the box has just stored the opposite
    // as the default.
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

// A strip is a row of at least two square cells whose side is the height. 320 x 16 gives 20 cells
// and passes; 330 x 16 leaves a rest of 10 and fails, and 16 x 16 is a single cell. Height is
// tested first, so a size of 0 never reaches the division.
bool TIOManager::IsStripShaped(int Width, int Height)
{
    return Height > 0 && Height <= 256 && Width % Height == 0 && Width / Height >= 2;
}

bool TIOManager::ProcessFile(const QString& FileName)
{
    // Works on a copy, because IsFileOK may replace the name by what a shortcut points to. From
    // here on the resolved name is used, also for the recent files.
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
            // Of the imported types, BMP and PNG alone can be toolbar strips. Their size is read
            // before anything is decoded, so the strip question comes up just for pictures of a
            // fitting shape.
            if (type == ftBmp || type == ftPng) {
                int width = 0;
                int height = 0;
                TImageSize::Get(type, name, width, height);
                if (IsStripShaped(width, height)) {
                    // The open check comes before the question, so the user is not asked how to
                    // open a file that is already in a window.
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
                // GIF and APNG go through the frame extractor, as they may hold an animation;
                // other pictures become a layered image.
                result = type == ftGif || type == ftApng ? ImportFrame(name, type) : Import(name, type);
                break;
            }
            break;
        }
        default:
            // The remaining actions all take something out of the file, so the action itself is
            // passed on to tell the extraction what to look for.
            result = Extract(name, action);
            break;
        }
        // The file becomes recent after a success, and pending paints run so that the new window
        // appears before the next file of a series is handled.
        if (result) {
            AddRecent(name);
            ProcessPendingPaints();
        }
    } catch (...) {
        // Loading may throw on broken data. It ends here as an ordinary error message, so callers
        // need no handler.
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
        // Captions are compared letter by letter with the name, so callers must pass the cleaned
        // absolute form that IsFileOK produces. A relative spelling of the same file would not be
        // found.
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
    // A file that is already open counts as a success: its window has been brought to the front
    // and the user informed.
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
        // A type without a document class leaves doc null and gets the same message as a file that
        // does not load. LoadFromFile is not called then.
        if (!doc || !doc->LoadFromFile(FileName)) {
            ShowMessageDlg(Lang.ReadMessage("msgInvalidFormat", "Invalid File Format!"), TMsgDlgType::mtError,
                           TMsgDlgBtn::mbOK);
            return false;
        }
    }
    // Documents with layers keep the selection they were loaded with; others start at their first
    // image.
    if (!doc->FHasLayers)
        doc->Select(0);
    if (!OpenWindow(FileName, std::move(doc), QStringLiteral("actOpen")))
        return false;
    // A successful OpenWindow proves that both the window list and its selected window exist, so
    // neither is tested again. The flag is cleared after the window has been filled, since the
    // document still matches its file.
    FSeams.Windows->Selected()->SetModified(false);
    return true;
}

bool TIOManager::Import(const QString& FileName, TFileTypes FileType)
{
    if (IsFileOpen(FileName))
        return true;
    // These are the largest sides taken over as they are. ImportToImage replaces them by the size
    // of its result, and the layered image is then made to that size: a picture of 300 x 200 gives
    // a document of 300 x 200.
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
    // Remembering the type is what lets Save write the layered image back to its picture format
    // instead of the native one.
    if (!changed)
        doc->SetPreferedExtension(FileType);
    // A changed picture gets an empty name. Save refuses a caption that is no absolute path, so
    // the reduced version cannot silently replace the larger file.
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
    // The open check waits until it is known that the animation keeps its name. A changed one
    // becomes an untitled document and may stand beside the window of its source.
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
    // A native layered file is not decoded here: its stored preview serves as the picture, and
    // Side and AllowSizeChange have no effect on it.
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
    // The result is not looked at, so a size that cannot be made is left out and the others still
    // follow.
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
    // Sizes from 256 up are added when the square source is at least as large, so they are not
    // blown up from a smaller picture. For a Macintosh icon a source of 600 gives 256 and 512 but
    // not 1024.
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
        // For an animated source the sizes of 0 name no fixed size, and the extractor brings in
        // the frames itself. No result means that no window opens.
        doc = source->ExtractToAni(0, 0, bc32Bits);
        if (!doc)
            return false;
    } else {
        // A still picture becomes an animation of one frame. As the size may not change, the
        // imported picture is placed in a canvas of 256 x 256, whatever its own size.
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
    // Other types are turned away before the strip is loaded, so the preferred extension set below
    // is BMP or PNG.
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
    // Without an extraction service there is nothing to choose from, and the call counts as
    // handled.
    if (!FSeams.Extraction)
        return true;
    const QString extension = QFileInfo(FileName).suffix().toLower();
    // The editor may be offered for icon and cursor libraries by their extension, but not when the
    // contents are Macintosh or 16-bit Windows resources.
    const bool allowEdit =
        Action != faExtractMac && Action != faExtractWin16 && (extension == u"icl" || extension == u"cul");
    TExtractResult chosen = FSeams.Extraction->Extract(FileName, Action, allowEdit);
    // The answer is either a wish to edit the library or a list of documents. The editor takes
    // precedence, and the documents are then not opened.
    if (chosen.EditLibrary) {
        OpenResourceEditor(FileName, extension == u"icl" ? rtIcon : rtCursor);
        return true;
    }
    // Each document moves into a window of its own, and gaps in the list are skipped. The busy
    // cursor ends before paints are processed, so the windows show up one after another.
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

// The window is redrawn and its sidebar filled before the observers are told, so they find it up
// to date. Zoom is true for a new document and false where the user's zoom should stay.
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

// Returns the window to save, or null when there is none or it holds no image. The floating
// selection is dropped first, so that saving meets the document in a settled state.
IDocumentWindow* TIOManager::CurrentWindow()
{
    IDocumentWindow* wnd = FSeams.Windows ? FSeams.Windows->Selected() : nullptr;
    if (!wnd || !wnd->GetImage())
        return nullptr;
    DropSelection();
    return wnd;
}

void TIOManager::DropSelection()
{
    if (FSeams.Selection)
        FSeams.Selection->DropSelection();
}

void TIOManager::RefreshAppleIcon(IDocumentWindow& Wnd)
{
    Wnd.Render(true);
    Wnd.FillSidebar();
    if (SubjectMngr)
        SubjectMngr->FImageSelected->Notify();
}

bool TIOManager::WriteNative(IDocumentWindow& Wnd, const QString& FileName, bool& Canceled)
{
    TVTMultiImage& doc = *Wnd.GetImage();
    // The flag is cleared first, since one left over from an earlier save would make a real
    // failure look like a cancel. The two outcomes must stay apart, because a cancel is not
    // reported as an error.
    doc.FSaveCanceled = false;
    const bool written = doc.SaveToFile(FileName);
    Canceled = !written && doc.FSaveCanceled;
    return written;
}

bool TIOManager::Save()
{
    IDocumentWindow* wnd = CurrentWindow();
    if (!wnd)
        return false;
    // An untitled window's caption is no path.
    const QString path = wnd->GetCaptionHint();
    if (!QDir::isAbsolutePath(path))
        return false;
    TBusyScope busy(FSeams.Cursor);
    TVTMultiImage& doc = *wnd->GetImage();
    const TFileTypes preferred = doc.FPreferedExtension;
    // Layered images and animations that came from or were last exported to a picture format are
    // written back through an exporter. A layered image preferring ftVel and an animation
    // preferring neither GIF nor APNG use their own writer, as do the other kinds of document.
    const bool exported = (dynamic_cast<const TVTLayeredImage*>(&doc) && preferred != ftVel) ||
                          (dynamic_cast<const TVTAni*>(&doc) && (preferred == ftGif || preferred == ftApng));
    bool canceled = false;
    bool result = false;
    if (exported) {
        // Export reports its own write errors, which is why the message below belongs to the
        // native branch alone.
        result = Export(path, wnd->FirstExportImage(), canceled);
    } else {
        result = WriteNative(*wnd, path, canceled);
        if (!result && !canceled)
            ErrorSave(path);
    }
    if (!result)
        return false;
    // Reached after success alone, so a failed or cancelled save leaves the document marked as
    // modified.
    wnd->SetModified(false);
    if (path.toLower().endsWith(QLatin1String(".icns")))
        RefreshAppleIcon(*wnd);
    return true;
}

bool TIOManager::SaveAs(const QString& FileName)
{
    IDocumentWindow* wnd = CurrentWindow();
    if (!wnd)
        return false;
    const QString name = CleanFileName(FileName);
    const QString ext = QFileInfo(name).suffix().toLower();
    if (ext.isEmpty())
        return false;
    TVTMultiImage& doc = *wnd->GetImage();
    // A name in a foreign format turns the command into an export under that name. The true result
    // of SaveAs is kept for a native save.
    if (!IsOwnFormat(doc, ext)) {
        ExportImage(name, true);
        return false;
    }
    // The overwrite question belongs to the native road; on the export road the exporter is told
    // through its flags how to treat existing files. It also comes before the busy cursor, so that
    // it is answered with a normal one.
    if (QFileInfo::exists(name)) {
        const QString question = ReplacePlaceholder(
            Lang.ReadMessage("msgSaveFile", "The file %s already exists. Overwrite?"), "%s", NamePart(name));
        if (ShowMessageDlg(question, TMsgDlgType::mtWarning, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != mrYes)
            return false;
    }
    bool canceled = false;
    bool written = false;
    {
        TBusyScope busy(FSeams.Cursor);
        written = WriteNative(*wnd, name, canceled);
    }
    if (!written) {
        if (!canceled)
            ErrorSave(name);
        return false;
    }
    // The window takes over the new name and type, so the next Save goes to this file natively.
    // Options kept from an earlier export no longer apply and are cleared.
    AddRecent(name);
    FSeams.Windows->Rename(name);
    wnd->SetModified(false);
    doc.SetPreferedExtension(TypeFromExtension('.' + ext));
    wnd->SetExporterParam(nullptr);
    if (ext == u"icns")
        RefreshAppleIcon(*wnd);
    return true;
}

bool TIOManager::ExportImage(const QString& FileName, bool ByName)
{
    bool canceled = false;
    return Export(FileName, ByName, canceled);
}

// With ByName the extension of the name decides the format, otherwise the document's preferred
// type does. Canceled tells a user's cancel from a failure, since both return false.
bool TIOManager::Export(const QString& FileName, bool ByName, bool& Canceled)
{
    Canceled = false;
    IDocumentWindow* wnd = FSeams.Windows ? FSeams.Windows->Selected() : nullptr;
    TVTMultiImage* doc = wnd ? wnd->GetImage() : nullptr;
    const TVTImage* frame = doc ? doc->Selected() : nullptr;
    if (!frame)
        return false;
    const TFileTypes preferred = doc->FPreferedExtension;
    QString ext = ByName ? '.' + QFileInfo(FileName).suffix().toLower() : ExtensionFromType(preferred);
    TFileTypes type = TypeFromExtension(ext);
    // A name with an unknown extension falls back to the preferred type.
    if (type == ftOther) {
        ext = ExtensionFromType(preferred);
        type = TypeFromExtension(ext);
    }
    // A document that came from an APNG stays animated under a .png name, because it goes to the
    // APNG exporter instead of the plain one.
    if (type == ftPng && preferred == ftApng) {
        ext = QStringLiteral(".apng");
        type = ftApng;
    }
    std::unique_ptr<TExport> exporter = TExporterFactory::CreateExporter(ext);
    if (!exporter)
        return false;
    auto* ani = dynamic_cast<TVTAni*>(doc);
    // These two exporters can write more than the single picture passed to ExportImage, so they
    // are given the whole animation as well.
    if (ani) {
        if (auto* gif = dynamic_cast<TExportGif*>(exporter.get()))
            gif->SetAni(ani);
        else if (auto* apng = dynamic_cast<TExportAPNG*>(exporter.get()))
            apng->SetAni(ani);
    }
    exporter->SetParameter(wnd->ExporterParam());
    // Writing to the window's own path means saving: it overwrites without asking, and whether the
    // options are shown depends on ByName, which Save sets for the first export. Any other path is
    // handled as a new export with questions.
    const bool ownPath = FileName == wnd->GetCaptionHint();
    exporter->SetVerbose(ownPath ? ByName : true);
    exporter->SetForceOverwrite(ownPath);
    exporter->SetBitCount(frame->FDataType);

    TGPBitmap picture(frame->GetWidth(), frame->GetHeight());
    if (picture.IsNull())
        return false;
    picture.Fill(0);
    // JPEG cannot store transparency, so it gets a solid background even when the setting keeps
    // transparency for the others.
    if (!GlobalSetting().ExportTransparency || ext == u".jpg" || ext == u".jpeg") {
        const uint32_t background = ExportBackgroundColor();
        // A colour with an alpha of 0 counts as not set and becomes white. Another alpha is raised
        // to full: 0x80336699 gives 0xFF336699.
        picture.Fill((background & 0xFF000000u) == 0 ? 0xFFFFFFFFu : background | 0xFF000000u);
    }
    auto* layered = dynamic_cast<TVTLayeredImage*>(doc);
    if (layered) {
        layered->RenderToBitmap(picture);
        // The warning is shown once per window, as the window remembers it, and not for a single
        // layer, where nothing is lost by merging.
        if (IsPictureFormat(type) && layered->GetImageCount() >= 2 && !wnd->WasLayerWarningDisplayed()) {
            ShowMessageDlg(Lang.ReadMessage("msgNoLayer", "This image format does not support layers. Layers will "
                                                          "be merged in the saved image."),
                           TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK);
            wnd->SetLayerWarningDisplayed(true);
        }
    } else {
        TGPBitmap source = frame->FBitmap;
        TGDIBitmap::Merge(source, picture, 0, 0, picture.GetWidth(), picture.GetHeight(), TBlendNormal(), 100);
    }

    bool written = false;
    {
        TBusyScope busy(FSeams.Cursor);
        written = exporter->ExportImage(picture, FileName);
    }
    if (written) {
        AddRecent(FileName);
        // The chosen options stay with the window and are handed to the next exporter.
        wnd->SetExporterParam(exporter->GetParameter());
        // The document takes on the exported type when later saves can go through the same
        // exporter. With ByName the window also takes the name and counts as saved, and clearing
        // the first-export mark lets those saves run without options.
        if ((layered && IsPictureFormat(type)) || (ani && (type == ftGif || type == ftApng))) {
            doc->SetPreferedExtension(type);
            if (ByName) {
                FSeams.Windows->Rename(FileName);
                wnd->SetModified(false);
                wnd->SetFirstExportImage(false);
            }
        }
    } else if (exporter->WasCanceled()) {
        Canceled = true;
    } else {
        ErrorSave(FileName);
    }
    RefreshWindow(false);
    return written;
}

namespace {

// The Macintosh palette of a 1-, 4- or 8-bit frame; false for other depths.
bool FillMacPalette(TVTImage& frame)
{
    if (!frame.FPalette)
        return false;
    // The palette is sized to the frame's depth before it is filled with the fixed colours of that
    // depth.
    frame.FPalette->Resize(frame.FDataType);
    switch (frame.FDataType) {
    case bc1Bit:
        frame.FPalette->FillMac2();
        return true;
    case bc4Bits:
        frame.FPalette->FillMac16();
        return true;
    case bc8Bits:
        frame.FPalette->FillMac256();
        return true;
    default:
        return false;
    }
}

// A frame of the size and depth, the first of its document.
bool AddFirstFrame(TVTMultiImage& doc, int width, int height, TBitCount bits)
{
    // AddNewImage reports failure by a negative index. The frame is selected because the callers
    // reach it through Selected().
    if (doc.AddNewImage(width, height, bits) < 0)
        return false;
    doc.Select(0);
    return true;
}

} // namespace

bool TIOManager::CreateNewIcon()
{
    const std::optional<TNewIconChoice> choice =
        FSeams.DocumentDialogs ? FSeams.DocumentDialogs->NewIcon() : std::nullopt;
    if (!choice)
        return false;
    std::unique_ptr<TVTIcon> doc = NewIcon();
    if (!AddFirstFrame(*doc, choice->Width, choice->Height, choice->BitCount))
        return false;
    if (choice->Mac) {
        TVTImage& frame = *doc->Selected();
        // The palette is filled first and then applied to the frame. A 32-bit icon has none to
        // apply, but still becomes a Macintosh icon by its preferred extension.
        if (FillMacPalette(frame))
            TDataType().NewPalette(frame);
        doc->SetPreferedExtension(ftMacIcon);
    }
    return OpenWindow({}, std::move(doc), QStringLiteral("actNewIcon"));
}

bool TIOManager::CreateNewCursor()
{
    const std::optional<TNewCursorChoice> choice =
        FSeams.DocumentDialogs ? FSeams.DocumentDialogs->NewCursor(false) : std::nullopt;
    if (!choice)
        return false;
    std::unique_ptr<TVTMultiImage> doc;
    if (choice->Static)
        doc = std::make_unique<TVTCursor>();
    else
        doc = std::make_unique<TVTAni>();
    if (!AddFirstFrame(*doc, choice->Width, choice->Height, choice->BitCount))
        return false;
    return OpenWindow({}, std::move(doc), QStringLiteral("actNewCursor"));
}

bool TIOManager::CreateNewImage()
{
    const std::optional<TNewImageChoice> choice =
        FSeams.DocumentDialogs ? FSeams.DocumentDialogs->NewImage() : std::nullopt;
    if (!choice)
        return false;
    std::unique_ptr<TVTLayeredImage> doc = NewLayeredImage(choice->Width, choice->Height);
    if (!doc)
        return false;
    // The first layer is filled with the chosen colour before the window opens, so the history
    // starts with the finished background.
    doc->Selected()->FBitmap.Fill(choice->BKColor);
    return OpenWindow({}, std::move(doc), QStringLiteral("actNewImage"));
}

bool TIOManager::CreateNewToolbar()
{
    const std::optional<TNewToolbarChoice> choice =
        FSeams.DocumentDialogs ? FSeams.DocumentDialogs->NewToolbar() : std::nullopt;
    if (!choice)
        return false;
    auto doc = std::make_unique<TVTToolbar>();
    if (!AddFirstFrame(*doc, choice->Width, choice->Height, choice->BitCount))
        return false;
    // A 32-bit strip prefers PNG, which keeps its alpha channel; lower depths prefer BMP.
    doc->SetPreferedExtension(choice->BitCount == bc32Bits ? ftPng : ftBmp);
    return OpenWindow({}, std::move(doc), QStringLiteral("actNewToolbar"));
}

void TIOManager::CreateNewIconLibrary()
{
    OpenResourceEditor({}, rtIcon);
}

void TIOManager::CreateNewCursorLibrary()
{
    OpenResourceEditor({}, rtCursor);
}

bool TIOManager::Duplicate(const TVTMultiImage& Doc)
{
    // The selection is dropped before cloning, so the copy is taken from a settled document.
    DropSelection();
    TBusyScope busy(FSeams.Cursor);
    bool opened = false;
    try {
        std::unique_ptr<TVTMultiImage> copy = Doc.Clone();
        // Does the work of OpenWindow itself, because the copy takes its zoom from the image
        // instead of being fitted to the window. The empty name makes it an untitled document, so
        // it cannot overwrite the original.
        if (copy && FSeams.Windows && FSeams.Windows->New({}) && FSeams.Windows->Selected()) {
            IDocumentWindow& wnd = *FSeams.Windows->Selected();
            wnd.SetImage(std::move(copy));
            wnd.ZoomFromImage();
            RefreshWindow(false);
            opened = true;
        }
    } catch (...) {
        opened = false;
    }
    if (!opened) {
        ShowMessageDlg(Lang.ReadMessage("msgDuplicate", "Cannot duplicate file!"), TMsgDlgType::mtError,
                       TMsgDlgBtn::mbOK);
        return false;
    }
    if (FSeams.History)
        FSeams.History->AddToHistory(HistorySection, QStringLiteral("actNewIcon"), htAllImages);
    return true;
}

bool TIOManager::SelToVEL(const TVTMultiImage& Doc)
{
    try {
        // Without floating pixels there is nothing to turn into a document, and no window opens.
        const TGPBitmap& floating = Doc.FSelection->FSel;
        if (floating.IsNull())
            return false;
        // Each side is limited on its own, so a selection of 3000 x 500 gives a work image of 1024
        // x 500 in which it is then fitted.
        TVTImage work(std::min(floating.GetWidth(), 1024), std::min(floating.GetHeight(), 1024), bc32Bits);
        ImageToLayer(floating, work, TResizeAction::raResize);
        return ImageToVEL(work);
    } catch (...) {
        return false;
    }
}

bool TIOManager::ImageToVEL(const TVTImage& Frame)
{
    try {
        const int width = std::min(Frame.GetWidth(), 1024);
        const int height = std::min(Frame.GetHeight(), 1024);
        auto doc = std::make_unique<TVTLayeredImage>();
        if (!CreateImageFromImage(*doc, Frame, width, height, bc32Bits, slNone, true))
            return false;
        doc->Select(0);
        if (auto* layer = dynamic_cast<TVTImageLayer*>(doc->Selected()))
            layer->FName = Lang.ReadMessage("msgLayer", "Layer") + QStringLiteral(" 1");
        return OpenWindow({}, std::move(doc), QStringLiteral("actNewImage"));
    } catch (...) {
        return false;
    }
}

// The order is part of the contract: MakeIconSet matches these entries by position with the ticks
// from the wizard. There are 11 sizes in 32 bits, then 7 in 8 bits and 7 in 4 bits, 25 in all. A
// size put in the middle would shift the meaning of the later ticks.
const std::vector<TIconFormat>& TIOManager::WindowsIconSet()
{
    static const std::vector<TIconFormat> set = [] {
        std::vector<TIconFormat> formats;
        for (const int side : {16, 20, 24, 32, 40, 48, 64, 72, 96, 128, 256})
            formats.push_back({side, side, bc32Bits});
        for (const TBitCount bits : {bc8Bits, bc4Bits})
            for (const int side : {16, 20, 24, 32, 40, 48, 64})
                formats.push_back({side, side, bits});
        return formats;
    }();
    return set;
}

// Matched by position in the same way: 7 sizes in 32 bits, then four formats each for 8 and 4
// bits, 15 in all. The entries of 16 x 12 are the ones that are not square.
const std::vector<TIconFormat>& TIOManager::MacIconSet()
{
    static const std::vector<TIconFormat> set = [] {
        std::vector<TIconFormat> formats;
        for (const int side : {16, 32, 48, 128, 256, 512, 1024})
            formats.push_back({side, side, bc32Bits});
        for (const TBitCount bits : {bc8Bits, bc4Bits}) {
            formats.push_back({16, 12, bits});
            for (const int side : {16, 32, 48})
                formats.push_back({side, side, bits});
        }
        return formats;
    }();
    return set;
}

// The names here are folders, and the same file name is written into each of them; in the iPhone
// set they are complete file names.
const std::vector<std::pair<QString, int>>& TIOManager::AndroidIconSet()
{
    static const std::vector<std::pair<QString, int>> set = {
        {QStringLiteral("drawable-xxxhdpi"), 192}, {QStringLiteral("drawable-xxhdpi"), 144},
        {QStringLiteral("drawable-xhdpi"), 96},    {QStringLiteral("drawable-hdpi"), 72},
        {QStringLiteral("drawable-mdpi"), 48},     {QStringLiteral("drawable-ldpi"), 36}};
    return set;
}

const std::vector<std::pair<QString, int>>& TIOManager::IPhoneIconSet()
{
    static const std::vector<std::pair<QString, int>> set = {
        {QStringLiteral("Icon-72@2x.png"), 144},       {QStringLiteral("Icon@2x.png"), 114},
        {QStringLiteral("Icon-Small-50@2x.png"), 100}, {QStringLiteral("Icon-72.png"), 72},
        {QStringLiteral("Icon-Small@2x.png"), 58},     {QStringLiteral("Icon.png"), 57},
        {QStringLiteral("Icon-Small-50.png"), 50},     {QStringLiteral("Icon-Small.png"), 29}};
    return set;
}

bool TIOManager::MakeIconSet(const TVTMultiImage& Doc, bool Windows)
{
    // The wizard sees the flattened picture that the icon images are made from, so its preview and
    // the result agree.
    const std::unique_ptr<TVTImage> source = ConversionSource(Doc);
    if (!source || !FSeams.IconWizards)
        return false;
    const std::optional<TIconSetChoice> choice =
        Windows ? FSeams.IconWizards->WindowsIcon(*source) : FSeams.IconWizards->MacIcon(*source);
    if (!choice)
        return false;
    const std::vector<TIconFormat>& set = Windows ? WindowsIconSet() : MacIconSet();
    std::unique_ptr<TVTIcon> doc = NewIcon();
    {
        TBusyScope busy(FSeams.Cursor);
        // The loop ends with the shorter list, so a wizard that returns fewer ticks than there are
        // formats leaves out the last ones. Formats that cannot be made are skipped too.
        for (size_t i = 0; i < set.size() && i < choice->Ticked.size(); ++i)
            if (choice->Ticked[i])
                CreateImageFromImage(*doc, *source, set[i].Width, set[i].Height, set[i].BitCount, choice->Sharpen,
                                     Windows);
    }
    // With nothing ticked there is no image to select, so no empty icon window opens.
    if (doc->GetImageCount() == 0)
        return false;
    doc->Select(0);
    return OpenWindow({}, std::move(doc), QStringLiteral("actNewIcon"));
}

bool TIOManager::ImageToIco(const TVTMultiImage& Doc)
{
    return MakeIconSet(Doc, true);
}

bool TIOManager::ImageToMacIco(const TVTMultiImage& Doc)
{
    return MakeIconSet(Doc, false);
}

bool TIOManager::ImageToCur(const TVTMultiImage& Doc)
{
    const std::unique_ptr<TVTImage> source = ConversionSource(Doc);
    if (!source || !FSeams.DocumentDialogs)
        return false;
    const std::optional<TNewCursorChoice> choice = FSeams.DocumentDialogs->NewCursor(false);
    if (!choice)
        return false;
    std::unique_ptr<TVTMultiImage> doc;
    if (choice->Static)
        doc = std::make_unique<TVTCursor>();
    else
        doc = std::make_unique<TVTAni>();
    if (!CreateImageFromImage(*doc, *source, choice->Width, choice->Height, choice->BitCount, slNone, true))
        return false;
    return OpenWindow({}, std::move(doc), QStringLiteral("actNewCursor"));
}

TIOManager::TIconFilesResult TIOManager::WriteIconFiles(const TVTImage& Source, const TIconFilesChoice& Choice,
                                                        const std::vector<std::pair<QString, int>>& Set,
                                                        const QString& FileName, bool Android)
{
    TBusyScope busy(FSeams.Cursor);
    TExportPng exporter;
    exporter.SetDPI(GlobalSetting().DPI);
    // When the user has agreed to overwrite, the exporter runs without questions; otherwise it may
    // ask for each file.
    exporter.SetVerbose(!Choice.Overwrite);
    exporter.SetShowFullPath(Android);
    TIconFilesResult result;
    for (size_t i = 0; i < Set.size() && i < Choice.Ticked.size(); ++i) {
        if (!Choice.Ticked[i])
            continue;
        const auto& [part, side] = Set[i];
        // For Android, folder /out and name app.png give /out/drawable-hdpi/app.png. For iPhone
        // the part is already the file name, as in /out/Icon.png.
        const QString path = Android ? Choice.Folder + '/' + part + '/' + FileName : Choice.Folder + '/' + part;
        // A scratch document for one size, used because CreateImageFromImage draws into a
        // document. It is gone at the end of the round.
        TVTIcon frames;
        frames.FAutoOrderIconImages = false;
        // A missing folder is created for Android alone, where every size lives in its own
        // subfolder. An error in one size is noted and the rest are still written.
        if (!CreateImageFromImage(frames, Source, side, side, bc32Bits, Choice.Sharpen, true) ||
            (Android && !TPathUtilities::CreateDirForFile(path))) {
            result.Failed.append(path);
            continue;
        }
        // A file the user cancelled counts neither as written nor as failed, so it does not turn
        // up in the error list.
        if (exporter.ExportImage(frames.Selected()->FBitmap, path))
            ++result.Written;
        else if (!exporter.WasCanceled())
            result.Failed.append(path);
    }
    return result;
}

// False means that no file was written and nothing has been shown, so the caller gives the
// message. With some files written the result is true even if others failed; those are listed
// together in one box.
bool TIOManager::ReportIconFiles(const TIconFilesResult& Result)
{
    if (Result.Written == 0)
        return false;
    if (Result.Failed.isEmpty()) {
        ShowMessageDlg(Lang.ReadMessage("msgSaveSuccess", "File saved successfully!"), TMsgDlgType::mtInformation,
                       TMsgDlgBtn::mbOK);
        return true;
    }
    QStringList lines;
    for (const QString& path : Result.Failed)
        lines.append(ReplacePlaceholder(Lang.ReadMessage("msgErrorSave", "Cannot save file %s!"), "%s", path));
    ShowMessageDlg(lines.join('\n'), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    return true;
}

bool TIOManager::ImageToAndroidIco(const TVTMultiImage& Doc)
{
    const std::unique_ptr<TVTImage> source = ConversionSource(Doc);
    if (!source || !FSeams.IconWizards)
        return true;
    const std::optional<TIconFilesChoice> choice = FSeams.IconWizards->AndroidIcon(*source);
    if (!choice)
        return true;
    QString name = choice->Name;
    // The ending is compared without regard to case: "app" becomes "app.png", while "app.PNG"
    // stays.
    if (QFileInfo(name).suffix().toLower() != u"png")
        name += QStringLiteral(".png");
    if (!ReportIconFiles(WriteIconFiles(*source, *choice, AndroidIconSet(), name, true))) {
        ErrorSave(name);
        return false;
    }
    return true;
}

bool TIOManager::ImageToiPhoneIco(const TVTMultiImage& Doc)
{
    const std::unique_ptr<TVTImage> source = ConversionSource(Doc);
    if (!source || !FSeams.IconWizards)
        return false;
    const std::optional<TIconFilesChoice> choice = FSeams.IconWizards->IPhoneIcon(*source);
    if (!choice)
        return false;
    if (!ReportIconFiles(WriteIconFiles(*source, *choice, IPhoneIconSet(), {}, false))) {
        ShowMessageDlg(Lang.ReadMessage("msgErrSavE", "Cannot save file"), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
        return false;
    }
    return true;
}

void TIOManager::SetCtrlDown(TCtrlDown Hook)
{
    CtrlDown() = std::move(Hook);
}

bool TIOManager::IsCtrlDown()
{
    return IsCtrlHeld();
}

bool TIOManager::Capture()
{
    if (!FSeams.DocumentDialogs || !FSeams.Windows)
        return false;
    // The size is asked once and holds for the whole series of captures.
    const std::optional<TNewImageChoice> size = FSeams.DocumentDialogs->NewImage();
    if (!size)
        return false;
    int captures = 0;
    // The program hides itself so that it does not appear in its own pictures. Every exit from the
    // loop below is a break, so the call after the loop brings it back in each case.
    FSeams.Windows->HideVelto();
    for (;;) {
        const std::optional<QRect> area = FSeams.DocumentDialogs->Capture(size->Width, size->Height);
        if (!area)
            break;
        // Just the top-left corner of the chosen area is used; width and height come from the
        // dialog at the start and match the layered image made below.
        const TDIBitmap grabbed = ScreenCapture(area->top(), area->left(), size->Width, size->Height);
        // A screen that cannot be read ends the series.
        if (grabbed.IsEmpty())
            break;
        std::unique_ptr<TVTLayeredImage> doc = NewLayeredImage(size->Width, size->Height);
        if (!doc)
            break;
        TGDIBitmap::Convert3(grabbed, doc->Selected()->FBitmap);
        // The program has to be visible again before the window opens, so the user sees the
        // capture.
        FSeams.Windows->ShowVelto();
        ProcessPendingPaints();
        if (!OpenWindow({}, std::move(doc), QStringLiteral("actCapture")))
            break;
        ++captures;
        // Holding Ctrl when a capture is finished starts another one with the same size. The
        // result stays on screen for three quarters of a second before the program hides again.
        if (!IsCtrlHeld())
            break;
        Pause(750);
        FSeams.Windows->HideVelto();
    }
    FSeams.Windows->ShowVelto();
    return captures > 0;
}

// Takes ownership of the document. If no window can be opened, the document is destroyed when the
// call returns, so callers must not use it afterwards. An empty name makes an untitled window.
bool TIOManager::OpenWindow(const QString& Name, std::unique_ptr<TVTMultiImage> Doc, const QString& Key)
{
    if (!Doc || !FSeams.Windows || !FSeams.Windows->New(Name) || !FSeams.Windows->Selected())
        return false;
    IDocumentWindow& wnd = *FSeams.Windows->Selected();
    wnd.SetImage(std::move(Doc));
    RefreshWindow(true);
    // The history step comes last, once the window holds the image and has been refreshed, so that
    // it records the document as it was opened.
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
    // An empty bitmap is treated as no picture, so callers have one test instead of two.
    if (picture && picture->IsNull())
        picture.reset();
    // Speaks up when the importer marks the data as undecodable. Other reasons for a missing
    // picture, such as a cancel, pass without this message.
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
    // The size is noted beforehand because SolveBitmapSize may crop the picture itself in the
    // import dialog. Compared afterwards, a cropped picture would seem unchanged.
    const int width = picture->GetWidth();
    const int height = picture->GetHeight();
    std::optional<TGPBitmap> result = SolveBitmapSize(Width, Height, AllowSizeChange, *picture, true);
    WasChanged = result && (result->GetWidth() != width || result->GetHeight() != height);
    return result;
}

std::optional<TGPBitmap> TIOManager::ImportToImage(int& Width, int& Height, bool AllowSizeChange,
                                                   const QString& FileName, TFileTypes FileType, TResizeAction Action,
                                                   bool& WasChanged)
{
    WasChanged = false;
    const std::optional<TGPBitmap> picture = OpenImage(FileName, FileType, false);
    if (!picture)
        return std::nullopt;
    // This form must run without questions. raAdvanced and raPrompt would need a dialog, so both
    // turn into a plain resize.
    if (Action == TResizeAction::raAdvanced || Action == TResizeAction::raPrompt)
        Action = TResizeAction::raResize;
    std::optional<TGPBitmap> result = FitBitmap(Width, Height, AllowSizeChange, *picture, true, Action);
    WasChanged = result && (result->GetWidth() != picture->GetWidth() || result->GetHeight() != picture->GetHeight());
    return result;
}

// Asks what to do with a picture that is larger than the canvas in either direction; a smaller one
// passes without a question. Bmp may be changed by the import dialog, so callers must not count on
// its old content.
std::optional<TGPBitmap> TIOManager::SolveBitmapSize(int& Width, int& Height, bool AllowSizeChange, TGPBitmap& Bmp,
                                                     bool Import)
{
    if (Bmp.IsNull() || Width <= 0 || Height <= 0)
        return std::nullopt;
    TResizeAction action = TResizeAction::raResize;
    if (Bmp.GetWidth() > Width || Bmp.GetHeight() > Height) {
        action = Import ? GetImportOption() : GetPasteOption();
        if (action == TResizeAction::raAdvanced) {
            const std::optional<TImportChoice> choice =
                FSeams.ImportDialog ? FSeams.ImportDialog->Show(Bmp) : std::nullopt;
            // Closing the dialog ends the import, and so does its absence.
            if (!choice)
                return std::nullopt;
            TGDIBitmap::Crop(Bmp, choice->Crop);
            // The chosen colour becomes white with an alpha of 0, which is fully transparent.
            if (choice->TransparentColor)
                TGDIBitmap::ReplaceColor(Bmp, *choice->TransparentColor, 0x00FFFFFF);
            // The dialog can still hand back a value that is no final action; anything but a crop
            // becomes a resize. The cropped picture may fit the canvas by now, which FitBitmap
            // checks again.
            action = choice->Action == TResizeAction::raCrop ? TResizeAction::raCrop : TResizeAction::raResize;
        }
    }
    return FitBitmap(Width, Height, AllowSizeChange, Bmp, Import, action);
}

// Width and Height go in as the canvas and come out as the size of the result. With
// AllowSizeChange the result adapts to the picture; without it the result always has the size of
// the canvas.
std::optional<TGPBitmap> TIOManager::FitBitmap(int& Width, int& Height, bool AllowSizeChange, const TGPBitmap& Bmp,
                                               bool Import, TResizeAction Action)
{
    if (Bmp.IsNull() || Width <= 0 || Height <= 0)
        return std::nullopt;
    TResizeAction action = TResizeAction::raResize;
    int width = Width;
    int height = Height;
    if (Bmp.GetWidth() > Width || Bmp.GetHeight() > Height) {
        action = Action;
        if (AllowSizeChange) {
            if (action != TResizeAction::raResize) {
                // A crop keeps what the canvas can hold on each side: 2000 x 500 on 1024 x 1024
                // gives 1024 x 500.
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
    // The caller's values are written once the result exists, so after a failure they still hold
    // the old canvas.
    Width = width;
    Height = height;
    return result;
}

} // namespace velto
