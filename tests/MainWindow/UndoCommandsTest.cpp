/*
 * Runs menu commands of the main window on an opened icon and compares the document before a
 * command, after it, after undo and after redo. Each table row opens a new icon, optionally puts a
 * selection on it, triggers the command, then undo, then redo, with a TDocumentState taken at each
 * stage. The snapshots hold cloned bitmaps, so later edits do not reach them. The order matters,
 * because undo and redo act on the step that the command has just recorded.
 */
#include "Formats/MultiImageIO.h"
#include "MainWindow/MainWindowFixture.h"
#include "Model/DataType.h"
#include "Model/Selection.h"
#include "Model/VTIcon.h"
#include "Platform/GPPath.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/WindowManager.h"

#include <QAction>
#include <QCoreApplication>

#include <algorithm>

#include <gtest/gtest.h>

namespace velto {

namespace {

// Everything a step may change of a document: its frames with their sizes, depths
// and pixels, which one is selected, and the selection mask. Frames are taken in the
// order of their sizes: each frame keeps its own history, and a depth change may sort
// an icon's frames anew, which its undo leaves as it is.
struct TDocumentState {
    // The selected frame is known by its width and height, not its index, because a sort of the
    // frames may move it. It stays {0, 0} when no frame is selected.
    std::tuple<int, int> Selected;
    // Width, height and data type of each frame, in the same order as Frames.
    std::vector<std::tuple<int, int, int>> Formats;
    std::vector<TGPBitmap> Frames;
    // Stays null when the selection has no mask, and Diff tells "none" from "some" by that.
    TGPBitmap Mask;

    static TDocumentState Of(TVTMultiImage& Document)
    {
        TDocumentState state;
        if (const TVTImage* selected = Document.Selected())
            state.Selected = {selected->GetWidth(), selected->GetHeight()};
        std::vector<TVTImage*> frames;
        for (int i = 0; i < Document.GetImageCount(); ++i)
            frames.push_back(Document.GetImage(i));
        // Pairs compare by width first and then by height. std::sort gives no fixed order to
        // frames of equal size, so a comparison is reliable only while the sizes differ, as 32, 24
        // and 16 do here.
        std::sort(frames.begin(), frames.end(), [](const TVTImage* a, const TVTImage* b) {
            return std::pair(a->GetWidth(), a->GetHeight()) < std::pair(b->GetWidth(), b->GetHeight());
        });
        for (const TVTImage* frame : frames) {
            state.Formats.emplace_back(frame->GetWidth(), frame->GetHeight(), int(frame->FDataType));
            state.Frames.push_back(frame->FBitmap.Clone());
        }
        if (Document.FSelection->HasMask())
            state.Mask = Document.FSelection->FMask.Clone();
        return state;
    }
    // What differs, for the failure message.
    std::string Diff(const TDocumentState& Other) const
    {
        std::string out;
        if (Selected != Other.Selected)
            out += " selected frame";
        if (Formats != Other.Formats)
            out += " formats";
        // Pixels are compared only once both masks are known to exist; a mask on one side alone is
        // reported as such.
        if (Mask.IsNull() != Other.Mask.IsNull())
            out += std::string(" mask ") + (Mask.IsNull() ? "none" : "some") + "/" +
                   (Other.Mask.IsNull() ? "none" : "some");
        else if (!Mask.IsNull() && !test::SameArgb(Mask, Other.Mask))
            out += " mask";
        // Stops at the shorter list. A difference in frame count still shows up, as " formats" and
        // in operator==.
        for (size_t i = 0; i < Frames.size() && i < Other.Frames.size(); ++i)
            if (!test::SameArgb(Frames[i], Other.Frames[i]))
                out += " frame " + std::to_string(i);
        return out;
    }
    bool operator==(const TDocumentState& Other) const
    {
        return Diff(Other).empty() && Frames.size() == Other.Frames.size();
    }
};

class UndoCommands : public test::MainWindowFixture {
protected:
    void SetUp() override
    {
        test::MainWindowFixture::SetUp();
        RegisterDocumentFormats();
    }
    // A three-frame 32-bit icon of varied pixels, with a rectangle selected on its
    // first frame, opened as a user opens a file.
    TVTMultiImage& OpenIcon()
    {
        TVTIcon icon;
        icon.FAutoOrderIconImages = false;
        for (int side : {32, 24, 16}) {
            // The index returned by the call finds the new frame, so the fill does not depend on
            // where an insertion puts it.
            const int index = icon.GetImageCount() == 0 ? icon.AddNewImage(side, side, bc32Bits)
                                                        : icon.InsertNewImage(side, side, bc32Bits);
            TGPBitmap& bitmap = icon.GetImage(index)->FBitmap;
            // All four channels depend on the position, so a moved or recoloured pixel is noticed.
            // At x = 1, y = 0 the pixel is 0x0825000B: alpha 8, red 37, green 0, blue 11.
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    bitmap.SetPixel(x, y,
                                    uint32_t((x * 8 + y) & 255) << 24 | uint32_t(x * 37 & 255) << 16 |
                                        uint32_t(y * 53 & 255) << 8 | uint32_t((x ^ y) * 11 & 255));
        }
        const QString file = test::NewTempFolder() + "/undo.ico";
        EXPECT_TRUE(icon.SaveToFile(file));
        EXPECT_TRUE(FWindow->OpenFile(file));
        // This is the document loaded by the window, not the local icon, which is destroyed on
        // return.
        TVTMultiImage& document = *WinMngr->Selected()->GetImage();
        document.Select(0);
        HistoryMngr->WindowSelected(true);
        QCoreApplication::processEvents();
        return document;
    }
    // Leaves a history step of its own, so a caller that counts steps must do so after this call.
    void Select(TVTMultiImage& Document)
    {
        TGPGraphicsPath rectangle;
        rectangle.AddRectangle({3, 5, 24, 15});
        Document.FSelection->EditMask(rectangle, stNew, false, 32, 32);
        Document.FSelection->CreateMaskRegion(Document.GetZoom(), true);
        // Recorded as the marquee records it.
        HistoryMngr->AddToHistory("frmTools", "actSelRectangle", htSelection);
        QCoreApplication::processEvents();
    }
    // ASSERT_* leaves only this function, so after a failure here the calling test goes on to its
    // own checks.
    void Run(const QString& Name)
    {
        // The enabled state is refreshed first, since the check below reads it and the document or
        // the history may have changed since the last action.
        FWindow->Catalogue().UpdateAll();
        QAction* action = FWindow->Action(Name);
        ASSERT_NE(action, nullptr) << qPrintable(Name);
        ASSERT_TRUE(action->isEnabled()) << qPrintable(Name);
        action->trigger();
        QCoreApplication::processEvents();
    }
};

} // namespace

// Each command that records a step, through its menu action: Undo brings back exactly the
// document before it, Redo exactly the one after it.
TEST_F(UndoCommands, EditUndoAndRedoRestoreEveryCommandsDocumentExactly)
{
    // WithSelection is set for the rows that are run with a mask present. actBlur is listed twice,
    // to cover the whole frame and a selected part.
    const struct {
        const char* Command;
        bool WithSelection;
    } rows[] = {
        {"actDelete", true},    {"actCut", true},          {"actSelNone", true},     {"actSelInvert", true},
        {"actSelAll", false},   {"act8Bits", false},       {"act4Bits", false},      {"act24Bits", false},
        {"actWin1Bit", false},  {"actWin4Bits", false},    {"actFlipHoriz", false},  {"actRotateLeft", false},
        {"actFlipVert", false}, {"actRotateRight", false}, {"actRotate180", false},  {"actGrayscale", false},
        {"actInvert", false},   {"actSwapRB", false},      {"actBlur", false},       {"actBlur", true},
        {"actEmboss", false},   {"actGlow", false},        {"actDropShadow", false},
    };
    Start();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Command);
        TVTMultiImage& document = OpenIcon();
        if (row.WithSelection)
            Select(document);
        const TDocumentState before = TDocumentState::Of(document);
        // Counted after Select, whose own step would otherwise pass for one recorded by the
        // command.
        const int steps = HistoryMngr->GetCount();
        Run(row.Command);
        ASSERT_GT(HistoryMngr->GetCount(), steps) << "the command records a step";
        // Fetched again from the window, so the check still holds if a command gives the window
        // another document object.
        TVTMultiImage& changed = *WinMngr->Selected()->GetImage();
        const TDocumentState after = TDocumentState::Of(changed);
        // Without this, a command that does nothing would pass the undo and redo checks trivially.
        EXPECT_FALSE(after == before) << "the command changes the document";
        Run("actUndo");
        const TDocumentState undone = TDocumentState::Of(*WinMngr->Selected()->GetImage());
        EXPECT_TRUE(undone == before) << "undo:" << undone.Diff(before);
        Run("actRedo");
        const TDocumentState redone = TDocumentState::Of(*WinMngr->Selected()->GetImage());
        EXPECT_TRUE(redone == after) << "redo:" << redone.Diff(after);
        // The flag is cleared before closing, so the window closes as an unmodified one.
        // References into its document are not used after this.
        WinMngr->Selected()->SetModified(false);
        WinMngr->Selected()->close();
        QCoreApplication::processEvents();
    }
}

} // namespace velto
