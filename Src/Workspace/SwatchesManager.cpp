/*
 * Keeps the swatch library in a list whose items carry the colours, and moves it to and from
 * palette files. Files pass through ReadSwatchFile, which yields a whole palette or nothing, and
 * only then does LoadSwatch touch the list, in a batch with one redraw at the end. The manager
 * borrows the list: the constructor hooks its click handler and fills it, the destructor unhooks
 * it and saves. Swatches casts items without a check, so the list must hold nothing but
 * TGDIListItemColor.
 */
#include "Workspace/SwatchesManager.h"

#include "Model/GDIColors.h"
#include "Platform/GPPen.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Services/Core/Utilities.h"
#include "Workspace/AppContext.h"
#include "Workspace/ColorManager.h"
#include "Workspace/FormSwatchEdit.h"
#include "Workspace/PanelSeams.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

namespace velto {

TSwatchesMngr* SwatchesMngr = nullptr;

namespace {

bool HasPaletteReader(const QString& FileName)
{
    // Goes by the text after the last dot, in any case: "My.Set.ACO" counts as aco. The content is
    // not looked at here.
    const QString ext = QFileInfo(FileName).suffix().toLower();
    return ext == QLatin1String("aco") || ext == QLatin1String("act") || ext == QLatin1String("pal");
}

void CannotOpen(const QString& FileName)
{
    ShowMessageDlg(
        ReplacePlaceholder(Lang.ReadMessage(QStringLiteral("msgErrorOpen"), QStringLiteral("Cannot open file %s!")),
                           QStringLiteral("%s"), QFileInfo(FileName).fileName()),
        TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
}

} // namespace

void TGDIListItemColor::SetColor(uint32_t Value)
{
    FColor = Value;
    BitmapRedraw();
}

void TGDIListItemColor::BitmapRedraw()
{
    // An item without a bitmap just keeps FColor; there is nothing to fill yet.
    if (!FBitmap.IsNull())
        FBitmap.Fill(FColor);
}

void TGDIListItemColor::DrawAdditional(TGPGraphics& Canvas, float X, float Y)
{
    if (!GetSelected())
        return;
    const TGPPen pen(TGDIColors::BtnHighlight(), 1);
    // Inset by one pixel on each side: in a cell 20 wide the frame runs from X + 1 to X + 18.
    Canvas.DrawRectangle(pen, {X + 1, Y + 1, float(FWidth - 3), float(FHeight - 3)});
}

void TGDIListItemColor::MouseMove(TGDIList* Sender, Qt::KeyboardModifiers Shift, int X, int Y)
{
    TGDIListItem::MouseMove(Sender, Shift, X, Y);
    if (AppContext && AppContext->Info)
        AppContext->Info->ShowColor(FColor);
}

TSwatchesMngr::TSwatchesMngr(TGDIList& List) : FList(List)
{
    // The handler captures this, so it must not outlive the manager; the destructor clears it
    // before anything else.
    FList.OnItemClicked = [this](QObject* Sender, int Index, Qt::MouseButton Button) {
        ItemClicked(Sender, Index, Button);
    };
    const QString last = LastSwatchesFile();
    // Loads without messages, so a missing or damaged file leads quietly to the default swatches.
    if (!QFileInfo(last).isFile() || !LoadSwatch(last, false))
        LoadDefaultSwatches();
}

TSwatchesMngr::~TSwatchesMngr()
{
    FList.OnItemClicked = nullptr;
    // The folder has to exist before the file is written; if it cannot be made, saving is not
    // attempted. Failure of either is only logged.
    if (!TPathUtilities::CreateDirForFile(LastSwatchesFile()) || !SaveSwatch(LastSwatchesFile(), ptAco))
        qWarning("The swatches could not be written to %s", qPrintable(LastSwatchesFile()));
}

QString TSwatchesMngr::LastSwatchesFile()
{
    return TPathUtilities::GetConfigFilePath() + QStringLiteral("/Last.aco");
}

QString TSwatchesMngr::DefaultSwatchesFile()
{
    return TPathUtilities::GetSwatchesPath() + QStringLiteral("/Default/Default.aco");
}

std::optional<TPalette> TSwatchesMngr::ReadSwatchFile(const QString& FileName, bool Verbose)
{
    // Opening the file here serves only to tell a file that cannot be opened from one with bad
    // content, since each has its own message. It is closed again because LoadFromFile takes the
    // name, not this handle.
    QFile probe(FileName);
    if (!HasPaletteReader(FileName) || !QFileInfo(FileName).isFile() || !probe.open(QIODevice::ReadOnly)) {
        if (Verbose)
            CannotOpen(FileName);
        return std::nullopt;
    }
    probe.close();
    TPalette palette(false);
    if (!palette.LoadFromFile(FileName)) {
        if (Verbose)
            ShowMessageDlg(Lang.ReadMessage(QStringLiteral("msgInvalidPal"), QStringLiteral("Invalid palette file!")),
                           TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK);
        return std::nullopt;
    }
    return palette;
}

bool TSwatchesMngr::LoadSwatch(const QString& FileName, bool Verbose, bool Clear)
{
    const std::optional<TPalette> palette = ReadSwatchFile(FileName, Verbose);
    if (!palette)
        return false;
    // Summed in 64 bits so that a huge colour count cannot wrap past the limit. The file is taken
    // whole or not at all: 65000 swatches plus 600 colours make 65600, above 65535, and nothing is
    // added. The test stands before ClearBatch so that a refused file does not empty the list.
    const uint64_t total = uint64_t(Clear ? 0 : Count()) + palette->ColorNumber();
    if (total > MaxSwatches) {
        if (Verbose)
            CannotOpen(FileName);
        return false;
    }
    if (Clear)
        FList.ClearBatch();
    for (uint32_t i = 0; i < palette->ColorNumber(); ++i) {
        const uint32_t color = palette->GetColor(i);
        QString name = palette->GetColorName(i);
        if (name.isEmpty())
            name = TGDIColors::ColorToHTML(color);
        AddItem(FList, color, name);
    }
    // The batch calls above do not repaint, so the scroll bar and the cells are brought up to date
    // once here instead of once per colour.
    FList.RefreshScrolbar();
    FList.DrawItems();
    return true;
}

bool TSwatchesMngr::LoadDefaultSwatches(bool Verbose, bool Clear)
{
    return LoadSwatch(DefaultSwatchesFile(), Verbose, Clear);
}

bool TSwatchesMngr::SaveSwatch(const QString& FileName, TPaletteType PaletteType) const
{
    TPalette palette(true);
    palette.SetColorNumber(uint32_t(Count()));
    for (int i = 0; i < Count(); ++i) {
        // Colour and name are stored under the same index, so the file keeps the list's order and
        // LoadSwatch restores it.
        palette.SetColor(uint32_t(i), Swatch(i)->Color());
        palette.SetColorName(uint32_t(i), Swatch(i)->GetText());
    }
    return palette.SaveToFile(FileName, PaletteType);
}

std::unique_ptr<TGDIListItemColor> TSwatchesMngr::CreateItem(uint32_t Color, const QString& Caption)
{
    auto item = std::make_unique<TGDIListItemColor>(TGDIColors::MakeOpaque(Color));
    item->SetCaption(Caption);
    return item;
}

void TSwatchesMngr::AddItem(TGDIList& List, uint32_t Color, const QString& Caption)
{
    auto item = std::make_unique<TGDIListItemColor>(TGDIColors::MakeOpaque(Color));
    // Ownership moves into the list on the next line, so the plain pointer is kept to set the
    // caption afterwards. It may be used only when AddBatch returns an index of 0 or more.
    TGDIListItemColor* added = item.get();
    if (List.AddBatch(std::move(item)) >= 0)
        added->SetCaption(Caption);
}

TGDIListItemColor* TSwatchesMngr::Swatch(int Index) const
{
    return static_cast<TGDIListItemColor*>(FList.GetItem(Index));
}

TGDIListItemColor* TSwatchesMngr::FirstSelected() const
{
    return static_cast<TGDIListItemColor*>(FList.GetSelectedItem(0));
}

void TSwatchesMngr::NewSwatch(uint32_t Color, const QString& Name)
{
    // At the limit the call does nothing and gives no message, which keeps Count within what
    // LoadSwatch accepts.
    if (uint32_t(Count()) >= MaxSwatches)
        return;
    FList.Add(CreateItem(Color, Name));
}

void TSwatchesMngr::NewSwatch(uint32_t Color)
{
    NewSwatch(Color, TGDIColors::ColorToHTML(Color));
}

void TSwatchesMngr::EditSwatch()
{
    TGDIListItemColor* item = FirstSelected();
    if (!item)
        return;
    // The dialog edits these copies, so cancelling it leaves the swatch unchanged.
    uint32_t color = item->Color();
    QString name = item->GetText();
    if (!TfrmSwatchEdit::Execute(color, name))
        return;
    // The dialog may have run events that changed the list.
    if (FList.IndexOf(item) < 0)
        return;
    // Made opaque as in CreateItem and AddItem, whatever alpha the dialog returns. Neither setter
    // is relied on to repaint the list, hence DrawItems at the end.
    item->SetColor(TGDIColors::MakeOpaque(color));
    item->SetCaption(name);
    FList.DrawItems();
}

void TSwatchesMngr::DeleteSwatch()
{
    // Removes one swatch per call, the first selected, even when several are selected.
    if (TGDIListItemColor* item = FirstSelected())
        FList.Remove(item);
}

void TSwatchesMngr::ClearSwatches()
{
    FList.Clear();
}

void TSwatchesMngr::CopyColorAsHTML() const
{
    if (TGDIListItemColor* item = FirstSelected())
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(TGDIColors::ColorToHTML(item->Color()));
}

void TSwatchesMngr::ItemClicked(QObject*, int Index, Qt::MouseButton Button)
{
    TGDIListItemColor* item = Swatch(Index);
    if (!item || !ColorMngr)
        return;
    // Buttons other than left and middle change no colour.
    if (Button == Qt::LeftButton)
        ColorMngr->SetColor(item->Color());
    else if (Button == Qt::MiddleButton)
        ColorMngr->SetBGColor(item->Color());
}

} // namespace velto
