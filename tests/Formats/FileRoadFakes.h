#pragma once

#include "Formats/BusyCursorSeam.h"
#include "Formats/ExtractSeam.h"
#include "Formats/HistorySeam.h"
#include "Formats/IOManager.h"
#include "Formats/ImportDialogSeam.h"
#include "Formats/RecentFilesSeam.h"
#include "Formats/WindowSeam.h"
#include "Model/VTMultiImage.h"

#include <QStringList>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace velto::test {

// A document window that keeps what it is given and counts what it is asked to do.
class TFakeWindow : public IDocumentWindow {
public:
    explicit TFakeWindow(QString Path) : FPath(std::move(Path)) {}
    QString GetCaptionHint() const override { return FPath; }
    TVTMultiImage* GetImage() const override { return FImage.get(); }
    void SetImage(std::unique_ptr<TVTMultiImage> Value) override { FImage = std::move(Value); }
    bool GetModified() const override { return FModified; }
    void SetModified(bool Value) override { FModified = Value; }
    void Render(bool Flush) override { Flush ? ++FFlushedRenders : ++FRenders; }
    void ZoomFitAll() override { ++FZoomFits; }
    void ZoomFromImage() override { ++FZoomsFromImage; }
    void FillSidebar() override { ++FSidebarFills; }

    QString FPath;
    std::unique_ptr<TVTMultiImage> FImage;
    // A new window carries the mark until its document is known to be saved.
    bool FModified = true;
    int FRenders = 0;
    int FFlushedRenders = 0;
    int FZoomFits = 0;
    int FZoomsFromImage = 0;
    int FSidebarFills = 0;
};

// The window list: untitled windows are named as the program names them.
class TFakeWindows : public IDocumentWindows {
public:
    bool New(const QString& Name) override
    {
        if (FRefuseNew)
            return false;
        ++FUntitledNo;
        FWindows.push_back(
            std::make_unique<TFakeWindow>(Name.isEmpty() ? "Untitled-" + QString::number(FUntitledNo) : Name));
        FSelected = int(FWindows.size()) - 1;
        return true;
    }
    TFakeWindow* Selected() const override { return GetWindow(FSelected); }
    int GetCount() const override { return int(FWindows.size()); }
    TFakeWindow* GetWindow(int Index) const override
    {
        return Index >= 0 && Index < GetCount() ? FWindows[size_t(Index)].get() : nullptr;
    }
    void Select(int Index) override
    {
        if (GetWindow(Index))
            FSelected = Index;
        FSelections.push_back(Index);
    }
    void Rename(const QString& Name) override
    {
        if (TFakeWindow* wnd = Selected())
            wnd->FPath = Name;
    }

    std::vector<std::unique_ptr<TFakeWindow>> FWindows;
    int FSelected = -1;
    int FUntitledNo = 0;
    bool FRefuseNew = false;
    std::vector<int> FSelections;
};

struct THistoryStep {
    QString Section;
    QString Key;
    THistoryType Type;
};

// Undo steps, recent files and the busy cursor, recorded in order.
class TFileRoadRecorder : public IUndoSteps, public IRecentFiles, public IBusyCursor {
public:
    void AddToHistory(const QString& SectionName, const QString& KeyName, THistoryType HistType) override
    {
        FSteps.push_back({SectionName, KeyName, HistType});
    }
    void Add(const QString& FileName) override { FRecent.append(FileName); }
    void Busy() override { ++FBusy; }
    void Normal() override { --FBusy; }

    std::vector<THistoryStep> FSteps;
    QStringList FRecent;
    int FBusy = 0;
};

// The Extract dialog and the resource editor, answering from a script.
class TFakeExtraction : public IExtraction {
public:
    TExtractResult Extract(const QString& FileName, TFileActions Action, bool AllowEdit) override
    {
        FCalls.push_back({FileName, Action, AllowEdit});
        TExtractResult result;
        result.EditLibrary = FEditLibrary;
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
        seams.Windows = &Windows;
        seams.History = &Recorder;
        seams.RecentFiles = &Recorder;
        seams.Cursor = &Recorder;
        seams.Extraction = &Extraction;
        seams.ImportDialog = &ImportDialog;
        IO = std::make_unique<TIOManager>(seams);
    }

    TFakeWindows Windows;
    TFileRoadRecorder Recorder;
    TFakeExtraction Extraction;
    TFakeImportDialog ImportDialog;
    std::unique_ptr<TIOManager> IO;
};

} // namespace velto::test
