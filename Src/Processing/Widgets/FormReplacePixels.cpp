/*
 * Edits a list of colour replacements, each with an old colour, a new colour and a tolerance, and
 * applies the whole list to the image. The controls show the selected entry through ShowSelected,
 * and edits return to it through ControlsToEntry; FShowing keeps the first from setting off the
 * second. The list keeps at least one entry, so there is something to edit. A trip to the canvas
 * picker goes through the file Last.rep: StartPicker saves the list and closes the dialog, then
 * SeedPickedColor loads it in a new dialog and puts the picked colour into the entry that was
 * selected.
 */
#include "Processing/Widgets/FormReplacePixels.h"

#include "Formats/IOManager.h"
#include "Model/GDIColors.h"
#include "Platform/GPBrush.h"
#include "Platform/GPGraphics.h"
#include "Platform/GPPen.h"
#include "Processing/Adjustment.h"
#include "Processing/ReplaceFile.h"
#include "Processing/Widgets/AlphaDialogParts.h"
#include "Processing/Widgets/ImageCommand.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Services/Core/Utilities.h"
#include "Workspace/AppContext.h"
#include "Workspace/ColorManager.h"
#include "Workspace/GDIColor.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/ToolSeam.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

using namespace AlphaDialogParts;

namespace {

// Pictures of the tool-bar list.
constexpr int ImageNew = 0;
constexpr int ImageOpen = 3;
constexpr int ImageSave = 4;
constexpr int ImageAdd = 11;
constexpr int ImageDelete = 12;

// Packs the bytes as 0xAARRGGBB with full alpha: 1, 2 and 3 give 0xFF010203. The entry data has no
// alpha, so its colours are opaque by definition.
uint32_t Opaque(uint8_t R, uint8_t G, uint8_t B)
{
    return 0xFF000000u | uint32_t(R) << 16 | uint32_t(G) << 8 | B;
}

// Default is the text for a key the language lacks. The placeholder takes the bare file name,
// without its folder.
void ShowFileError(const char* Key, const char* Default, const QString& FileName)
{
    ShowMessageDlg(ReplacePlaceholder(Lang.ReadMessage(QString::fromLatin1(Key), QString::fromLatin1(Default)),
                                      QStringLiteral("%s"), QFileInfo(FileName).fileName()),
                   TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
}

std::vector<TFileFilter> RepFilter()
{
    return {{Lang.ReadMessage(QStringLiteral("msgRep"), QStringLiteral("Color Replace")) + QStringLiteral(" (*.rep)"),
             {QStringLiteral("*.rep")}}};
}

} // namespace

// The tolerance is set a second time through the setter because that is what builds the caption.
TGDIListItemReplaceColor::TGDIListItemReplaceColor(const TReplaceData& Data) : FData(Data)
{
    SetTolerance(Data.Tolerance);
}

uint32_t TGDIListItemReplaceColor::GetOldColor() const
{
    return Opaque(FData.OldR, FData.OldG, FData.OldB);
}

uint32_t TGDIListItemReplaceColor::GetNewColor() const
{
    return Opaque(FData.NewR, FData.NewG, FData.NewB);
}

// The casts keep the low eight bits, so the alpha falls away: 0xFFADD8E6 shifted right by 16 is
// 0xFFAD, stored as 0xAD.
void TGDIListItemReplaceColor::SetOldColor(uint32_t Value)
{
    FData.OldR = uint8_t(Value >> 16);
    FData.OldG = uint8_t(Value >> 8);
    FData.OldB = uint8_t(Value);
    Redraw();
}

void TGDIListItemReplaceColor::SetNewColor(uint32_t Value)
{
    FData.NewR = uint8_t(Value >> 16);
    FData.NewG = uint8_t(Value >> 8);
    FData.NewB = uint8_t(Value);
    Redraw();
}

// The caption carries the tolerance because the thumbnail shows just the two colours. Redraw is
// not called here; ControlsToEntry sets the tolerance before the colours, whose setters do call
// it.
void TGDIListItemReplaceColor::SetTolerance(uint8_t Value)
{
    FData.Tolerance = Value;
    SetCaption(Lang.ReadMessage(QStringLiteral("msgTolerance"), QStringLiteral("Tolerance")) + QStringLiteral(": ") +
               QString::number(Value));
}

// The thumbnail is painted before the list is drawn, so the list shows the new colours. An entry
// that is not in a list yet updates its own bitmap and stops.
void TGDIListItemReplaceColor::Redraw()
{
    BitmapRedraw();
    if (FParent) {
        const int index = FParent->IndexOf(this);
        if (index >= 0)
            FParent->DrawItems();
    }
}

// Does nothing while the entry has no bitmap. The old colour fills the whole area, then the new
// one covers the right side except for a notch, which leaves the old colour as an arrow pointing
// right. At 90 by 60 the new area starts at x 30 and the arrow's tip lies at (60, 30). The top
// points sit at -1, just outside the bitmap, so smoothing leaves no pale top edge.
void TGDIListItemReplaceColor::BitmapRedraw()
{
    if (FBitmap.IsNull())
        return;
    const int w = FBitmap.GetWidth(), h = FBitmap.GetHeight();
    FBitmap.Fill(GetOldColor());
    TGPGraphics canvas(FBitmap);
    canvas.SetSmoothingMode(TSmoothingMode::SmoothingModeAntiAlias);
    canvas.FillPolygon(TGPSolidBrush(GetNewColor()), {{float(w / 3), -1},
                                                      {float(w), -1},
                                                      {float(w), float(h)},
                                                      {float(w / 3), float(h)},
                                                      {float(2 * (w / 3)), float(h / 2)}});
}

// Marks the selected entry with a frame one pixel inside its border: at a width of 100 it runs
// from X + 1 to X + 98.
void TGDIListItemReplaceColor::DrawAdditional(TGPGraphics& Canvas, float X, float Y)
{
    if (!GetSelected())
        return;
    Canvas.DrawRectangle(TGPPen(TGDIColors::BtnHighlight(), 1), {X + 1, Y + 1, float(FWidth - 3), float(FHeight - 3)});
}

TfrmReplacePixels::TfrmReplacePixels(QWidget* parent) : TfrmPreviewBase(QStringLiteral("frmReplacePixels"), parent)
{
    setWindowTitle(QStringLiteral("Replace Pixels"));
    QWidget* area = ContentArea();
    lblOldColor = NewLabel(Components(), QStringLiteral("lblOldColor"), QStringLiteral("Old Color"), area);
    colCol = new TGDIColor(area);
    colCol->setObjectName(QStringLiteral("colCol"));
    lblToler = NewLabel(Components(), QStringLiteral("lblToler"), QStringLiteral("Tolerance"), area);
    barToler = NewBar(QStringLiteral("barToler"), 0, 255, area);
    lblToler->setBuddy(barToler->Edit());
    lblNewColor = NewLabel(Components(), QStringLiteral("lblNewColor"), QStringLiteral("New Color"), area);
    colNewCol = new TGDIColor(area);
    colNewCol->setObjectName(QStringLiteral("colNewCol"));
    // Goes through the addresses of the two members, so that the loop can assign the new buttons
    // to them.
    for (QToolButton** button : {&btnPick, &btnPickRes}) {
        *button = new QToolButton(area);
        (*button)->setToolTip(QStringLiteral("Color Picker"));
        (*button)->setIcon(ThemeIcon(TThemeList::tlFormImages, 0));
        (*button)->setFixedSize(24, 22);
    }
    btnPick->setObjectName(QStringLiteral("btnPick"));
    btnPickRes->setObjectName(QStringLiteral("btnPickRes"));
    Components().Add(btnPick);
    Components().Add(btnPickRes);
    for (TGDIColor* swatch : {colCol, colNewCol})
        swatch->setFixedSize(40, 22);

    lstColors = new TGDIList(area);
    lstColors->setObjectName(QStringLiteral("lstColors"));
    lstColors->SetItemType(TItemType::itLargeThumb);
    lstColors->SetAlwaysSelected(true);
    lstColors->SetShowTextAsHint(true);
    lstColors->SetSelectOnMouseDown(true);
    lstColors->setMinimumSize(200, 120);
    ActionToolBar1 = new QToolBar(area);
    ActionToolBar1->setObjectName(QStringLiteral("ActionToolBar1"));
    ActionToolBar1->setIconSize(QSize(16, 16));
    // The tool bar has to exist by now, since AddAction puts the action on it; the order of these
    // calls is the order of the buttons.
    actNew = AddAction("actNew", QStringLiteral("New"), ImageNew);
    actLoad = AddAction("actLoad", QStringLiteral("Open"), ImageOpen);
    actSave = AddAction("actSave", QStringLiteral("Save"), ImageSave);
    actAdd = AddAction("actAdd", QStringLiteral("Add"), ImageAdd);
    actDelete = AddAction("actDelete", QStringLiteral("Delete"), ImageDelete);

    auto* grid = new QGridLayout;
    grid->addWidget(lblOldColor, 0, 0);
    auto* oldRow = new QHBoxLayout;
    oldRow->addWidget(colCol);
    oldRow->addWidget(btnPick);
    oldRow->addStretch();
    grid->addLayout(oldRow, 0, 1);
    grid->addWidget(lblToler, 1, 0);
    grid->addWidget(barToler, 1, 1);
    grid->addWidget(lblNewColor, 2, 0);
    auto* newRow = new QHBoxLayout;
    newRow->addWidget(colNewCol);
    newRow->addWidget(btnPickRes);
    newRow->addStretch();
    grid->addLayout(newRow, 2, 1);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(grid);
    layout->addWidget(ActionToolBar1);
    layout->addWidget(lstColors, 1);

    lstColors->OnItemClicked = [this](QObject*, int Index, Qt::MouseButton) { ItemClicked(Index); };
    // Only the tolerance bar writes to the entry directly; the swatches do so through SwatchClick
    // and the colour setters.
    barToler->OnChange = [this](QObject*) { ControlsToEntry(); };
    colCol->OnClick = [this](QObject*) { SwatchClick(true); };
    colNewCol->OnClick = [this](QObject*) { SwatchClick(false); };
    connect(btnPick, &QToolButton::clicked, this, [this] { StartPicker(pfReplacePixel1); });
    connect(btnPickRes, &QToolButton::clicked, this, [this] { StartPicker(pfReplacePixel2); });
    connect(actNew, &QAction::triggered, this, [this] { actNewExecute(); });
    connect(actLoad, &QAction::triggered, this, [this] { actLoadExecute(); });
    connect(actSave, &QAction::triggered, this, [this] { actSaveExecute(); });
    connect(actAdd, &QAction::triggered, this, [this] {
        AddDefaultEntry();
        UpdateButtons();
        RefreshPreview();
    });
    // The count is checked here as well as in UpdateButtons, so triggering the action by another
    // way cannot empty the list either. After the removal the controls are loaded from the entry
    // now selected, if there is one.
    connect(actDelete, &QAction::triggered, this, [this] {
        if (lstColors->GetCount() <= 1)
            return;
        lstColors->Remove(SelectedEntry());
        ShowSelected();
        UpdateButtons();
        RefreshPreview();
    });
    resize(360, 400);
    // Runs last because it needs the list, the actions and the controls. The dialog thus opens
    // with one entry made of the current drawing colours.
    actNewExecute();
}

// Last.rep holds the entries but not which one was selected, so the position is kept in the
// settings for LoadLastColors.
TfrmReplacePixels::~TfrmReplacePixels()
{
    FSetting.SelectedIndex = lstColors->IndexOf(SelectedEntry());
}

QAction* TfrmReplacePixels::AddAction(const char* Name, const QString& Caption, int Picture)
{
    auto* action = new QAction(Caption, this);
    action->setObjectName(QString::fromLatin1(Name));
    action->setIcon(ThemeIcon(TThemeList::tlToolbar, Picture));
    Components().Add(action);
    ActionToolBar1->addAction(action);
    return action;
}

// StartPicker writes this file and LoadLastColors reads it; both have to use the same path for the
// list to survive the picker trip.
QString TfrmReplacePixels::LastFileName()
{
    return TPathUtilities::GetConfigFilePath() + QStringLiteral("/Last.rep");
}

// The cast holds because this dialog adds no other kind of item to the list. Callers have to
// handle null, which means no selection.
TGDIListItemReplaceColor* TfrmReplacePixels::SelectedEntry() const
{
    return lstColors->GetSelectedCount() > 0 ? static_cast<TGDIListItemReplaceColor*>(lstColors->GetSelectedItem(0))
                                             : nullptr;
}

// Copies the entries in list order, both for saving and for Apply.
TArrayOfReplaceData TfrmReplacePixels::Entries() const
{
    TArrayOfReplaceData list;
    for (int i = 0; i < lstColors->GetCount(); ++i)
        list.push_back(static_cast<TGDIListItemReplaceColor*>(lstColors->GetItem(i))->GetData());
    return list;
}

// The new entry turns the foreground colour into the background colour, or black into white
// without a colour manager. The tolerance keeps the default of TReplaceData.
void TfrmReplacePixels::AddDefaultEntry()
{
    const uint32_t fg = ColorMngr ? ColorMngr->FGColor() : 0xFF000000u;
    const uint32_t bg = ColorMngr ? ColorMngr->BGColor() : 0xFFFFFFFFu;
    TReplaceData data;
    data.OldR = uint8_t(fg >> 16);
    data.OldG = uint8_t(fg >> 8);
    data.OldB = uint8_t(fg);
    data.NewR = uint8_t(bg >> 16);
    data.NewG = uint8_t(bg >> 8);
    data.NewB = uint8_t(bg);
    auto entry = std::make_unique<TGDIListItemReplaceColor>(data);
    // The plain pointer is taken before the move, which leaves entry empty; it then serves to find
    // the position the list gave the item.
    TGDIListItemReplaceColor* added = entry.get();
    lstColors->Add(std::move(entry));
    SelectEntry(lstColors->IndexOf(added));
}

// Index has to be valid, as it is not checked here. The old selection is cleared first because
// SelectedEntry takes the first selected item, which could otherwise be the former one.
void TfrmReplacePixels::SelectEntry(int Index)
{
    lstColors->UnSelectAll();
    lstColors->Select(lstColors->GetItem(Index));
    lstColors->ScrollToFirstSelected();
    lstColors->DrawItems();
    ShowSelected();
}

// Emptying and refilling belong together: between these two calls there is no entry to select or
// edit.
void TfrmReplacePixels::actNewExecute()
{
    lstColors->Clear();
    AddDefaultEntry();
    UpdateButtons();
    RefreshPreview();
}

void TfrmReplacePixels::UpdateButtons()
{
    actDelete->setEnabled(lstColors->GetCount() > 1);
}

void TfrmReplacePixels::ShowSelected()
{
    const TGDIListItemReplaceColor* entry = SelectedEntry();
    if (!entry)
        return;
    // Setting the tolerance bar can raise OnChange. Without the flag, showing an entry would write
    // it straight back and refresh the preview for nothing.
    FShowing = true;
    colCol->SetColorARGB(entry->GetOldColor());
    colNewCol->SetColorARGB(entry->GetNewColor());
    barToler->SetPosition(entry->GetData().Tolerance);
    FShowing = false;
}

// Writes the three values together, whichever control changed. The bar runs from 0 to 255, so the
// cast to a byte loses nothing.
void TfrmReplacePixels::ControlsToEntry()
{
    if (FShowing)
        return;
    TGDIListItemReplaceColor* entry = SelectedEntry();
    if (!entry)
        return;
    entry->SetTolerance(uint8_t(barToler->GetPosition()));
    entry->SetOldColor(colCol->ColorARGB());
    entry->SetNewColor(colNewCol->ColorARGB());
    RefreshPreview();
}

// A click beside the entries is ignored. Index is just checked: the entry shown is the selected
// one, so the list has to change its selection before it raises this event.
void TfrmReplacePixels::ItemClicked(int Index)
{
    if (Index < 0 || Index >= lstColors->GetCount())
        return;
    ShowSelected();
}

// Setting the swatch alone would leave the list unchanged; ControlsToEntry carries the colour into
// the selected entry and refreshes the preview.
void TfrmReplacePixels::SetOldColor(uint32_t Value)
{
    colCol->SetColorARGB(Value | 0xFF000000u);
    ControlsToEntry();
}

void TfrmReplacePixels::SetNewColor(uint32_t Value)
{
    colNewCol->SetColorARGB(Value | 0xFF000000u);
    ControlsToEntry();
}

uint32_t TfrmReplacePixels::GetOldColor() const
{
    return colCol->ColorARGB() | 0xFF000000u;
}

uint32_t TfrmReplacePixels::GetNewColor() const
{
    return colNewCol->ColorARGB() | 0xFF000000u;
}

// Reads into a local list first, so a failed load leaves the current entries as they were. A file
// that cannot be opened is passed over silently, which suits LoadLastColors when there is no
// Last.rep yet; invalid content gets a message. Buttons and preview are left to the callers.
void TfrmReplacePixels::Load(const QString& FileName)
{
    TArrayOfReplaceData list;
    switch (TReplaceFile::Load(FileName, list)) {
    case TReplaceFile::TReadResult::rrCannotOpen:
        return;
    case TReplaceFile::TReadResult::rrInvalid:
        ShowMessageDlg(Lang.ReadMessage(QStringLiteral("msgInvalidRep"), QStringLiteral("Invalid replace file!")),
                       TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
        return;
    case TReplaceFile::TReadResult::rrOK:
        break;
    }
    lstColors->Clear();
    // A valid file without entries still has to leave one to edit.
    if (list.empty()) {
        AddDefaultEntry();
        return;
    }
    // The items are added as a batch and sized once afterwards, instead of after each one.
    for (const TReplaceData& data : list)
        lstColors->AddBatch(std::make_unique<TGDIListItemReplaceColor>(data));
    lstColors->ResizeAllItems();
    SelectEntry(0);
}

bool TfrmReplacePixels::Save(const QString& FileName) const
{
    return TReplaceFile::Save(FileName, Entries());
}

// Load has already selected entry 0, and that stays if the stored position no longer fits:
// position 5 in a list of three is ignored. If loading failed, the list is still the one the
// constructor made.
void TfrmReplacePixels::LoadLastColors()
{
    Load(LastFileName());
    const int index = FSetting.SelectedIndex;
    if (index >= 0 && index < lstColors->GetCount())
        SelectEntry(index);
    UpdateButtons();
}

// The list is loaded before the colour is set, because loading replaces the entries and would
// discard the picked colour. It then lands in the entry selected when the picker was started.
void TfrmReplacePixels::SeedPickedColor(TPickerForm Picker, uint32_t Color)
{
    if (Picker != pfReplacePixel1 && Picker != pfReplacePixel2)
        return;
    LoadLastColors();
    if (Picker == pfReplacePixel1)
        SetOldColor(Color);
    else
        SetNewColor(Color);
}

// A cancelled dialog or a refused file leaves everything as it was. The buttons are updated after
// Load because the number of entries decides whether "Delete" is enabled.
void TfrmReplacePixels::actLoadExecute()
{
    if (!DialogService())
        return;
    TFileRequest request;
    request.Kind = TFileDialogKind::fkOpen;
    request.DefaultSuffix = QStringLiteral("rep");
    request.Filters = RepFilter();
    const std::optional<TFileAnswer> answer = DialogService()->AskFile(request);
    if (!answer || answer->FileNames.isEmpty())
        return;
    QString fileName = answer->FileNames.front();
    if (!TIOManager::IsFileOK(fileName))
        return;
    Load(fileName);
    UpdateButtons();
    RefreshPreview();
}

void TfrmReplacePixels::actSaveExecute()
{
    if (!DialogService())
        return;
    TFileRequest request;
    request.Kind = TFileDialogKind::fkSave;
    request.DefaultSuffix = QStringLiteral("rep");
    request.FileName = Lang.ReadMessage(QStringLiteral("msgUntitled"), QStringLiteral("Untitled"));
    request.Filters = RepFilter();
    const std::optional<TFileAnswer> answer = DialogService()->AskFile(request);
    if (!answer || answer->FileNames.isEmpty())
        return;
    const QString fileName = answer->FileNames.front();
    // An existing file is overwritten after a clear "Yes"; another answer ends the command without
    // saving.
    if (QFileInfo::exists(fileName)) {
        const QString question = ReplacePlaceholder(
            Lang.ReadMessage(QStringLiteral("msgSaveFile"), QStringLiteral("The file %s already exists. Overwrite?")),
            QStringLiteral("%s"), QFileInfo(fileName).fileName());
        if (ShowMessageDlg(question, TMsgDlgType::mtWarning, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != mrYes)
            return;
    }
    if (!Save(fileName))
        ShowFileError("msgErrorSave", "Cannot save file %s!", fileName);
}

// The colour passes by reference and comes back changed on acceptance. Using the setters brings
// the entry and the preview along.
void TfrmReplacePixels::SwatchClick(bool Old)
{
    uint32_t color = Old ? GetOldColor() : GetNewColor();
    if (!AskOpaqueColor(color))
        return;
    if (Old)
        SetOldColor(color);
    else
        SetNewColor(color);
}

void TfrmReplacePixels::StartPicker(TPickerForm Picker)
{
    // The trip would come back with an older list: without Last.rep the dialog stays.
    QDir().mkpath(TPathUtilities::GetConfigFilePath());
    // Has to happen before reject: the next dialog gets its entries from this file, not from this
    // object.
    if (!Save(LastFileName())) {
        ShowFileError("msgErrorSave", "Cannot save file %s!", LastFileName());
        return;
    }
    // Closes the dialog before the canvas picker is started. The selected position is not in the
    // file; the destructor stores it.
    reject();
    if (AppContext && AppContext->ToolMngr)
        AppContext->ToolMngr->SelectColorPickerForForms(Picker);
}

// The list is copied out once, so the targets get the same replacements. It is handed over whole
// in a single call per frame, not entry by entry, and the image is redrawn once after the loop.
void TfrmReplacePixels::Apply(bool Preview)
{
    const TArrayOfReplaceData list = Entries();
    ForEachTarget(Preview, [&](TVTImage& frame, const TGPBitmap* mask) {
        TAdjustment::ExactReplaceColor(frame.FBitmap, mask, list);
    });
    RedrawImage(TImageCommand::AdjustAll());
}

} // namespace velto
