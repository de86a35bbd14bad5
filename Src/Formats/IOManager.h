#pragma once

#include "Model/CommonTypes.h"
#include "Model/FileTypes.h"
#include "Model/VTImage.h"
#include "Platform/GPBitmap.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Settings.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velto {

class IBusyCursor;
class IDocumentDialogs;
class IDocumentWindow;
class IDocumentWindows;
class IExtraction;
class IFloatingSelection;
class IIconWizards;
class IImportDialog;
class IRecentFiles;
class IUndoSteps;
class TVTMultiImage;
struct TIconFilesChoice;

// The neighbours the file road reaches: the document windows, the undo history, the
// recent files, the busy cursor, the selection manager and the dialogs of the layers
// above. Any may be none: without windows nothing opens, without a dialog its question
// counts as cancelled.
struct TIOManagerSeams {
    IDocumentWindows* Windows = nullptr;
    IUndoSteps* History = nullptr;
    IRecentFiles* RecentFiles = nullptr;
    IBusyCursor* Cursor = nullptr;
    IFloatingSelection* Selection = nullptr;
    IExtraction* Extraction = nullptr;
    IImportDialog* ImportDialog = nullptr;
    IDocumentDialogs* DocumentDialogs = nullptr;
    IIconWizards* IconWizards = nullptr;
};

// One size and depth of an icon set.
struct TIconFormat {
    int Width;
    int Height;
    TBitCount BitCount;
};

// The dispatcher behind the program's file commands. It holds no document state: every
// operation works on the current document window or opens a new one, on the
// user-interface thread.
class TIOManager {
public:
    explicit TIOManager(const TIOManagerSeams& Seams) : FSeams(Seams) {}
    TIOManager(const TIOManager&) = delete;
    TIOManager& operator=(const TIOManager&) = delete;

    // The open road for any file: the name is checked and its shortcuts resolved, the
    // file is recognised by its content and opened as a document, imported as a picture
    // or handed to extraction. A success joins the recent files.
    bool ProcessFile(const QString& FileName);
    // True when a window shows exactly this full path: it becomes the current window
    // and the user is told the file is open already.
    bool IsFileOpen(const QString& FileName);
    // An icon, cursor, animated cursor, Apple icon or layered image as a document.
    bool Open(const QString& FileName, TFileTypes FileType);
    // A picture as a new layered image of one layer, fitted into 1024 x 1024.
    bool Import(const QString& FileName, TFileTypes FileType);
    // An animated GIF or animated PNG as an animated cursor of 32-bit frames.
    bool ImportFrame(const QString& FileName, TFileTypes FileType);
    // A picture as a new icon of the Windows (or, with Windows false, the Macintosh) set
    // of sizes and depths.
    bool ImportToIcon(const QString& FileName, TFileTypes FileType, bool Windows);
    // A picture as a new 32 x 32 32-bit cursor.
    bool ImportToCur(const QString& FileName, TFileTypes FileType);
    // A picture as a new animated cursor: every frame of an animation, or one frame.
    bool ImportToAni(const QString& FileName, TFileTypes FileType);
    // A BMP or PNG cut into the cells of an image strip.
    bool ImportToToolbar(const QString& FileName, TFileTypes FileType);
    // The explorer's and the welcome window's entries: an icon (Windows or Macintosh set),
    // or an icon or a cursor. Past the file check the file joins the recent files
    // whatever the result.
    bool ImportAsIcon(const QString& FileName, bool Win);
    bool ImportAsIconOrCur(const QString& FileName, bool Ico);
    // The Extract dialog on an executable, a library or a Macintosh file; the documents
    // chosen open in untitled windows. Always true.
    bool Extract(const QString& FileName, TFileActions Action);
    void OpenResourceEditor(const QString& FileName, TResType ResType);
    // Saves the current document to its own path: in its own format, or through the
    // exporter of its preferred type for a layered image or an animation kept as a
    // picture. A cancel changes nothing and shows nothing; a failed write leaves the old
    // file as it was. False without a window and for an untitled one.
    bool Save();
    // Saves the current document under FileName: in its own format when the extension
    // is one of the document's (asking before an overwrite), when it is not through the
    // picture exporters (then the result is false whatever the export did).
    bool SaveAs(const QString& FileName);
    // Writes the current document through the exporter of FileName's extension (ByName)
    // or of the document's preferred type.
    bool ExportImage(const QString& FileName, bool ByName);
    // The New dialogs' documents in a new untitled window; false when cancelled.
    bool CreateNewIcon();
    bool CreateNewCursor();
    bool CreateNewImage();
    bool CreateNewToolbar();
    // The resource editor on a new icon or cursor library.
    void CreateNewIconLibrary();
    void CreateNewCursorLibrary();
    // A copy of Doc in a new untitled window; false (with a message) when it failed.
    bool Duplicate(const TVTMultiImage& Doc);
    // The floating selection of Doc, or one frame, as a new layered image of one layer
    // at most 1024 x 1024 in a new untitled window; false, with no window, when it failed.
    bool SelToVEL(const TVTMultiImage& Doc);
    bool ImageToVEL(const TVTImage& Frame);

    // The Windows and Macintosh icon sets the wizards offer, in the order their frames
    // are made.
    static const std::vector<TIconFormat>& WindowsIconSet();
    static const std::vector<TIconFormat>& MacIconSet();
    // The Android densities' folders and sizes, and the iOS files' names and sizes.
    static const std::vector<std::pair<QString, int>>& AndroidIconSet();
    static const std::vector<std::pair<QString, int>>& IPhoneIconSet();
    // The current picture (a layered image flattened) as a new icon document of the
    // sizes ticked in the Windows or Macintosh wizard, or as a new cursor or animated
    // cursor from the New Cursor dialog; false when cancelled.
    bool ImageToIco(const TVTMultiImage& Doc);
    bool ImageToMacIco(const TVTMultiImage& Doc);
    bool ImageToCur(const TVTMultiImage& Doc);
    // The picture as the PNG files of an Android or iOS icon set. Android: true when a
    // file was written or the wizard was cancelled; iOS: true when a file was written.
    bool ImageToAndroidIco(const TVTMultiImage& Doc);
    bool ImageToiPhoneIco(const TVTMultiImage& Doc);
    // Screen areas of the New Image dialog's size, each as a new layered image, while the
    // program is hidden; a confirmation with Ctrl held captures once more after a pause.
    // True when at least one capture was made.
    bool Capture();

    // Whether the Ctrl key is held; tests answer it.
    using TCtrlDown = std::function<bool()>;
    static void SetCtrlDown(TCtrlDown Hook);
    // Whether Ctrl is held now, through that hook.
    static bool IsCtrlDown();

    // The document dialogs, installed by the dialog layer once it exists; without them
    // every dialog counts as cancelled.
    void SetDocumentDialogs(IDocumentDialogs* Dialogs) { FSeams.DocumentDialogs = Dialogs; }
    IDocumentDialogs* DocumentDialogs() const { return FSeams.DocumentDialogs; }
    // The icon wizards and the Import dialog, installed the same way.
    void SetIconWizards(IIconWizards* Wizards) { FSeams.IconWizards = Wizards; }
    IIconWizards* IconWizards() const { return FSeams.IconWizards; }
    void SetImportDialog(IImportDialog* Dialog) { FSeams.ImportDialog = Dialog; }
    IImportDialog* ImportDialog() const { return FSeams.ImportDialog; }

    // After the document changed as a whole: the current window composes it again,
    // zooms to fit when Zoom is set, and the window and image subjects are told.
    void RefreshWindow(bool Zoom);

    // The OpenAction setting, or the user's answer when it says to ask.
    static TOpenAction GetOpenOption();
    // The OpenToolbarAction setting, or the user's answer when it says to ask; a ticked
    // "Always open as an image strip" stores taOpenToolabar whatever the answer.
    static TToolbarAction GetToolbarOption();
    // The ImportAction and PasteAction settings, or the user's answer when they say to ask.
    static TResizeAction GetImportOption();
    static TResizeAction GetPasteOption();
    // Whether a picture of that size, read from a BMP or PNG header, looks like an image
    // strip: whole square cells side by side, at least two, at most 256 pixels high.
    static bool IsStripShaped(int Width, int Height);

    // The file's (first) picture as a new 32-bit bitmap by its type; none for a type
    // without an importer or a picture that did not load (the importer or, for a picture
    // that does not decode, "Cannot open file %s!" tells the user when Verbose).
    static std::optional<TGPBitmap> OpenImage(const QString& FileName, TFileTypes FileType, bool Verbose);
    // The file's picture fitted to the canvas Width x Height (see SolveBitmapSize);
    // WasChanged tells whether the result's size differs from the picture's.
    std::optional<TGPBitmap> ImportToImage(int& Width, int& Height, bool AllowSizeChange, const QString& FileName,
                                           TFileTypes FileType, bool& WasChanged);
    // The form for worker threads: the importer runs quiet and a larger picture follows
    // Action (raAdvanced counts as raResize), so nothing asks, shows or reads the stored
    // import option.
    static std::optional<TGPBitmap> ImportToImage(int& Width, int& Height, bool AllowSizeChange,
                                                  const QString& FileName, TFileTypes FileType, TResizeAction Action,
                                                  bool& WasChanged);
    // A new bitmap of Bmp fitted to the canvas Width x Height. A larger picture follows
    // the import (Import) or paste option: resized (aspect kept), cropped to its top-left
    // corner, or cut and keyed through the Import dialog, which may crop Bmp in place.
    // With AllowSizeChange the result takes the size the action gives, else the canvas
    // size; Width and Height return it. None when the Import dialog was cancelled; Width
    // and Height are then unchanged.
    std::optional<TGPBitmap> SolveBitmapSize(int& Width, int& Height, bool AllowSizeChange, TGPBitmap& Bmp,
                                             bool Import);

    // Shows a question modally and returns the answer. Set by the dialog layer (the
    // question form with the tool-bar pictures the request names); without it a question
    // that no dialog service answers picks its first choice.
    using TShowQuestion = std::function<TQuestionAnswer(const TQuestionRequest&)>;
    static void SetShowQuestion(TShowQuestion Show);

    // The absolute, clean form in which every name enters the open road.
    static QString CleanFileName(const QString& FileName);
    // True for a regular file or a link to one; anything else (a folder, a pipe, a device,
    // nothing) warns that the file does not exist, with its full path, and gives false.
    static bool DoesFileExists(const QString& FileName);
    // The existence check with shortcut resolving. FileName becomes clean; a ".lnk"
    // becomes its target, or the icon it names when that differs and the user (or the
    // OpenLinkAction setting) chooses the icon; a ".url" becomes its icon file when it
    // names one. The final name is checked again. Names inside shortcuts are plain local
    // paths, a relative one taken against the shortcut's folder; drive-letter, network
    // and URL names do not exist here.
    static bool IsFileOK(QString& FileName);
    // The OpenLinkAction setting, or the user's answer when it says to ask; a ticked
    // "Use this setting as default" stores a chosen answer.
    static TLinkAction GetOpenLinkOption();
    // "Cannot open file %s!" with the file's name, as an error.
    static void OpenErrorMessage(const QString& FileName);

    // Draws the picture Bmp into Img: with raResize fitted (shrunk when larger, aspect
    // kept, never enlarged) and centred, at whole-pixel position and size; with any other
    // action at (0, 0) at its own size, cut off beyond Img. Resampling follows the
    // InterpolationMode setting.
    static void ImageToImage(const TGPBitmap& Bmp, TGPBitmap& Img, TResizeAction Action);
    // The same into a frame's bitmap.
    static void ImageToLayer(const TGPBitmap& Bmp, TVTImage& Frame, TResizeAction Action);
    // Inserts a Width x Height frame of BitCount into Img (it becomes the selected frame)
    // holding Src scaled up or down to fit and centred, sharpened at Sharpen when the
    // size changed, then reduced to BitCount: Macintosh palettes unless Windows, Windows
    // palettes for 1 bit and for 4 bits unless the UseOptimizedPaletteFor4Bit setting is
    // on, optimised palettes otherwise. False when Img refuses the frame (it already has
    // that size and depth).
    static bool CreateImageFromImage(TVTMultiImage& Img, const TVTImage& Src, int Width, int Height, TBitCount BitCount,
                                     TSharpenLevel Sharpen, bool Windows);
    // The same with the 4-bit palette rule given instead of read from the settings.
    static bool CreateImageFromImage(TVTMultiImage& Img, const TVTImage& Src, int Width, int Height, TBitCount BitCount,
                                     TSharpenLevel Sharpen, bool Windows, bool OptimizedPaletteFor4Bit);

private:
    // The fitting of SolveBitmapSize once the action for a larger picture is known.
    static std::optional<TGPBitmap> FitBitmap(int& Width, int& Height, bool AllowSizeChange, const TGPBitmap& Bmp,
                                              bool Import, TResizeAction Action);
    // The export road: false with Canceled set when the user declined.
    bool Export(const QString& FileName, bool ByName, bool& Canceled);
    // The current document written by its own writer to FileName; Canceled tells a "No"
    // to a question of the writer.
    bool WriteNative(IDocumentWindow& Wnd, const QString& FileName, bool& Canceled);
    // The current window and document, a floating selection dropped; none without them.
    IDocumentWindow* CurrentWindow();
    void DropSelection();
    // After a window's document was written as an Apple icon: frames may have changed.
    void RefreshAppleIcon(IDocumentWindow& Wnd);
    bool MakeIconSet(const TVTMultiImage& Doc, bool Windows);
    // The PNG files of one wizard's choice: how many were written and the paths of
    // those that could not be (a "No" to the overwrite question skips a file).
    struct TIconFilesResult {
        int Written = 0;
        QStringList Failed;
    };
    TIconFilesResult WriteIconFiles(const TVTImage& Source, const TIconFilesChoice& Choice,
                                    const std::vector<std::pair<QString, int>>& Set, const QString& FileName,
                                    bool Android);
    // After files were written: success when all were, else the error naming each file
    // that was not; none written gives False for the caller's own error.
    static bool ReportIconFiles(const TIconFilesResult& Result);
    // Opens a window (untitled for an empty name) holding Doc: composed, zoomed to fit and
    // recorded as one undo step under Key. False, with Doc dropped, when no window opened.
    bool OpenWindow(const QString& Name, std::unique_ptr<TVTMultiImage> Doc, const QString& Key);
    // The picture an icon, a cursor or a single-frame animated cursor is made from: a
    // layered file's stored preview, any other picture fitted into Side x Side.
    std::optional<TGPBitmap> SourcePicture(const QString& FileName, TFileTypes FileType, int Side,
                                           bool AllowSizeChange);
    void AddRecent(const QString& FileName) const;

    TIOManagerSeams FSeams;
};

// The program's file road while the application context exists; none otherwise.
extern TIOManager* IOMngr;

} // namespace velto
