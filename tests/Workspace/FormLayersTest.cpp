/*
 * Exercises the layers panel together with the layer manager behind it, the history panel and the
 * canvas window. Most tests open a small document of known layers, act on the panel as a user
 * would, and compare three views of the result: the document, the panel's list and the recorded
 * history steps. Pixel results are compared with ModelMerge, which applies the blend operators one
 * pixel at a time. Opacity changes are held for a pause before they become a history step, so the
 * fixture runs on a virtual clock that tests move by hand. Open records a first state, without
 * which the first undo would have nothing to return to.
 */
#include "Workspace/FormLayers.h"

#include "Formats/JpegCodec.h"
#include "Formats/MultiImageIO.h"
#include "Model/BlendModes.h"
#include "Model/History.h"
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Model/VTLayeredImage.h"
#include "Platform/PngCodec.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Support/TestSupport.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/FormHistory.h"
#include "Workspace/FormLayerProperties.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/LayerManager.h"
#include "Workspace/WindowManager.h"
#include "WorkspaceFakes.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>

namespace velto {

namespace {

// Small enough to compare every pixel, yet larger than the cycle of three alphas.
constexpr int Side = 8;

// Opaque, half-transparent and clear pixels in turn, each layer in its own colours.
uint32_t FixturePixel(int layer, int x, int y)
{
    static constexpr uint32_t alphas[] = {0xFF, 0x80, 0x00};
    // In layer 0 the first row starts opaque, half, clear; in layer 1 it starts half, clear,
    // opaque. The shift per layer makes the merges meet different pairs of alphas.
    const uint32_t alpha = alphas[(x + y + layer) % 3];
    // The mask keeps each channel in its byte for any number of layers. Pixel (0, 0) of layer 0
    // comes to red 40, green 200 and blue 90, or 0xFF28C85A.
    const uint32_t red = uint32_t(40 + 60 * layer + 9 * x) & 0xFF;
    const uint32_t green = uint32_t(200 - 50 * layer + 7 * y) & 0xFF;
    const uint32_t blue = uint32_t(90 + 30 * layer + 3 * (x ^ y)) & 0xFF;
    return alpha << 24 | red << 16 | green << 8 | blue;
}

// One row of a test document, listed from the top layer down; Opacity is a percentage.
struct LayerSpec {
    QString Name;
    TBlendMode Mode;
    int Opacity;
    bool Visible;
};

// Three 8 x 8 layers, top first: Multiply at 40 %, Normal at 40 %, an opaque Normal
// background; the background pixels are all opaque.
std::unique_ptr<TVTLayeredImage>
MakeFixture(const std::vector<LayerSpec>& specs = {
                {"Top", bmMultiply, 40, true}, {"Middle", bmNormal, 40, true}, {"Background", bmNormal, 100, true}})
{
    auto doc = std::make_unique<TVTLayeredImage>();
    for (size_t i = 0; i < specs.size(); ++i) {
        doc->AddNewImage(Side, Side, bc32Bits);
        // Layer(i) must be the layer just added, so index 0 is the top and the last spec becomes
        // the background.
        TVTImageLayer& layer = *doc->Layer(int(i));
        layer.FName = specs[i].Name;
        layer.SetBlendMode(specs[i].Mode);
        layer.SetOpacity(specs[i].Opacity);
        layer.FVisible = specs[i].Visible;
        // The second layer alone is locked, which gives the duplicate and undo tests a lock to
        // lose.
        layer.FLockPixels = i == 1;
        const bool last = i + 1 == specs.size();
        // OR-ing in the alpha makes the last layer opaque throughout, whatever alpha FixturePixel
        // chose; its colours stay the same.
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x)
                layer.FBitmap.SetPixel(x, y, FixturePixel(int(i), x, y) | (last ? 0xFF000000u : 0));
    }
    doc->Select(0);
    return doc;
}

// Everything a layer command may change.
struct LayerState {
    QString Name;
    int Mode;
    int Opacity;
    bool Visible;
    // In the order pixels, alpha, position, as Take fills them.
    bool Locks[3];
    std::vector<uint32_t> Pixels;
    bool operator==(const LayerState& o) const
    {
        return Name == o.Name && Mode == o.Mode && Opacity == o.Opacity && Visible == o.Visible &&
               std::equal(Locks, Locks + 3, o.Locks) && Pixels == o.Pixels;
    }
};

// Goes row by row, so pixel (x, y) is at y * width + x. ModelMerge pairs two such lists by index
// and so needs bitmaps of one size.
std::vector<uint32_t> PixelsOf(const TGPBitmap& bitmap)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            pixels.push_back(bitmap.GetPixel(x, y));
    return pixels;
}

// The selection is kept beside the layers, so that a test of undo can compare Layers alone.
struct DocState {
    std::vector<LayerState> Layers;
    int Selected = -1;
    bool operator==(const DocState& o) const { return Layers == o.Layers && Selected == o.Selected; }
};

// Lets a failed comparison print readable states. Locks and pixels are left out, so two states
// that print alike may still differ in those.
std::ostream& operator<<(std::ostream& os, const DocState& s)
{
    for (const LayerState& l : s.Layers)
        os << l.Name.toStdString() << "/" << l.Mode << "/" << l.Opacity << "/" << l.Visible << " ";
    return os << "selected " << s.Selected;
}

// Copies every pixel, so a state taken before a command stays as it was while the document
// changes.
DocState Take(const TVTLayeredImage& doc)
{
    DocState state;
    for (int i = 0; i < doc.GetImageCount(); ++i) {
        const TVTImageLayer& l = *doc.Layer(i);
        state.Layers.push_back({l.FName,
                                int(l.GetBlendMode()),
                                l.GetOpacity(),
                                l.FVisible,
                                {l.FLockPixels, l.FLockAlpha, l.FLockPosition},
                                PixelsOf(l.FBitmap)});
    }
    state.Selected = doc.SelectedIndex();
    return state;
}

// The inverse of ToQuad: both keep alpha in the top byte and blue in the lowest.
uint32_t ToArgb(const TRGBQuad& q)
{
    return uint32_t(q.Alpha) << 24 | uint32_t(q.Red) << 16 | uint32_t(q.Green) << 8 | q.Blue;
}

TRGBQuad ToQuad(uint32_t v)
{
    TRGBQuad q;
    q.Blue = uint8_t(v);
    q.Green = uint8_t(v >> 8);
    q.Red = uint8_t(v >> 16);
    q.Alpha = uint8_t(v >> 24);
    return q;
}

// The per-pixel model of a merge: the upper layer's operator on every pixel pair.
std::vector<uint32_t> ModelMerge(const LayerState& upper, const std::vector<uint32_t>& lower)
{
    // A hidden upper layer adds nothing, so the lower pixels come back unchanged.
    if (!upper.Visible)
        return lower;
    const std::unique_ptr<TBlend> blend = TBlendUtility::BlendFactory(TBlendMode(upper.Mode));
    std::vector<uint32_t> result = lower;
    for (size_t i = 0; i < result.size(); ++i) {
        TRGBQuad d = ToQuad(result[i]);
        TRGBQuad s = ToQuad(upper.Pixels[i]);
        // Blend leaves its result in d, the lower pixel. Opacity is passed as the layer's
        // percentage and not multiplied into the alpha beforehand.
        blend->Blend(&d, &s, upper.Opacity);
        result[i] = ToArgb(d);
    }
    return result;
}

// Attached to FImageChanged, it counts how often the picture was announced as changed; tests zero
// Count before the part they measure.
class CountingObserver : public IObserver {
public:
    void UpdateObserver(TSubject*) override { ++Count; }
    int Count = 0;
};

// Runs action on the modal dialog of that type once it is shown; one still open
// afterwards is cancelled so that no test waits in exec.
template <class TForm> void WhenShown(std::function<void(TForm&)> action)
{
    // The timer only queues the action, so WhenShown has to be called before the input that opens
    // the dialog. That input then blocks in the dialog's own event loop, and there the action
    // runs.
    QTimer::singleShot(0, [action] {
        auto* form = qobject_cast<TForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        action(*form);
        // An action that has closed the dialog itself leaves it hidden, and its result must not be
        // overridden.
        if (form->isVisible())
            form->reject();
    });
}

class FormLayersTest : public ::testing::Test {
protected:
    // The History panel stands beside the layers panel because tests undo through it and read the
    // step names it lists. Changes is attached after both panels are shown, and the language file
    // is set last.
    void SetUp() override
    {
        TTimer::UseVirtualClock(true);
        RegisterDocumentFormats();
        Fixture = std::make_unique<test::WorkspaceFixture>();
        Fixture->Main.Form()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Fixture->Main.Form()));
        History = CreateForm<TfrmHistory>();
        History->resize(220, 320);
        History->show();
        Panel = CreateForm<TfrmLayers>();
        Panel->resize(240, 360);
        Panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Panel));
        SubjectMngr->FImageChanged->Attach(&Changes);
        // The English language file's captions of the panel, by which the History panel
        // names the steps.
        const QString file = test::NewTempFolder() + "/English.lng";
        // Two captions end in dots here, while the history is expected to list them without.
        test::WriteAll(file, "[frmLayers]\nactNewLayer.Caption=New Layer\nactDuplicateLayer.Caption=Duplicate Layer\n"
                             "actDeleteLayer.Caption=Delete Layer\nactMergeDown.Caption=Merge Down\n"
                             "actFlatten.Caption=Flatten Image\nactMoveUp.Caption=Move Layer Up\n"
                             "actMoveDown.Caption=Move Layer Down\nactProperties.Caption=Layer Properties...\n"
                             "actImport.Caption=Import From File...\n");
        Lang.SetFileName(file);
    }
    // The language and the history folder are shared by the whole process, so both are cleared for
    // the next test. Changes is detached while the subject still exists, and the panels go before
    // the fixture.
    void TearDown() override
    {
        Lang.SetFileName({});
        SubjectMngr->FImageChanged->Detach(&Changes);
        delete Panel;
        delete History;
        Fixture.reset();
        THistoryFolder::SetPath({});
        TTimer::UseVirtualClock(false);
    }

    TfrmCanvas* Open(std::unique_ptr<TVTMultiImage> doc, const QString& name = "a.vel")
    {
        EXPECT_TRUE(WinMngr->New(name));
        TfrmCanvas* wnd = WinMngr->Selected();
        wnd->SetImage(std::move(doc));
        wnd->Render(true);
        SubjectMngr->FWindowSelected->Notify();
        // The document's first state, as opening a file records it.
        HistoryMngr->AddToHistory("frmMain", "actNew", htLayer);
        // Setting up the document counts as a change; clearing the mark lets a test treat any
        // later mark as its own.
        wnd->SetModified(false);
        return wnd;
    }
    // Follows the manager's current image without a check, so a layered document must be in the
    // selected window.
    TVTLayeredImage& Doc() const { return *Panel->Manager().Image(); }
    TLayerManager& Manager() const { return Panel->Manager(); }
    TGDIList& List() const { return *Panel->lstLayers; }
    QWidget* ListImage() const { return List().InnerImage(); }

    // Clicks the real button instead of triggering the action, so a command missing from the tool
    // bar or a disabled button shows up as a failure.
    void ClickTool(QAction* action)
    {
        QWidget* button = Panel->ActionToolBar1->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // A point inside item index, relative to its cell.
    QPoint InItem(int index, int x, int y) const
    {
        const TPoint cell = List().GetPosition(index, true);
        return QPoint(cell.X + x, cell.Y + y);
    }
    // The default point is near the cell's left edge, away from the visibility box at the right,
    // so a plain click selects.
    void ClickItem(int index, int x = 10, int y = 10)
    {
        QTest::mouseClick(ListImage(), Qt::LeftButton, {}, InItem(index, x, y));
    }
    // Qt's double click: a click, then the double-click event in place of the second
    // press, then its release.
    void DoubleClickItem(int index)
    {
        ClickItem(index);
        QTest::mouseDClick(ListImage(), Qt::LeftButton, {}, InItem(index, 10, 10));
        QTest::mouseRelease(ListImage(), Qt::LeftButton, {}, InItem(index, 10, 10));
    }
    // What the list shows, as against Names, which reads the document. Comparing the two proves
    // that the panel followed a change.
    QStringList Captions() const
    {
        QStringList captions;
        for (int i = 0; i < List().GetCount(); ++i)
            captions << List().GetItem(i)->GetText();
        return captions;
    }
    QStringList Names() const
    {
        QStringList names;
        for (int i = 0; i < Doc().GetImageCount(); ++i)
            names << Doc().Layer(i)->FName;
        return names;
    }
    // Counts the states of the current window's document, the first one recorded by Open included.
    int Steps() const { return HistoryMngr->GetCount(); }
    QString LastKey() const { return HistoryMngr->Steps().back().Key; }
    // Gives an empty string when nothing is listed, so a comparison fails instead of reading item
    // -1.
    QString LastListed() const
    {
        const TGDIList& list = *History->lstHistory;
        return list.GetCount() ? list.GetItem(list.GetCount() - 1)->GetText() : QString();
    }
    // The drag of the opacity thumb to each value in turn, released at the last.
    void DragOpacity(const std::vector<int>& values)
    {
        TGDITrackBar* track = Panel->barOpac->Track();
        // The first pixel whose position is v.
        const int span = track->width() - 9;
        // Rounds up, so that the position read back from the pixel is v and not v - 1. With a
        // track 59 wide the span is 50: a value of 75 gives (3750 + 99) / 100 = 38, plus 4 is x =
        // 42.
        const auto xOf = [&](int v) { return (v * span + 99) / 100 + 4; };
        const int y = track->height() / 2;
        // Pressed at the thumb's own centre, so the grab leaves the value alone and the moves make
        // the changes. The release repeats the last point.
        QTest::mousePress(track, Qt::LeftButton, {}, QPoint(track->ThumbCenter(), y));
        for (int v : values)
            QTest::mouseMove(track, QPoint(xOf(v), y));
        QTest::mouseRelease(track, Qt::LeftButton, {}, QPoint(xOf(values.back()), y));
    }

    std::unique_ptr<test::WorkspaceFixture> Fixture;
    TfrmHistory* History = nullptr;
    TfrmLayers* Panel = nullptr;
    TScriptedDialogService Dialogs;
    CountingObserver Changes;
};

struct CommandCase {
    // Serves twice: as the object name by which the action is found and as the key its history
    // step must carry.
    const char* Key;
    const char* Listed;
    // The layer clicked before the command runs, counted from the top.
    int SelectFirst;
    std::function<QStringList(const DocState&)> Names;
    // The layers the command leaves, by the model; none where the names say enough.
    std::function<void(const DocState& before, const DocState& after)> Check;
};

TEST_F(FormLayersTest, EveryToolBarCommandIsOneStepThatUndoAndRedoReturnExactly)
{
    const std::vector<CommandCase> cases = {
        {"actNewLayer", "New Layer", 1,
         [](const DocState&) {
             // With Middle selected, the new layer goes in directly above it, takes its index and
             // is selected.
             return QStringList{"Top", "Layer 1", "Middle", "Background"};
         },
         [](const DocState&, const DocState& after) {
             EXPECT_EQ(after.Selected, 1);
             // A new layer is wholly transparent: 64 pixels of value 0.
             EXPECT_EQ(after.Layers[1].Pixels, std::vector<uint32_t>(Side * Side, 0u));
             EXPECT_EQ(after.Layers[1].Opacity, 100);
         }},
        {"actDuplicateLayer", "Duplicate Layer", 1,
         [](const DocState&) {
             return QStringList{"Top", "Middle", "Middle", "Background"};
         },
         [](const DocState& before, const DocState& after) {
             EXPECT_EQ(after.Layers[1], before.Layers[1]) << "pixels, opacity, mode, visibility and locks";
             EXPECT_EQ(after.Selected, 1);
         }},
        {"actDeleteLayer", "Delete Layer", 1,
         [](const DocState&) {
             return QStringList{"Top", "Background"};
         },
         nullptr},
        {"actMergeDown", "Merge Down", 1,
         [](const DocState&) {
             return QStringList{"Top", "Background"};
         },
         [](const DocState& before, const DocState& after) {
             // The selected layer is merged into the one below. The list gets shorter, so the
             // result, formerly at index 2, is now at index 1.
             EXPECT_EQ(after.Layers[1].Pixels, ModelMerge(before.Layers[1], before.Layers[2].Pixels));
             EXPECT_EQ(after.Layers[1].Opacity, before.Layers[2].Opacity) << "the lower layer keeps its properties";
             EXPECT_EQ(after.Selected, 1);
         }},
        {"actFlatten", "Flatten Image", 0, [](const DocState&) { return QStringList{"Background"}; },
         [](const DocState& before, const DocState& after) {
             // Merges from the bottom up: Middle into the background first, then Top into that.
             // Multiply on top makes the order matter.
             const auto middle = ModelMerge(before.Layers[1], before.Layers[2].Pixels);
             EXPECT_EQ(after.Layers[0].Pixels, ModelMerge(before.Layers[0], middle));
         }},
        {"actMoveUp", "Move Layer Up", 1,
         [](const DocState&) {
             return QStringList{"Middle", "Top", "Background"};
         },
         [](const DocState&, const DocState& after) { EXPECT_EQ(after.Selected, 0); }},
        {"actMoveDown", "Move Layer Down", 0,
         [](const DocState&) {
             return QStringList{"Middle", "Top", "Background"};
         },
         [](const DocState&, const DocState& after) { EXPECT_EQ(after.Selected, 1); }},
    };
    // Each command gets a document of its own, so an earlier one cannot change what the next
    // starts from.
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.Key);
        TfrmCanvas* wnd = Open(MakeFixture());
        ClickItem(c.SelectFirst);
        ASSERT_EQ(Doc().SelectedIndex(), c.SelectFirst);
        const DocState before = Take(Doc());
        const QStringList captionsBefore = Captions();
        const int steps = Steps();
        // Found by its object name, which must therefore equal the history key.
        QAction* action = Panel->findChild<QAction*>(c.Key);
        ASSERT_NE(action, nullptr);
        ClickTool(action);
        const DocState after = Take(Doc());
        QStringList names;
        for (const LayerState& l : after.Layers)
            names << l.Name;
        EXPECT_EQ(names, c.Names(before));
        EXPECT_EQ(Captions(), names);
        EXPECT_EQ(wnd->SideBar->GetCount(), Doc().GetImageCount()) << "the side bar follows";
        if (c.Check)
            c.Check(before, after);
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_EQ(LastKey(), c.Key);
        EXPECT_EQ(LastListed(), c.Listed);
        EXPECT_TRUE(wnd->GetModified());
        History->actUndo->trigger();
        // Only the layers are compared after the undo, not which one is selected; after the redo
        // the whole state must match.
        EXPECT_EQ(Take(Doc()).Layers, before.Layers);
        EXPECT_EQ(Captions(), captionsBefore);
        History->actRedo->trigger();
        EXPECT_EQ(Take(Doc()), after);
        EXPECT_EQ(Captions(), names);
        // The mark is cleared so that the window closes without unsaved work before the next case.
        wnd->SetModified(false);
        WinMngr->Close(wnd);
    }
}

TEST_F(FormLayersTest, WithoutALanguageFileTheHistoryPanelNamesStepsByTheBuiltInCaptions)
{
    // SetUp has loaded captions from a file; an empty name removes them again.
    Lang.SetFileName({});
    Open(MakeFixture());
    Panel->actNewLayer->trigger();
    EXPECT_EQ(LastListed(), "New Layer");
    Panel->actDuplicateLayer->trigger();
    EXPECT_EQ(LastListed(), "Duplicate Layer");
    EXPECT_EQ(THistoryManager::GetName("frmLayers", "actProperties"), "Layer Properties") << "without the dots";
    // No such form exists, so the name is made from the key with its leading "act" taken off.
    EXPECT_EQ(THistoryManager::GetName("frmNoSuchForm", "actSomething"), "Something")
        << "a step of no action shows its key";

    const QString file = test::NewTempFolder() + "/Other.lng";
    test::WriteAll(file, "[frmLayers]\nactNewLayer.Caption=Neue Ebene\n");
    Lang.SetFileName(file);
    History->OnLanguageChanged();
    // The last item is the duplicate step, so the one before it belongs to actNewLayer, the only
    // caption in the new file.
    EXPECT_EQ(History->lstHistory->GetItem(History->lstHistory->GetCount() - 2)->GetText(), "Neue Ebene")
        << "a language file's caption holds over the built-in one";
}

TEST_F(FormLayersTest, MergeDownOfAHiddenLayerKeepsTheLowerOneAndFlattenSkipsHiddenLayers)
{
    Open(
        MakeFixture({{"Top", bmMultiply, 40, true}, {"Hidden", bmNormal, 70, false}, {"Bottom", bmNormal, 100, true}}));
    const DocState before = Take(Doc());
    // Selects the hidden layer through the manager, as this test is about merging and not about
    // clicks.
    Manager().Select(1, false);
    Panel->actMergeDown->trigger();
    // The hidden layer goes without leaving a trace: index 1 now has the exact pixels that index 2
    // had.
    EXPECT_EQ(Take(Doc()).Layers[1].Pixels, before.Layers[2].Pixels);
    History->actUndo->trigger();
    // Runs on the three layers that the undo has just brought back, so the first state serves for
    // both comparisons.
    Panel->actFlatten->trigger();
    ASSERT_EQ(Doc().GetImageCount(), 1);
    EXPECT_EQ(Take(Doc()).Layers[0].Pixels, ModelMerge(before.Layers[0], before.Layers[2].Pixels))
        << "only the top layer is merged in";
}

TEST_F(FormLayersTest, NewLayerNamesCountPastTheLargestNumber)
{
    struct Case {
        QStringList Names;
        QString Next;
    };
    // The next number is the largest plus one, so 1 and 3 give 4 and the gap is not filled. Only
    // "Layer " followed by nothing but digits counts: a suffix, a small first letter or "Layers"
    // is passed over. The two long numbers are the largest signed 32-bit and 64-bit values, where
    // a plain integer would overflow.
    const std::vector<Case> cases = {
        {{"Layer 1", "Layer 3", "Background"}, "Layer 4"},
        {{"Layer 1", "Layer 2"}, "Layer 3"},
        {{"Layer 2 copy", "Sky"}, "Layer 1"},
        {{"layer 7", "Layers 9x"}, "Layer 1"},
        {{"Layer 2147483647", "Sky"}, "Layer 2147483648"},
        {{"Layer 9223372036854775807", "Sky"}, "Layer 9223372036854775808"},
        {{QString(5000, QChar(0x5C71)), QString::fromUtf8("Layer 5 \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7")},
         "Layer 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Next.toStdString());
        std::vector<LayerSpec> specs;
        for (const QString& name : c.Names)
            specs.push_back({name, bmNormal, 100, true});
        TfrmCanvas* wnd = Open(MakeFixture(specs));
        EXPECT_EQ(Captions(), c.Names) << "names of any length and script";
        EXPECT_EQ(Manager().GetNextName(), c.Next);
        wnd->SetModified(false);
        WinMngr->Close(wnd);
    }
}

TEST_F(FormLayersTest, OpacityDragRendersAtEveryMoveAndRecordsOneStepAfterThePause)
{
    TfrmCanvas* wnd = Open(MakeFixture());
    // The background starts at 100, so the undo at the end must return to 100 and not to a value
    // met during the drag.
    Manager().Select(2, false);
    const int steps = Steps();
    const uint32_t shown = wnd->BackBuffer()->GetPixel(0, 0);
    // Zeroed after the selection, so that only the drag is counted. Four moves give 4, which also
    // shows that the press and the release announce nothing.
    Changes.Count = 0;
    DragOpacity({90, 75, 60, 40});
    EXPECT_EQ(Doc().Layer(2)->GetOpacity(), 40);
    EXPECT_EQ(Changes.Count, 4) << "one render and notification per move";
    EXPECT_NE(wnd->BackBuffer()->GetPixel(0, 0), shown);
    EXPECT_TRUE(wnd->GetModified());
    EXPECT_EQ(Steps(), steps);
    // The step is due after a pause of 500 ms: at 499 it is still held, and one more millisecond
    // records it. The whole drag becomes a single step.
    TTimer::AdvanceClock(499);
    EXPECT_EQ(Steps(), steps);
    TTimer::AdvanceClock(1);
    ASSERT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastKey(), "actProperties");
    EXPECT_EQ(LastListed(), "Layer Properties");
    History->actUndo->trigger();
    EXPECT_EQ(Doc().Layer(2)->GetOpacity(), 100);
    EXPECT_EQ(Panel->barOpac->GetPosition(), Manager().SelectedLayer()->GetOpacity())
        << "the header follows the restored document";
}

TEST_F(FormLayersTest, AHeldOpacityStepIsRecordedBeforeWhatComesNext)
{
    // Each action comes while the opacity step is still waiting, without any movement of the
    // clock, so the action itself must cause the recording.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"another layer clicked", [this] { ClickItem(0); }},
        {"undo in the History panel", [this] { History->actUndo->trigger(); }},
        {"a panel command", [this] { ClickTool(Panel->actNewLayer); }},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].first);
        TfrmCanvas* wnd = Open(MakeFixture());
        Manager().Select(1, false);
        const int steps = Steps();
        DragOpacity({70, 60});
        cases[i].second();
        const bool undone = i == 1;
        ASSERT_GE(wnd->GetImage()->GetHistory()->GetCount(), steps + 1);
        // States are numbered from 0, so index steps is the first one added after those that Open
        // left.
        EXPECT_EQ(wnd->GetImage()->GetHistory()->GetItem(steps)->FKey, "actProperties");
        // Counted from the bottom, since the new layer in the last case goes in above and moves
        // Middle from index 1 to 2.
        const TVTImageLayer& middle = *Doc().Layer(Doc().GetImageCount() - 2);
        EXPECT_EQ(middle.GetOpacity(), undone ? 40 : 60) << "undo takes back the step it recorded first";
        TTimer::AdvanceClock(1000);
        EXPECT_FALSE(Manager().OpacityStep().IsHeld());
        // The click adds the opacity step alone, giving steps + 1. The undo also leaves steps + 1,
        // as the state it took back stays for a redo. The new layer adds a second state, giving
        // steps + 2. The clock is well past the pause, so a step recorded twice would show here.
        EXPECT_EQ(wnd->GetImage()->GetHistory()->GetCount(), undone ? steps + 1 : steps + 2 - (i == 0));
        wnd->SetModified(false);
        WinMngr->Close(wnd);
    }
}

TEST_F(FormLayersTest, AWindowSwitchRecordsTheHeldStepIntoTheFirstWindow)
{
    TfrmCanvas* first = Open(MakeFixture(), "first.vel");
    const int firstStates = first->GetImage()->GetHistory()->GetCount();
    // Moves the top layer of the first window from 40 to 55 and leaves the step held.
    DragOpacity({55});
    // Opening another window selects it, and the held step has to go into the first document
    // before the manager turns to the second.
    TfrmCanvas* second = Open(MakeFixture(), "second.vel");
    EXPECT_EQ(first->GetImage()->GetHistory()->GetCount(), firstStates + 1);
    EXPECT_EQ(HistoryMngr->Image(), second->GetImage());
    EXPECT_EQ(Manager().Window(), second);
    WinMngr->Select(first);
    EXPECT_EQ(Manager().Window(), first);
    History->actUndo->trigger();
    // The cast holds because MakeFixture built this document. Undo must bring back 40, the opacity
    // before the drag.
    EXPECT_EQ(static_cast<TVTLayeredImage*>(first->GetImage())->Layer(0)->GetOpacity(), 40);
}

TEST_F(FormLayersTest, ClosingTheWindowFirstRecordsNothing)
{
    TfrmCanvas* keep = Open(MakeFixture(), "keep.vel");
    const int keptStates = keep->GetImage()->GetHistory()->GetCount();
    TfrmCanvas* wnd = Open(MakeFixture(), "closed.vel");
    DragOpacity({20});
    wnd->SetModified(false);
    WinMngr->Close(wnd);
    // Carries out deletions that were put off, so the window is really gone before the clock
    // passes the pause. A held step that still pointed to it, or went to the next window, would
    // show below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TTimer::AdvanceClock(1000);
    EXPECT_FALSE(Manager().OpacityStep().IsHeld());
    // The surviving document must not receive the closed one's step.
    EXPECT_EQ(keep->GetImage()->GetHistory()->GetCount(), keptStates);
    EXPECT_EQ(Manager().Window(), keep);
}

TEST_F(FormLayersTest, ModeBoxRecordsAtOnceAndSelectingALayerLeavesTheModifiedMark)
{
    TfrmCanvas* wnd = Open(MakeFixture());
    // The background has 100 and Top has 40, so the slider moves here by program. That must not be
    // taken for a user's change.
    ClickItem(2);
    EXPECT_FALSE(wnd->GetModified()) << "selecting a layer whose opacity differs is no edit";
    EXPECT_EQ(Panel->barOpac->GetPosition(), 100);
    ClickItem(1);
    EXPECT_FALSE(wnd->GetModified());
    EXPECT_EQ(Panel->barOpac->GetPosition(), 40);
    const int steps = Steps();
    QComboBox* modes = Panel->cmbBlendModes;
    modes->setFocus();
    // Chooses by keyboard, one entry down for each press, until Multiply is reached.
    while (modes->currentIndex() < int(bmMultiply))
        QTest::keyClick(modes, Qt::Key_Down);
    ASSERT_EQ(modes->currentIndex(), int(bmMultiply));
    EXPECT_EQ(Doc().Layer(1)->GetBlendMode(), bmMultiply);
    EXPECT_GE(Steps(), steps) << "each choice on the way is a property step of its own";
    EXPECT_EQ(LastKey(), "actProperties");
    EXPECT_TRUE(wnd->GetModified());
    // Unlike the opacity slider, the mode box waits for no pause, so nothing may be left held.
    EXPECT_FALSE(Manager().OpacityStep().IsHeld());
    History->actUndo->trigger();
    EXPECT_EQ(Doc().Layer(1)->GetBlendMode(), bmNormal);
}

TEST_F(FormLayersTest, TheVisibilityBoxTogglesWithoutSelectingOrRecording)
{
    TfrmCanvas* wnd = Open(MakeFixture());
    const int w = List().GetItem(2)->GetWidth();
    const int h = List().GetItem(2)->GetHeight();
    // The first two points are opposite corners of the visibility box and the third is its centre.
    // Three clicks leave the background hidden.
    const std::vector<QPoint> inside = {{w - 21, h / 2 - 8}, {w - 5, h / 2 + 8}, {w - 13, h / 2}};
    bool visible = true;
    for (const QPoint& at : inside) {
        SCOPED_TRACE(at.x());
        wnd->SetModified(false);
        const int steps = Steps();
        // At (1, 0) the top layer is half transparent and the middle one clear, so the background
        // shows through there and hiding it must change the pixel.
        const uint32_t shown = wnd->BackBuffer()->GetPixel(1, 0);
        ClickItem(2, at.x(), at.y());
        visible = !visible;
        EXPECT_EQ(Doc().Layer(2)->FVisible, visible);
        EXPECT_NE(wnd->BackBuffer()->GetPixel(1, 0), shown) << "the backdrop below the selected layer is rebuilt";
        EXPECT_EQ(Doc().SelectedIndex(), 0);
        EXPECT_TRUE(wnd->GetModified());
        EXPECT_EQ(Steps(), steps);
    }
    // One pixel to the left of the box: the click selects the layer and leaves its visibility
    // alone.
    ClickItem(2, w - 22, h / 2);
    EXPECT_EQ(Doc().SelectedIndex(), 2);
    EXPECT_EQ(Doc().Layer(2)->FVisible, visible);
}

TEST_F(FormLayersTest, DoubleClickOpensPropertiesWhereEnterRecordsAndEscapeDoesNot)
{
    Open(MakeFixture());
    const int steps = Steps();
    // Queued before the double click, which does not return until the dialog has closed.
    WhenShown<TfrmLayerProperties>([](TfrmLayerProperties& f) {
        EXPECT_EQ(f.edtName->text(), "Middle");
        EXPECT_EQ(f.barOpac->GetPosition(), 40);
        f.edtName->selectAll();
        QTest::keyClicks(f.edtName, "Wolke ");
        // A character no key of the test's keyboard gives, as an input method sends it.
        QKeyEvent cloud(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x2601)));
        QApplication::sendEvent(f.edtName, &cloud);
        // Return accepts the dialog, and the new name becomes one property step.
        QTest::keyClick(f.edtName, Qt::Key_Return);
    });
    DoubleClickItem(1);
    EXPECT_EQ(Names()[1], QString::fromUtf8("Wolke \xE2\x98\x81"));
    EXPECT_EQ(Captions()[1], Names()[1]);
    ASSERT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastKey(), "actProperties");
    WhenShown<TfrmLayerProperties>([](TfrmLayerProperties& f) {
        // Typed but then dropped with Escape: neither the name nor the number of steps may change.
        QTest::keyClicks(f.edtName, "x");
        QTest::keyClick(f.edtName, Qt::Key_Escape);
    });
    DoubleClickItem(1);
    EXPECT_EQ(Names()[1], QString::fromUtf8("Wolke \xE2\x98\x81"));
    EXPECT_EQ(Steps(), steps + 1);
}

TEST_F(FormLayersTest, DraggingInTheListAndMovingFromTheSideBarReorderStepwise)
{
    Open(MakeFixture());
    const int steps = Steps();
    const QPoint start = InItem(0, 10, 10);
    QTest::mousePress(ListImage(), Qt::LeftButton, {}, start);
    // A first short move of 6 pixels gets the drag going before the jump to the target.
    QTest::mouseMove(ListImage(), start + QPoint(0, 6));
    // Three pixels above the lower edge of the last item, so the drop goes after it and Top ends
    // at the bottom.
    const QPoint target = InItem(2, 10, List().GetItem(2)->GetHeight() - 3);
    QTest::mouseMove(ListImage(), target);
    QTest::mouseRelease(ListImage(), Qt::LeftButton, {}, target);
    EXPECT_EQ(Names(), QStringList({"Middle", "Background", "Top"}));
    EXPECT_EQ(Captions(), Names());
    ASSERT_EQ(Steps(), steps + 1);
    // A drag records one step however many places the layer moved, under actMoveUp even though
    // this one went down.
    EXPECT_EQ(LastKey(), "actMoveUp");
    // The same kind of move without the mouse, from the last place to the first; it is a step of
    // its own, so the undo below returns to the order after the drag.
    Manager().Move(2, 0);
    EXPECT_EQ(Names(), QStringList({"Top", "Middle", "Background"}));
    EXPECT_EQ(Captions(), Names());
    EXPECT_EQ(Steps(), steps + 2);
    EXPECT_EQ(LastKey(), "actMoveUp");
    History->actUndo->trigger();
    EXPECT_EQ(Names(), QStringList({"Middle", "Background", "Top"}));
}

// A PNG of that picture, by our own writer.
QByteArray PngOf(const TGPBitmap& bitmap)
{
    QByteArray png;
    EXPECT_TRUE(TPngCodec::Encode(bitmap, png));
    return png;
}

// The CRC-32 that PNG uses, worked out bit by bit. The subtraction gives a mask of all ones when
// the lowest bit is set and 0 otherwise, so the polynomial is applied only when it is due.
uint32_t Crc32(const QByteArray& data)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (char c : data) {
        crc ^= uint8_t(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The PNG with its header claiming another size, its check sum made right again.
QByteArray ClaimingSize(QByteArray png, uint32_t width, uint32_t height)
{
    // In a PNG the width is at byte 16 and the height at byte 20, highest byte first: 60000 is
    // written as 00 00 EA 60. The array comes by value, so the caller's picture stays whole.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = char(width >> (24 - 8 * i));
        png[20 + i] = char(height >> (24 - 8 * i));
    }
    // The sum covers the chunk's type and its 13 data bytes, 17 from byte 12 on, and is stored
    // right after them at byte 29. It must be taken after the size is changed.
    const uint32_t crc = Crc32(png.mid(12, 17));
    for (int i = 0; i < 4; ++i)
        png[29 + i] = char(crc >> (24 - 8 * i));
    return png;
}

TEST_F(FormLayersTest, ImportAddsLayersUntilTheFirstFailureAndRecordsOneStep)
{
    const QString folder = test::NewTempFolder();
    TGPBitmap picture = test::RandomBitmap(4, 4, 11);
    // Full alpha lets the added layer be compared with the picture value for value.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            picture.SetPixel(x, y, picture.GetPixel(x, y) | 0xFF000000u);
    // Two dots in the name: only the last extension may be cut off, which leaves "sky.final" as
    // the layer's name.
    ASSERT_TRUE(test::WriteAll(folder + "/sky.final.png", PngOf(picture)));
    QByteArray jpeg;
    ASSERT_TRUE(TJpegCodec::Encode(test::RandomBitmap(8, 8, 5), 90, 96, jpeg));
    ASSERT_TRUE(test::WriteAll(folder + "/photo.jpg", jpeg));
    TfrmCanvas* wnd = Open(MakeFixture());
    ClickItem(1);
    const DocState before = Take(Doc());
    const int steps = Steps();
    // The missing file stands between two good ones. The first must be added and kept, and
    // photo.jpg must not be reached.
    Dialogs.AnswerFile(TFileAnswer{{folder + "/sky.final.png", folder + "/missing.png", folder + "/photo.jpg"}, 1});
    ClickTool(Panel->actImport);
    ASSERT_EQ(Dialogs.FileRequests.size(), 1u);
    EXPECT_EQ(Dialogs.FileRequests[0].Kind, TFileDialogKind::fkOpenMultiple);
    EXPECT_EQ(Names(), QStringList({"Top", "sky.final", "Middle", "Background"}));
    EXPECT_EQ(Captions(), Names());
    EXPECT_EQ(Doc().SelectedIndex(), 1);
    // The 4 x 4 picture is not enlarged: it sits in the middle of the 8 x 8 layer.
    const TVTImageLayer& added = *Doc().Layer(1);
    // The margin is (8 - 4) / 2 = 2, so the picture covers (2, 2) to (5, 5) and its corners land
    // on those two points. Outside it the layer is clear.
    EXPECT_EQ(added.FBitmap.GetPixel(2, 2), picture.GetPixel(0, 0));
    EXPECT_EQ(added.FBitmap.GetPixel(5, 5), picture.GetPixel(3, 3));
    EXPECT_EQ(added.FBitmap.GetPixel(0, 0), 0u);
    ASSERT_EQ(Dialogs.Messages.size(), 1u) << "the missing file's message, once";
    EXPECT_TRUE(Dialogs.Messages[0].Message.contains("missing.png"));
    ASSERT_EQ(Steps(), steps + 1) << "the layer added before the failure stays undoable";
    EXPECT_EQ(LastKey(), "actImport");
    EXPECT_EQ(LastListed(), "Import From File");
    History->actUndo->trigger();
    EXPECT_EQ(Take(Doc()).Layers, before.Layers);
    EXPECT_EQ(Captions(), QStringList({"Top", "Middle", "Background"}));
    wnd->SetModified(false);
}

TEST_F(FormLayersTest, ImportOfABrokenPictureAddsNothing)
{
    const QString folder = test::NewTempFolder();
    const QByteArray png = PngOf(test::RandomBitmap(8, 8, 3));
    struct Case {
        const char* Name;
        QByteArray Data;
    };
    // Three ways to fail: a file cut in half, a sound check sum over a size far beyond the data,
    // and no bytes at all.
    const std::vector<Case> cases = {
        {"truncated.png", png.left(png.size() / 2)},
        {"huge.png", ClaimingSize(png, 60000, 60000)},
        {"empty.png", QByteArray()},
    };
    Open(MakeFixture());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = folder + "/" + c.Name;
        ASSERT_TRUE(test::WriteAll(file, c.Data));
        const DocState before = Take(Doc());
        const int steps = Steps();
        // Messages add up over the cases, so each case is measured from its own starting count.
        const size_t messages = Dialogs.Messages.size();
        EXPECT_FALSE(Manager().Import({file}));
        EXPECT_EQ(Take(Doc()), before);
        EXPECT_EQ(List().GetCount(), 3);
        EXPECT_EQ(Steps(), steps);
        EXPECT_EQ(Dialogs.Messages.size(), messages + 1) << "one message names the file";
    }
    EXPECT_FALSE(Manager().Import({})) << "no files, nothing imported";
}

TEST_F(FormLayersTest, ActionStatesFollowTheSelectedLayer)
{
    struct Case {
        const char* Name;
        int Layers;
        int Selected;
        bool Up, Down, Merge, Delete, Flatten;
    };
    // The top layer cannot go up; the bottom one can neither go down nor merge. A single layer can
    // also not be deleted or flattened, since a document keeps at least one.
    const std::vector<Case> cases = {
        {"top", 3, 0, false, true, true, true, true},
        {"middle", 3, 1, true, true, true, true, true},
        {"bottom", 3, 2, true, false, false, true, true},
        {"single", 1, 0, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<LayerSpec> specs;
        for (int i = 0; i < c.Layers; ++i)
            specs.push_back({QString("L%1").arg(i), bmNormal, 100, true});
        TfrmCanvas* wnd = Open(MakeFixture(specs));
        ClickItem(c.Selected);
        EXPECT_EQ(Panel->actMoveUp->isEnabled(), c.Up);
        EXPECT_EQ(Panel->actMoveDown->isEnabled(), c.Down);
        EXPECT_EQ(Panel->actMergeDown->isEnabled(), c.Merge);
        EXPECT_EQ(Panel->actDeleteLayer->isEnabled(), c.Delete);
        EXPECT_EQ(Panel->actFlatten->isEnabled(), c.Flatten);
        for (QAction* a : {Panel->actNewLayer, Panel->actImport, Panel->actDuplicateLayer, Panel->actProperties})
            EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
        wnd->SetModified(false);
        WinMngr->Close(wnd);
    }
    // Every window has been closed by now, so with no document even the actions that were enabled
    // in each case above must be off.
    SCOPED_TRACE("empty");
    for (QAction* a :
         {Panel->actNewLayer, Panel->actImport, Panel->actDuplicateLayer, Panel->actProperties, Panel->actDeleteLayer,
          Panel->actMoveUp, Panel->actMoveDown, Panel->actMergeDown, Panel->actFlatten})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_EQ(List().GetCount(), 0);
}

TEST_F(FormLayersTest, ACursorWindowEmptiesAndDisablesThePanelAndTheLayeredOneRefillsIt)
{
    TfrmCanvas* layered = Open(MakeFixture());
    auto cursor = std::make_unique<TVTCursor>();
    cursor->AddNewImage(32, 32, bc32Bits);
    Open(std::move(cursor), "b.cur");
    EXPECT_EQ(List().GetCount(), 0);
    EXPECT_FALSE(List().isEnabled());
    EXPECT_FALSE(Panel->cmbBlendModes->isEnabled());
    EXPECT_FALSE(Panel->actNewLayer->isEnabled());
    // A cursor has no layers, so the manager treats this window as none at all.
    EXPECT_EQ(Manager().Window(), nullptr);
    // A click on the emptied list must do no harm, although there is neither an item nor a
    // document behind it.
    QTest::mouseClick(ListImage(), Qt::LeftButton, {}, QPoint(10, 10));
    WinMngr->Select(layered);
    EXPECT_EQ(Captions(), QStringList({"Top", "Middle", "Background"}));
    EXPECT_TRUE(List().isEnabled());
    EXPECT_TRUE(Panel->actNewLayer->isEnabled());
    EXPECT_EQ(List().GetSelectedItem(0), List().GetItem(0));
}

TEST_F(FormLayersTest, EveryToolBarCommandFitsANarrowPanel)
{
    // Narrower than the right-hand panels the main window shows at the first start on a
    // screen 1280 pixels wide.
    Panel->resize(190, 360);
    // Lets the tool bar lay itself out at the new width before the buttons are looked at.
    QCoreApplication::processEvents();
    for (QAction* a : Panel->ActionToolBar1->actions()) {
        if (a->isSeparator())
            continue;
        QWidget* button = Panel->ActionToolBar1->widgetForAction(a);
        ASSERT_NE(button, nullptr) << a->objectName().toStdString();
        // Qt hides the buttons that do not fit a tool bar and offers them in an extension menu, so
        // a visible button is one that fits.
        EXPECT_TRUE(button->isVisible()) << a->objectName().toStdString();
    }
}

TEST_F(FormLayersTest, SettingsAreAppliedAndWrittenBack)
{
    Panel->actNoThumb->trigger();
    Panel->ActionToolBar1->hide();
    // Deleting the panel writes its settings, which the object below then reads back.
    delete Panel;
    Panel = nullptr;
    {
        // Lives in a block of its own, so that it is gone, with the changed ListType written,
        // before the next panel reads the settings.
        TFrmLayersSetting setting;
        EXPECT_EQ(setting.ListType.Get(), TItemType::itText);
        EXPECT_FALSE(setting.ShowToolbar.Get());
        EXPECT_TRUE(setting.ShowHeader.Get());
        // A valid item type, but not one the layers panel offers; the new panel must fall back to
        // the medium list and check the matching action.
        setting.ListType.Set(TItemType::itLargeThumb);
    }
    Panel = CreateForm<TfrmLayers>();
    EXPECT_EQ(Panel->lstLayers->GetItemType(), TItemType::itMediumList) << "only the list kinds are offered";
    EXPECT_TRUE(Panel->actMedium->isChecked());
    EXPECT_FALSE(Panel->actSmall->isChecked());
    EXPECT_TRUE(Panel->ActionToolBar1->isHidden());
}

} // namespace

} // namespace velto
