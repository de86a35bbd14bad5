#pragma once

#include "Formats/BusyCursorSeam.h"
#include "Formats/DocumentDialogSeam.h"
#include "Formats/Exporters.h"
#include "Formats/ExtractSeam.h"
#include "Formats/HistorySeam.h"
#include "Formats/IOManager.h"
#include "Formats/IconWizardSeam.h"
#include "Formats/ImportDialogSeam.h"
#include "Formats/RecentFilesSeam.h"
#include "Formats/SelectionSeam.h"
#include "Formats/WindowSeam.h"
#include "Model/VTImage.h"
#include "Model/VTMultiImage.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velto::test {

// A document window that keeps what it is given and counts what it is asked to do.
class TFakeWindow : public IDocumentWindow {
public:
    explicit TFakeWindow(QString Path) : FPath(std::move(Path)) {}
    QString GetCaptionHint() const override { return FPath; }
    // The window keeps ownership, so this pointer is null until SetImage is called and dangles
    // once a later SetImage replaces the document.
    TVTMultiImage* GetImage() const override { return FImage.get(); }
    void SetImage(std::unique_ptr<TVTMultiImage> Value) override { FImage = std::move(Value); }
    bool GetModified() const override { return FModified; }
    void SetModified(bool Value) override { FModified = Value; }
    // Each call lands in exactly one counter: a flushed render does not also raise FRenders, so
    // the total is the sum of the two.
    void Render(bool Flush) override { Flush ? ++FFlushedRenders : ++FRenders; }
    void ZoomFitAll() override { ++FZoomFits; }
    void ZoomFromImage() override { ++FZoomsFromImage; }
    void FillSidebar() override { ++FSidebarFills; }
    bool FirstExportImage() const override { return FFirstExport; }
    void SetFirstExportImage(bool Value) override { FFirstExport = Value; }
    bool WasLayerWarningDisplayed() const override { return FLayerWarning; }
    void SetLayerWarningDisplayed(bool Value) override { FLayerWarning = Value; }
    // Null until parameters have been stored; as with the image, the window stays the owner and a
    // new SetExporterParam destroys the old object.
    const TExportParam* ExporterParam() const override { return FParam.get(); }
    void SetExporterParam(std::unique_ptr<TExportParam> Value) override { FParam = std::move(Value); }

    QString FPath;
    std::unique_ptr<TVTMultiImage> FImage;
    // A new window carries the mark until its document is known to be saved.
    bool FModified = true;
    int FRenders = 0;
    int FFlushedRenders = 0;
    int FZoomFits = 0;
    int FZoomsFromImage = 0;
    int FSidebarFills = 0;
    bool FFirstExport = true;
    bool FLayerWarning = false;
    std::unique_ptr<TExportParam> FParam;
};

// The window list: untitled windows are named as the program names them.
class TFakeWindows : public IDocumentWindows {
public:
    bool New(const QString& Name) override
    {
        // A refusal leaves the list, the selection and the number untouched, so a caller's failure
        // path can be checked against unchanged state.
        if (FRefuseNew)
            return false;
        // The number rises for named windows too: New("a.ico") followed by New("") gives
        // "Untitled-2", not "Untitled-1".
        ++FUntitledNo;
        FWindows.push_back(
            std::make_unique<TFakeWindow>(Name.isEmpty() ? "Untitled-" + QString::number(FUntitledNo) : Name));
        // The new window becomes the selected one without passing through Select, so FSelections
        // records only explicit requests.
        FSelected = int(FWindows.size()) - 1;
        return true;
    }
    // Returns the fake's own type, so its counters can be read without a cast. With no window yet,
    // FSelected is -1 and the range check in GetWindow turns that into null.
    TFakeWindow* Selected() const override { return GetWindow(FSelected); }
    int GetCount() const override { return int(FWindows.size()); }
    TFakeWindow* GetWindow(int Index) const override
    {
        return Index >= 0 && Index < GetCount() ? FWindows[size_t(Index)].get() : nullptr;
    }
    void Select(int Index) override
    {
        // An index out of range keeps the current selection, but the request is still logged
        // below. With two windows and the second selected, Select(5) leaves FSelected at 1 and
        // appends 5 to FSelections.
        if (GetWindow(Index))
            FSelected = Index;
        FSelections.push_back(Index);
    }
    void HideVelto() override
    {
        FShown = false;
        FVisibility.push_back(false);
    }
    void ShowVelto() override
    {
        FShown = true;
        FVisibility.push_back(true);
    }
    void Rename(const QString& Name) override
    {
        // Renaming with nothing selected does nothing. FPath is also what GetCaptionHint returns,
        // so the caption follows the new name.
        if (TFakeWindow* wnd = Selected())
            wnd->FPath = Name;
    }

    // Windows are held by pointer, so a TFakeWindow* taken earlier stays valid when the vector
    // grows.
    std::vector<std::unique_ptr<TFakeWindow>> FWindows;
    int FSelected = -1;
    int FUntitledNo = 0;
    bool FRefuseNew = false;
    std::vector<int> FSelections;
    bool FShown = true;
    // Every hide (false) and show (true) in order.
    std::vector<bool> FVisibility;
};

// The field order matters, because AddToHistory fills this struct by position.
struct THistoryStep {
    QString Section;
    QString Key;
    THistoryType Type;
};

// Undo steps, recent files, the busy cursor and dropped selections, recorded in order.
class TFileRoadRecorder : public IUndoSteps, public IRecentFiles, public IBusyCursor, public IFloatingSelection {
public:
    void DropSelection() override { ++FDrops; }
    void AddToHistory(const QString& SectionName, const QString& KeyName, THistoryType HistType) override
    {
        FSteps.push_back({SectionName, KeyName, HistType});
    }
    void Add(const QString& FileName) override { FRecent.append(FileName); }
    void Busy() override { ++FBusy; }
    // Busy and Normal share one counter, so nested pairs balance to 0. A positive value after a
    // command means a missing Normal, a negative one an extra Normal.
    void Normal() override { --FBusy; }

    // Steps and recent files go to separate lists, so order is known within each list but not
    // between them.
    std::vector<THistoryStep> FSteps;
    QStringList FRecent;
    int FBusy = 0;
    int FDrops = 0;
};

// The document dialogs and the capture frame, each answering from its queue; an empty
// queue cancels.
class TFakeDocumentDialogs : public IDocumentDialogs {
public:
    // A queued nullopt is a cancel that uses up one place, which allows a cancel followed by an
    // answer: with {nullopt, x} the first call returns nullopt and the second returns x. An empty
    // queue gives the same nullopt on every call. It is static and public so that TFakeIconWizards
    // can share it.
    template <typename T> static std::optional<T> Next(std::deque<std::optional<T>>& queue)
    {
        if (queue.empty())
            return std::nullopt;
        // Copied out before the pop, since pop_front destroys the element that front refers to.
        std::optional<T> answer = queue.front();
        queue.pop_front();
        return answer;
    }
    // Takes from the same queue as NewIconFormat, so a test using both must queue the answers in
    // the order of the calls. NewCursor and NewCursorFormat share FCursors in the same way.
    std::optional<TNewIconChoice> NewIcon() override { return Next(FIcons); }
    std::optional<TNewCursorChoice> NewCursor(bool ShowImages) override
    {
        FCursorImagesShown.push_back(ShowImages);
        return Next(FCursors);
    }
    std::optional<TNewImageChoice> NewImage() override { return Next(FImages); }
    std::optional<TNewToolbarChoice> NewToolbar() override { return Next(FToolbars); }
    std::optional<QRect> Capture(int Width, int Height) override
    {
        FCaptureSizes.push_back({Width, Height});
        // The hook runs before the answer is taken, so it can look at the state during the
        // capture, such as whether the program is hidden, and can still queue the area to return.
        if (FOnCapture)
            FOnCapture();
        return Next(FAreas);
    }

    // The frame commands' dialogs; each call is logged with what it was shown.
    std::optional<TNewIconImageChoice> NewIconImage(const TVTMultiImage& Doc, bool Mac) override
    {
        // The log line holds the image count and the flag as a number: three images with Mac set
        // give "NewIconImage 3 1".
        FShown.push_back(QStringLiteral("NewIconImage %1 %2").arg(Doc.GetImageCount()).arg(Mac));
        return Next(FIconImages);
    }
    std::optional<TNewCursorImageChoice> NewCursorImage(const TVTMultiImage& Doc, int MaxSide) override
    {
        FShown.push_back(QStringLiteral("NewCursorImage %1 %2").arg(Doc.GetImageCount()).arg(MaxSide));
        return Next(FCursorImages);
    }
    std::optional<TNewIconChoice> NewIconFormat(bool Mac) override
    {
        FShown.push_back(QStringLiteral("NewIconFormat %1").arg(Mac));
        return Next(FIcons);
    }
    std::optional<TNewCursorChoice> NewCursorFormat(int MaxSide) override
    {
        FShown.push_back(QStringLiteral("NewCursorFormat %1").arg(MaxSide));
        return Next(FCursors);
    }
    std::optional<std::vector<int>> DeleteImages(const TVTMultiImage& Doc) override
    {
        FShown.push_back(QStringLiteral("DeleteImages %1").arg(Doc.GetImageCount()));
        return Next(FDeletes);
    }
    std::optional<QPoint> HotSpot(QPoint Current, QPoint Max) override
    {
        FShown.push_back(
            QStringLiteral("HotSpot %1 %2 %3 %4").arg(Current.x()).arg(Current.y()).arg(Max.x()).arg(Max.y()));
        return Next(FHotSpots);
    }
    std::optional<TAuthorChoice> Author(const TAuthorChoice& Current) override
    {
        // Both strings go in through one arg call, so a name that itself contains "%2" is logged
        // as it stands. Chained calls would replace that text with the author.
        FShown.push_back(QStringLiteral("Author %1 %2").arg(Current.Name, Current.Author));
        return Next(FAuthors);
    }
    std::optional<std::vector<double>> FrameRates(const TVTMultiImage& Ani, int StartFrame) override
    {
        FShown.push_back(QStringLiteral("FrameRates %1 %2").arg(Ani.GetImageCount()).arg(StartFrame));
        // As in Capture, the hook comes before the queue is read and may supply the rates itself.
        if (FOnFrameRates)
            FOnFrameRates();
        return Next(FRates);
    }
    std::optional<uint32_t> ToolbarTransparentColor(const TVTImage& Frame, uint32_t Color) override
    {
        // The colour is written as eight lowercase hex digits padded with zeros: a frame 16 wide
        // with 0xFF00FF logs "TransparentColor 16 00ff00ff".
        FShown.push_back(
            QStringLiteral("TransparentColor %1 %2").arg(Frame.GetWidth()).arg(Color, 8, 16, QLatin1Char('0')));
        return Next(FColors);
    }
    void Snapshot() override { FShown.push_back(QStringLiteral("Snapshot")); }
    void CursorTest(const QString& FileName) override
    {
        FShown.push_back(QStringLiteral("CursorTest"));
        // The file name is kept apart from FShown, so the dialog log can be compared with fixed
        // text even when the path varies. The hook then gets the same name while the call is still
        // in progress.
        FTestFiles.push_back(FileName);
        if (FOnCursorTest)
            FOnCursorTest(FileName);
    }

    std::deque<std::optional<TNewIconImageChoice>> FIconImages;
    std::deque<std::optional<TNewCursorImageChoice>> FCursorImages;
    std::deque<std::optional<std::vector<int>>> FDeletes;
    std::deque<std::optional<QPoint>> FHotSpots;
    std::deque<std::optional<TAuthorChoice>> FAuthors;
    std::deque<std::optional<std::vector<double>>> FRates;
    std::deque<std::optional<uint32_t>> FColors;
    QStringList FShown;
    QStringList FTestFiles;
    std::function<void()> FOnFrameRates;
    std::function<void(const QString&)> FOnCursorTest;

    std::deque<std::optional<TNewIconChoice>> FIcons;
    std::deque<std::optional<TNewCursorChoice>> FCursors;
    std::deque<std::optional<TNewImageChoice>> FImages;
    std::deque<std::optional<TNewToolbarChoice>> FToolbars;
    std::deque<std::optional<QRect>> FAreas;
    std::vector<bool> FCursorImagesShown;
    std::vector<std::pair<int, int>> FCaptureSizes;
    std::function<void()> FOnCapture;
};

// The four icon wizards, answering from their queues; an empty queue cancels. The
// source each was shown is kept as its size.
class TFakeIconWizards : public IIconWizards {
public:
    std::optional<TIconSetChoice> WindowsIcon(const TVTImage& Source) override { return Shown(Source, FWindows); }
    std::optional<TIconSetChoice> MacIcon(const TVTImage& Source) override { return Shown(Source, FMac); }
    std::optional<TIconFilesChoice> AndroidIcon(const TVTImage& Source) override { return Shown(Source, FAndroid); }
    std::optional<TIconFilesChoice> IPhoneIcon(const TVTImage& Source) override { return Shown(Source, FIPhone); }

    std::deque<std::optional<TIconSetChoice>> FWindows;
    std::deque<std::optional<TIconSetChoice>> FMac;
    std::deque<std::optional<TIconFilesChoice>> FAndroid;
    std::deque<std::optional<TIconFilesChoice>> FIPhone;
    // One list serves the four wizards, so it tells the order and size of the sources but not
    // which wizard was asked.
    std::vector<std::pair<int, int>> FSources;

private:
    template <typename T> std::optional<T> Shown(const TVTImage& source, std::deque<std::optional<T>>& queue)
    {
        // Recorded before the queue is consulted, so a cancelled wizard still leaves its source
        // size.
        FSources.push_back({source.GetWidth(), source.GetHeight()});
        return TFakeDocumentDialogs::Next(queue);
    }
};

// The Extract dialog and the resource editor, answering from a script.
class TFakeExtraction : public IExtraction {
public:
    TExtractResult Extract(const QString& FileName, TFileActions Action, bool AllowEdit) override
    {
        FCalls.push_back({FileName, Action, AllowEdit});
        TExtractResult result;
        // Passed on as set, whatever AllowEdit says; the flag the caller gave is only logged in
        // FCalls.
        result.EditLibrary = FEditLibrary;
        // Without FMake the result has no documents, even if FDocuments is above zero. The factory
        // runs once per document because each needs its own owner. Unlike the queues, these
        // settings are not used up: with FDocuments at 2, every Extract makes two new documents.
        if (FMake)
            for (int i = 0; i < FDocuments; ++i)
                result.Documents.push_back(FMake());
        return result;
    }
    void OpenResourceEditor(const QString& FileName, TResType ResType) override
    {
        FEditor.push_back({FileName, ResType});
    }

    struct TCall {
        QString FileName;
        TFileActions Action;
        bool AllowEdit;
    };
    std::vector<TCall> FCalls;
    std::vector<std::pair<QString, TResType>> FEditor;
    std::function<std::unique_ptr<TVTMultiImage>()> FMake;
    int FDocuments = 0;
    bool FEditLibrary = false;
};

// The Import dialog, answering from a queue; an empty queue cancels.
class TFakeImportDialog : public IImportDialog {
public:
    std::optional<TImportChoice> Show(const TGPBitmap& Picture) override
    {
        FShown.push_back({Picture.GetWidth(), Picture.GetHeight()});
        // Follows the same rule as TFakeDocumentDialogs::Next: a queued nullopt cancels once and
        // is consumed. The picture size is logged either way.
        if (FAnswers.empty())
            return std::nullopt;
        auto answer = FAnswers.front();
        FAnswers.pop_front();
        return answer;
    }

    std::deque<std::optional<TImportChoice>> FAnswers;
    std::vector<std::pair<int, int>> FShown;
};

// Every fake wired into one file road.
struct TFileRoad {
    TFileRoad()
    {
        TIOManagerSeams seams;
        // The seams carry plain addresses of this object's members, so a TFileRoad should stay
        // where it was built; a moved one would have an IO still wired to the old object.
        seams.Windows = &Windows;
        // One recorder stands behind four seams, so undo steps, recent files, cursor and selection
        // drops are read from a single object.
        seams.History = &Recorder;
        seams.RecentFiles = &Recorder;
        seams.Cursor = &Recorder;
        seams.Selection = &Recorder;
        seams.Extraction = &Extraction;
        seams.ImportDialog = &ImportDialog;
        seams.DocumentDialogs = &Dialogs;
        seams.IconWizards = &Wizards;
        IO = std::make_unique<TIOManager>(seams);
    }

    TFakeWindows Windows;
    TFileRoadRecorder Recorder;
    TFakeExtraction Extraction;
    TFakeImportDialog ImportDialog;
    TFakeDocumentDialogs Dialogs;
    TFakeIconWizards Wizards;
    // Declared last so that it is destroyed first, while the fakes it was given still exist.
    std::unique_ptr<TIOManager> IO;
};

} // namespace velto::test
