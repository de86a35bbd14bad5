/*
 * Keeps the gradient presets of a thumbnail list and carries them between gradient files, the
 * editor and observers. Presets enter through AppendItem, which leaves the thumbnail undrawn, so
 * its callers must redraw the item and then have the list repaint with DrawItems. Editing,
 * duplicating and deleting work on the first selected preset found by FirstSelected. Drawing a
 * thumbnail also writes the current drawing colours into foreground and background stops, so a
 * colour change has to redraw the items before observers are notified.
 */
#include "Processing/Widgets/GradientManager.h"

#include "Model/GDIColors.h"
#include "Platform/GPBrush.h"
#include "Platform/ParallelRows.h"
#include "Processing/Widgets/FormGradientEdit.h"
#include "Processing/Widgets/GDIGradient.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Services/Core/Utilities.h"
#include "Workspace/ColorManager.h"
#include "Workspace/ControlDrawing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include <algorithm>

namespace velto {

TGradientMngr* GradientMngr = nullptr;

// ---------------------------------------------------------------- TGDIListItemGradient

TGDIListItemGradient::TGDIListItemGradient() : FGradient(std::make_unique<TGradient>()) {}

void TGDIListItemGradient::DrawAdditional(TGPGraphics& Canvas, float X, float Y)
{
    // The frame is inset from the cell: a cell 48 wide at X = 0 gets a frame starting at 1 with a
    // width of 45.
    if (GetSelected())
        DrawPixelFrame(Canvas, TGDIColors::BtnHighlight(), int(X) + 1, int(Y) + 1, FWidth - 3, FHeight - 3);
}

void TGDIListItemGradient::BitmapRedraw()
{
    TGDIListItem::BitmapRedraw();
    // AppendItem relies on this exit, because a new item is drawn before it has stops. Past it
    // there is at least one stop, so front() and back() below are valid.
    if (FBitmap.IsNull() || FGradient->Count() == 0)
        return;
    std::vector<uint32_t> colors;
    std::vector<float> positions;
    for (const auto& stop : *FGradient) {
        // The colour is written into the stop itself, not only into the thumbnail, so later
        // readers of the gradient get it too. Without a colour manager the stop keeps its stored
        // colour.
        if (ColorMngr && stop->ColorType == ctForeground)
            stop->Color = ColorMngr->FGColor();
        else if (ColorMngr && stop->ColorType == ctBackground)
            stop->Color = ColorMngr->BGColor();
        // The brush needs positions that start at 0 and end at 1, so the first and last colours
        // are repeated there. Stops at 0.25 and 0.75 with colours A and B become A, A, B, B at 0,
        // 0.25, 0.75, 1.
        if (colors.empty()) {
            colors.push_back(stop->Color);
            positions.push_back(0);
        }
        colors.push_back(stop->Color);
        positions.push_back(float(stop->Position));
    }
    colors.push_back(colors.back());
    positions.push_back(1);
    // With w and h the distances between the corner pixels' centres, position
    // x / 2w + y / 2h: 0 at the top-left pixel, 1 at the bottom-right one and 0.5 at
    // the other two corners. A projection on the line to (2wh^2, 2w^2h) / (w^2 + h^2)
    // gives exactly that; the line ends a hair beyond, so that rounding never puts the
    // far corner past the end, where the brush repeats.
    const double w = std::max(1, FBitmap.GetWidth() - 1);
    // The lower bound of 1 keeps the line from shrinking to a point, and norm from being 0, for a
    // bitmap one pixel wide or high.
    const double h = std::max(1, FBitmap.GetHeight() - 1);
    // For a 4 by 2 bitmap w = 3 and h = 1, so norm is about 10 and the line ends near (0.6, 1.8).
    // The corner (3, 0) projects to 3 * 0.6 / 3.6 = 0.5 and (3, 1) to 3.6 / 3.6 = 1.
    const double norm = (w * w + h * h) / (1 + 1e-6);
    TGPLinearGradientBrush brush({0, 0}, {float(2 * w * h * h / norm), float(2 * w * w * h / norm)}, colors.front(),
                                 colors.back());
    brush.SetInterpolationColors(colors, positions);
    TGPGraphics graphics(FBitmap);
    graphics.FillRectangle(brush, {0, 0, float(FBitmap.GetWidth()), float(FBitmap.GetHeight())});
}

// ---------------------------------------------------------------- TGradientMngr

namespace {

// Every item draws into its own bitmap only, so the thumbnails are drawn side by side.
void RedrawItems(const std::vector<TGDIListItemGradient*>& items)
{
    // The first thumbnail's pixel count stands for the work per item, for example 48 * 48 = 2304.
    // An empty list must not reach front().
    const int pixels = items.empty() ? 0 : items.front()->Bitmap().GetWidth() * items.front()->Bitmap().GetHeight();
    ParallelRows(int(items.size()), std::max(1, pixels), [&](int first, int last) {
        for (int i = first; i < last; ++i)
            items[size_t(i)]->Redraw();
    });
}

// Appends a preset without drawing its thumbnail or repainting the list.
TGDIListItemGradient* AppendItem(TGDIList& list, const TGradient& gradient)
{
    auto item = std::make_unique<TGDIListItemGradient>();
    // The pointer is taken before the move, since the list owns the item afterwards. It is
    // returned only when the list accepted the item.
    TGDIListItemGradient* added = item.get();
    added->SetCaption(gradient.FName);
    // The list sizes the thumbnail on adding, which draws it: still without stops.
    if (list.AddBatch(std::move(item)) < 0)
        return nullptr;
    added->Gradient().Copy(&gradient);
    return added;
}

} // namespace

TGradientMngr::TGradientMngr(TGDIList* List) : List(List)
{
    FDefGrad.Copy(nullptr);
    if (List)
        List->OnItemClicked = [this](QObject* sender, int index, Qt::MouseButton button) {
            ItemClicked(sender, index, button);
        };
    // A missing file is never opened, and a failed load stays silent here because the defaults
    // follow.
    if (!QFileInfo::exists(LastFileName()) || !LoadGradients(LastFileName(), false))
        LoadDefaultGradients();
}

TGradientMngr::~TGradientMngr()
{
    // Detaching comes first, so that a colour change can no longer reach this object while it is
    // being torn down.
    if (ColorMngr)
        ColorMngr->Detach(this);
    // An empty list leaves an existing Last.grd as it is, so its presets come back at the next
    // start.
    if (List && List->GetCount() > 0) {
        QDir().mkpath(TPathUtilities::GetConfigFilePath());
        SaveGradients(LastFileName());
    }
    // The handler captured this object, and the list may outlive it.
    if (List)
        List->OnItemClicked = nullptr;
    if (GradientMngr == this)
        GradientMngr = nullptr;
}

QString TGradientMngr::LastFileName()
{
    return TPathUtilities::GetConfigFilePath() + QStringLiteral("/Last.grd");
}

bool TGradientMngr::LoadGradients(const QString& FileName, bool Verbose)
{
    QFile file(FileName);
    if (!List || !file.open(QIODevice::ReadOnly))
        return false;
    std::vector<std::unique_ptr<TGradient>> read;
    // The size is tested first, so an oversized file is never parsed.
    const bool ok = file.size() <= TGradientFile::MaxFileSize && TGradientFile::Read(file, read);
    std::vector<TGDIListItemGradient*> added;
    for (const auto& gradient : read)
        if (TGDIListItemGradient* item = AppendItem(*List, *gradient))
            added.push_back(item);
    // The thumbnails are drawn together once all presets are in the list, followed by a single
    // repaint.
    RedrawItems(added);
    // Presets read before the damage stay in the list, so the list may have grown although the
    // result is false. A file that yielded nothing and failed causes no notification.
    if (ok || !read.empty()) {
        List->DrawItems();
        FGradientSubject.Notify();
    }
    if (!ok && Verbose)
        ShowMessageDlg(Lang.ReadMessage(QStringLiteral("msgInvalidGrd"), QStringLiteral("Invalid gradient file!")),
                       TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    return ok;
}

bool TGradientMngr::LoadDefaultGradients()
{
    return LoadGradients(TPathUtilities::GetGradientsPath() + QStringLiteral("/Default/Default.grd"), true);
}

bool TGradientMngr::SaveGradients(const QString& FileName)
{
    if (!List)
        return false;
    std::vector<const TGradient*> gradients;
    // Presets are saved in list order, and items of another type are skipped. The pointers only
    // borrow the gradients from their items.
    for (const auto& item : *List)
        if (const auto* preset = dynamic_cast<TGDIListItemGradient*>(item.get()))
            gradients.push_back(&preset->Gradient());
    return TGradientFile::Save(FileName, gradients);
}

void TGradientMngr::ClearGradients()
{
    if (List)
        List->Clear();
}

TGDIListItemGradient* TGradientMngr::FirstSelected() const
{
    if (!List)
        return nullptr;
    for (TGDIListItem* item : List->Selected())
        if (auto* preset = dynamic_cast<TGDIListItemGradient*>(item))
            return preset;
    return nullptr;
}

void TGradientMngr::NewGradient()
{
    const std::unique_ptr<TfrmGradientEdit> form(CreateForm<TfrmGradientEdit>());
    // List is tested after the dialog because the list can be destroyed while the modal loop runs,
    // which clears the pointer.
    if (form->ShowModal() != mrOk || !List)
        return;
    TGradient gradient;
    form->Gradient->GetGradient(gradient);
    gradient.FName = form->edtName->text();
    if (TGDIListItemGradient* item = AppendItem(*List, gradient))
        item->Redraw();
    List->DrawItems();
}

void TGradientMngr::EditGradient()
{
    TGDIListItemGradient* selected = FirstSelected();
    if (selected) {
        const std::unique_ptr<TfrmGradientEdit> form(CreateForm<TfrmGradientEdit>());
        form->edtName->setText(selected->GetText());
        form->Gradient->InitFromGradient(selected->Gradient());
        // The item is looked up again: the list may have changed while the editor ran.
        if (form->ShowModal() == mrOk && List && List->IndexOf(selected) >= 0) {
            form->Gradient->GetGradient(selected->Gradient());
            // The name is held twice: in the gradient handed to SaveGradients and in the caption
            // shown by the list.
            selected->Gradient().FName = form->edtName->text();
            selected->SetCaption(form->edtName->text());
            selected->Redraw();
            List->DrawItems();
        }
    }
    FGradientSubject.Notify();
}

void TGradientMngr::DuplicateGradient()
{
    // A result other than null also proves that List is set, so it is used below without a test.
    const TGDIListItemGradient* selected = FirstSelected();
    if (!selected)
        return;
    TGradient copy;
    copy.Copy(&selected->Gradient());
    copy.FName = selected->GetText();
    if (TGDIListItemGradient* item = AppendItem(*List, copy))
        item->Redraw();
    List->DrawItems();
}

void TGradientMngr::DeleteGradient()
{
    if (TGDIListItemGradient* selected = FirstSelected()) {
        // The selected pointer must not be used after this call.
        List->Delete(List->IndexOf(selected));
        List->DrawItems();
    }
    FGradientSubject.Notify();
}

const TGradient* TGradientMngr::GetSelectedGradient() const
{
    const TGDIListItemGradient* selected = FirstSelected();
    // The fallback also applies when the list has presets but none is selected. The caller does
    // not own the result, and a preset's gradient lasts only as long as its item.
    return selected ? &selected->Gradient() : &FDefGrad;
}

void TGradientMngr::ItemClicked(QObject*, int, Qt::MouseButton)
{
    FGradientSubject.Notify();
}

void TGradientMngr::UpdateObserver(TSubject* Subject)
{
    // The null test matters because a null Subject would otherwise equal a null ColorMngr. The
    // cast makes both sides TSubject pointers, so the same base object is compared.
    if (!Subject || Subject != static_cast<TSubject*>(ColorMngr) || !List)
        return;
    std::vector<TGDIListItemGradient*> presets;
    for (const auto& item : *List)
        if (auto* preset = dynamic_cast<TGDIListItemGradient*>(item.get()))
            presets.push_back(preset);
    // This also refreshes the colours stored in the stops, so observers notified below read
    // current values.
    RedrawItems(presets);
    List->DrawItems();
    FGradientSubject.Notify();
}

} // namespace velto
