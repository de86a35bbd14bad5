/*
 * Keeps brush presets as items of a thumbnail list and moves them between that list, brush files
 * and the brush editor. The list holds the library itself: loading appends items to it, saving
 * collects the brushes back out of it, and the editing commands work on its first selected preset.
 * Changes are appended or redrawn item by item and then shown with one DrawItems call. Observers
 * are notified after a load that gave something, an accepted edit and a click. The list belongs to
 * someone else and may go first, so the methods test it before use.
 */
#include "Processing/Widgets/BrushManager.h"

#include "Model/GDIColors.h"
#include "Platform/GPFont.h"
#include "Platform/GPGraphics.h"
#include "Processing/Widgets/FormBrushEdit.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Services/Core/Utilities.h"
#include "Workspace/ControlDrawing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include <algorithm>

namespace velto {

TBrushMngr* BrushMngr = nullptr;

// ---------------------------------------------------------------- TGDIListItemBrush

TGDIListItemBrush::TGDIListItemBrush() : FBrush(std::make_unique<TBrush>()) {}

void TGDIListItemBrush::DrawAdditional(TGPGraphics& Canvas, float X, float Y)
{
    if (GetSelected())
        DrawPixelFrame(Canvas, TGDIColors::BtnSelected(), int(X) + 1, int(Y) + 1, FWidth - 3, FHeight - 3);
}

void TGDIListItemBrush::BitmapRedraw()
{
    TGDIListItem::BitmapRedraw();
    if (FBitmap.IsNull())
        return;
    FBitmap.Fill(0xFFFFFFFFu);
    FBrush->MakeBrushNormal();
    const int w = FBitmap.GetWidth();
    const int h = FBitmap.GetHeight();
    // Thirteen rows at the bottom are kept for the number, and the dab is shrunk but not enlarged
    // to fit above them. In a thumbnail 48 high, a brush of size 10 is drawn at 10 and one of size
    // 100 at 35.
    const int d = std::min(h - 13, FBrush->Size());
    TGPGraphics graphics(FBitmap);
    // A thumbnail of 13 rows or fewer has no room for the dab and gets just the number. Otherwise
    // the dab is centred in the space above it: 48 by 48 with d = 10 puts it at 19, 12.
    if (d > 0) {
        graphics.SetInterpolationMode(TInterpolationMode::InterpolationModeHighQualityBicubic);
        graphics.DrawImage(FBrush->Brush(), TGPRectF{float((w - d) / 2), float((h - d - 13) / 2), float(d), float(d)});
    }
    const QString text = QString::number(FBrush->Size());
    const std::unique_ptr<TGPFont> font = GetFont();
    if (!font)
        return;
    const TGPRectF box = graphics.MeasureString(text, *font);
    graphics.SetSmoothingMode(TSmoothingMode::SmoothingModeAntiAlias);
    graphics.DrawString(text, *font, {(w - box.Width) / 2, float(h - 14)}, TGPSolidBrush(0xFF000000u));
}

// ---------------------------------------------------------------- TBrushMngr

namespace {

// Appends a preset without repainting the list; its thumbnail is drawn once. The list
// draws it when it gives the item its cell's size, which a cell of the item's first
// size does not need.
TGDIListItemBrush* AppendItem(TGDIList& list, const TBrush& brush, const QString& caption)
{
    std::unique_ptr<TGDIListItemBrush> item = TBrushMngr::CreateItem(caption);
    TGDIListItemBrush* added = item.get();
    added->Brush().Copy(&brush);
    const int width = added->Bitmap().GetWidth(), height = added->Bitmap().GetHeight();
    // Ownership passes to the list here. After a refusal the item may be gone, so added must not
    // be touched.
    if (list.AddBatch(std::move(item)) < 0)
        return nullptr;
    if (added->Bitmap().GetWidth() == width && added->Bitmap().GetHeight() == height)
        added->Redraw();
    return added;
}

} // namespace

TBrushMngr::TBrushMngr(TGDIList* List) : List(List)
{
    if (List)
        List->OnItemClicked = [this](QObject* sender, int index, Qt::MouseButton button) {
            ItemClicked(sender, index, button);
        };
    // A Last.brs that failed part-way keeps what it gave; the default library comes
    // only when Last.brs gave nothing.
    const int before = List ? List->GetCount() : 0;
    // Last.brs is read without messages, so a damaged one does not interrupt the start.
    // LoadDefault does report a damaged default library.
    if (!QFileInfo::exists(LastFileName()) || (!Load(LastFileName(), false) && List && List->GetCount() == before))
        LoadDefault();
}

TBrushMngr::~TBrushMngr()
{
    // With the list gone or empty, Last.brs stays as it was, and the next start reads that older
    // library.
    if (List && List->GetCount() > 0) {
        QDir().mkpath(TPathUtilities::GetConfigFilePath());
        Save(LastFileName());
    }
    // The click handler captures this manager, so it must be detached before the manager goes
    // while the list lives on.
    if (List)
        List->OnItemClicked = nullptr;
    if (BrushMngr == this)
        BrushMngr = nullptr;
}

QString TBrushMngr::LastFileName()
{
    return TPathUtilities::GetConfigFilePath() + QStringLiteral("/Last.brs");
}

std::unique_ptr<TGDIListItemBrush> TBrushMngr::CreateItem(const QString& Caption)
{
    auto item = std::make_unique<TGDIListItemBrush>();
    item->SetCaption(Caption);
    return item;
}

bool TBrushMngr::Load(const QString& FileName, bool Verbose)
{
    QFile file(FileName);
    if (!List || !file.open(QIODevice::ReadOnly))
        return false;
    std::vector<std::unique_ptr<TBrush>> read;
    // The size is tested first, so an oversized file is not parsed at all. Read fills the vector
    // even when it fails part-way, which is why the presets are appended below without looking at
    // ok.
    const bool ok = file.size() <= TBrushFile::MaxFileSize && TBrushFile::Read(file, read);
    for (const auto& brush : read)
        AppendItem(*List, *brush, brush->Name());
    // A partly read file still changed the list, so it is repainted and announced; a valid file
    // without presets is announced too.
    if (ok || !read.empty()) {
        List->DrawItems();
        Notify();
    }
    if (!ok && Verbose)
        ShowMessageDlg(Lang.ReadMessage(QStringLiteral("msgInvalidBrs"), QStringLiteral("Invalid brush file!")),
                       TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    return ok;
}

bool TBrushMngr::LoadDefault()
{
    return Load(TPathUtilities::GetBrushesPath() + QStringLiteral("/Default/Default.brs"), true);
}

bool TBrushMngr::Save(const QString& FileName) const
{
    if (!List)
        return false;
    // These pointers are borrowed from the list's items and serve just for this call. Items of
    // another type are left out of the file.
    std::vector<const TBrush*> brushes;
    for (const auto& item : *List)
        if (const auto* preset = dynamic_cast<TGDIListItemBrush*>(item.get()))
            brushes.push_back(&preset->Brush());
    return TBrushFile::Save(FileName, brushes);
}

void TBrushMngr::Clear()
{
    if (List)
        List->Clear();
}

// The result belongs to the list and is valid until that item is removed. Other item types in the
// selection are passed over.
TGDIListItemBrush* TBrushMngr::FirstSelected() const
{
    if (!List)
        return nullptr;
    for (TGDIListItem* item : List->Selected())
        if (auto* preset = dynamic_cast<TGDIListItemBrush*>(item))
            return preset;
    return nullptr;
}

void TBrushMngr::New()
{
    const std::unique_ptr<TfrmBrushEdit> form(CreateForm<TfrmBrushEdit>());
    if (form->ShowModal() != mrOk || !List)
        return;
    const QString name = form->edtName->text();
    TBrush brush;
    brush.Copy(&form->Brush());
    brush.SetName(name);
    brush.SetColor(0xFF000000u);
    AppendItem(*List, brush, name);
    List->DrawItems();
}

void TBrushMngr::Edit()
{
    TGDIListItemBrush* selected = FirstSelected();
    if (!selected)
        return;
    const std::unique_ptr<TfrmBrushEdit> form(CreateForm<TfrmBrushEdit>());
    form->edtName->setText(selected->GetText());
    // The editor works on a copy, so Cancel leaves the preset as it was.
    form->Brush().Copy(&selected->Brush());
    // The item is looked up again: the list may have changed while the editor ran.
    if (form->ShowModal() != mrOk || !List || List->IndexOf(selected) < 0)
        return;
    const QString name = form->edtName->text();
    selected->SetCaption(name);
    selected->Brush().Copy(&form->Brush());
    selected->Brush().SetName(name);
    selected->Brush().SetColor(0xFF000000u);
    // The thumbnail shows the brush's dab and size, so it is rebuilt after the copy and before the
    // list is painted.
    selected->Redraw();
    List->DrawItems();
    Notify();
}

// The copy is appended at the end under the same name, and the selection is not changed here.
void TBrushMngr::Duplicate()
{
    const TGDIListItemBrush* selected = FirstSelected();
    if (!selected || !List)
        return;
    AppendItem(*List, selected->Brush(), selected->GetText());
    List->DrawItems();
}

// With several presets selected, one call removes just the first. A found item implies that the
// list exists, so it is not tested again.
void TBrushMngr::Delete()
{
    if (TGDIListItemBrush* selected = FirstSelected()) {
        List->Delete(List->IndexOf(selected));
        List->DrawItems();
    }
}

// Also null when nothing is selected. The brush stays owned by its list item, so a caller must not
// keep the pointer past a change of the list.
const TBrush* TBrushMngr::GetSelectedBrush() const
{
    const TGDIListItemBrush* selected = FirstSelected();
    return selected ? &selected->Brush() : nullptr;
}

// The arguments are not needed: the selection is read from the list through GetSelectedBrush. A
// repeated click on the same preset notifies again.
void TBrushMngr::ItemClicked(QObject*, int, Qt::MouseButton)
{
    Notify();
}

} // namespace velto
