/*
 * Fills lists with picture items while a worker thread supplies the thumbnails. Fill prepares the
 * list and hands a worker to Start; the worker's signals arrive through queued connections and are
 * collected in FPending. PostDrain schedules ApplyPending, which takes them in arrival order, a
 * slice per turn, calling AddContent for entries and Apply for thumbnails, then Applied, and Ended
 * once the queue is empty after the worker's end. Thumbnails find their items by id, not by index,
 * so the list may change in between.
 */
#include "Batch/Widgets/ListFillers.h"

#include "Batch/Extractors.h"
#include "Model/GDIColors.h"
#include "Platform/GPBrush.h"
#include "Services/Core/Language.h"
#include "Services/Widgets/ClassicImages.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>

#include <unordered_map>

namespace velto {

namespace {

// Side of the wait picture; AddContent also centres by it, so the loaded image and the offset must
// use the same value.
constexpr int WaitSide = 32;
// The longest one turn of the event loop spends on the worker's results.
constexpr qint64 SliceNs = 10'000'000;

void FillStrip(TGPGraphics& canvas, uint32_t color, float x, float y, float w, float h)
{
    canvas.FillRectangle(TGPSolidBrush(color), TGPRectF{x, y, w, h});
}

// The picture size the list gives items of this kind.
QSize ItemPictureSize(TGDIList* lst, std::unique_ptr<TGDIListItem> probe)
{
    // Measures by adding a throwaway item, reading its bitmap and deleting it again. The probe
    // needs the same text settings as the real items. Without an item the size is invalid, which
    // Fill tests before loading folder pictures.
    const int index = lst->AddBatch(std::move(probe));
    TGDIListItem* item = lst->GetItem(index);
    const QSize size = item ? QSize(item->Bitmap().GetWidth(), item->Bitmap().GetHeight()) : QSize();
    lst->DeleteBatch(index);
    return size;
}

} // namespace

void TGDIListItemPicture::SetPicture(TGPBitmap Picture, uint32_t Background, bool Checker)
{
    FPicture = std::move(Picture);
    FBackground = Background;
    FChecker = Checker;
    BitmapRedraw();
}

void TGDIListItemPicture::BitmapRedraw()
{
    // Without a bitmap there is nothing to draw on; the picture stays in FPicture for a later
    // redraw.
    if (FBitmap.IsNull())
        return;
    // Either branch replaces the old pixels, so an earlier picture, such as the wait placeholder,
    // can't show through the new one.
    if (FChecker)
        TGDIListItem::BitmapRedraw();
    else
        FBitmap.Fill(0);
    TGPGraphics canvas(FBitmap);
    if (FBackground != NoBackground)
        FillStrip(canvas, FBackground, 0, 0, float(FBitmap.GetWidth()), float(FBitmap.GetHeight()));
    // A 48-wide picture in a 64-wide bitmap starts at 8; an 80-wide one starts at -8 and loses
    // both sides equally.
    if (!FPicture.IsNull())
        canvas.DrawImage(FPicture, (FBitmap.GetWidth() - FPicture.GetWidth()) / 2,
                         (FBitmap.GetHeight() - FPicture.GetHeight()) / 2);
}

void TGDIListItemPicture::DrawAdditional(TGPGraphics& Canvas, float X, float Y)
{
    TGDIListItem::DrawAdditional(Canvas, X, Y);
    // Below 4 pixels the inset frame has no room for two separate edges.
    if (!GetSelected() || FWidth < 4 || FHeight < 4)
        return;
    const uint32_t color = TGDIColors::BtnHighlight();
    // The edges are inclusive pixel positions: X 0 and FWidth 10 give left 1 and right 8, so the
    // horizontal strips are 8 wide. The vertical strips begin one pixel lower and end one pixel
    // higher, so corners are painted once.
    const float left = X + 1, top = Y + 1, right = X + float(FWidth) - 2, bottom = Y + float(FHeight) - 2;
    FillStrip(Canvas, color, left, top, right - left + 1, 1);
    FillStrip(Canvas, color, left, bottom, right - left + 1, 1);
    FillStrip(Canvas, color, left, top + 1, 1, bottom - top - 1);
    FillStrip(Canvas, color, right, top + 1, 1, bottom - top - 1);
}

TListFiller::TListFiller(QObject* parent) : QObject(parent) {}

TListFiller::~TListFiller()
{
    // The thread object must not be destroyed while its thread runs, hence the wait after the
    // cancel request. Deliveries already posted to this filler are dropped along with it.
    if (FThread) {
        FThread->RequestCancel();
        FThread->wait();
    }
}

std::unique_ptr<TListFillerThread> TListFiller::Release()
{
    if (FThread) {
        FThread->RequestCancel();
        // Deliveries queued before the disconnect can still arrive. They are refused by Current,
        // because FThread is null once it has been moved out below.
        disconnect(FThread.get(), nullptr, this, nullptr);
    }
    // A drain may already be posted; with the queue empty and the end flag off, it applies nothing
    // and raises no end.
    FPending.clear();
    FEndQueued = false;
    return std::move(FThread);
}

// Call it only when no earlier worker is still running, since the assignment destroys the one
// held. The connections are made before start so that no early signal is missed.
void TListFiller::Start(std::unique_ptr<TListFillerThread> Thread)
{
    FThread = std::move(Thread);
    connect(FThread.get(), &TListFillerThread::ThumbnailReady, this, &TListFiller::Queue, Qt::QueuedConnection);
    connect(
        FThread.get(), &TListFillerThread::FillEnded, this,
        [this](quint64 generation) {
            if (!Current(generation))
                return;
            // Only noted here, because results may still be waiting in FPending; ApplyPending
            // raises the end after them.
            FEndQueued = true;
            PostDrain();
        },
        Qt::QueuedConnection);
    FThread->start();
}

void TListFiller::Queue(quint64 Generation, quint64 Id, QImage Picture, int Width, int Height, bool SizeHint)
{
    if (!Current(Generation))
        return;
    FPending.emplace_back(TResult{Id, std::move(Picture), Width, Height, SizeHint});
    PostDrain();
}

void TListFiller::QueueEntry(quint64 Generation, TExplorerEntry Entry)
{
    if (!Current(Generation))
        return;
    FPending.emplace_back(std::move(Entry));
    PostDrain();
}

TGDIListItemPicture* TListFiller::AddContent(const TExplorerEntry&)
{
    return nullptr;
}

void TListFiller::PostDrain()
{
    // One posted call serves everything that arrives before it runs, so a burst of results doesn't
    // flood the event loop.
    if (FDrainPosted)
        return;
    FDrainPosted = true;
    QMetaObject::invokeMethod(this, &TListFiller::ApplyPending, Qt::QueuedConnection);
}

void TListFiller::ApplyPending()
{
    // Cleared before any work, otherwise the PostDrain for the leftovers below would do nothing
    // and the queue would stall.
    FDrainPosted = false;
    if (!FLst)
        return;
    QElapsedTimer clock;
    clock.start();
    // Items are looked up by id once per turn, the first time a result needs one.
    std::unordered_map<uint64_t, TGDIListItemPicture*> byId;
    bool mapped = false;
    int shown = 0;
    // The clock is checked between results, so one slow result can overrun the slice but isn't
    // interrupted.
    while (!FPending.empty() && clock.nsecsElapsed() < SliceNs) {
        std::variant<TResult, TExplorerEntry> next = std::move(FPending.front());
        FPending.pop_front();
        if (const auto* entry = std::get_if<TExplorerEntry>(&next)) {
            // An item added after the map was built is entered by hand, so its thumbnail is found
            // if it follows in the same turn.
            TGDIListItemPicture* item = AddContent(*entry);
            if (item && mapped)
                byId[item->Id()] = item;
            continue;
        }
        // Built on the first thumbnail, so a turn with entries alone doesn't walk the list. Items
        // of other types are left out.
        if (!mapped) {
            for (int i = 0; i < FLst->GetCount(); ++i)
                if (auto* item = dynamic_cast<TGDIListItemPicture*>(FLst->GetItem(i)))
                    byId[item->Id()] = item;
            mapped = true;
        }
        const TResult& result = std::get<TResult>(next);
        const auto found = byId.find(result.Id);
        // The item has left the list since the worker was given its id; its thumbnail is dropped.
        if (found == byId.end())
            continue;
        Apply(*found->second, result);
        // An item out of view is drawn when it scrolls into view.
        const int index = FLst->IndexOf(found->second);
        const auto [first, last] = FLst->Layout().VisibleRange();
        // The range is half open: 0 to 12 draws items 0 to 11.
        if (index >= first && index < last) {
            FLst->DrawItem(index);
            ++shown;
        }
    }
    // Called even with 0 shown, because TExplorerListFiller uses it to carry out a repaint that
    // added items asked for.
    Applied(shown);
    // The end has to wait for the remaining results, so this turn stops before testing FEndQueued.
    if (!FPending.empty()) {
        PostDrain();
        return;
    }
    if (FEndQueued) {
        FEndQueued = false;
        Ended();
    }
}

void TListFiller::RepaintList()
{
    FLst->DrawItems();
    if (OnListRepainted)
        OnListRepainted();
}

void TListFiller::Applied(int Count)
{
    // One repaint covers all the items drawn in the turn; a turn that drew none in view needs
    // none.
    if (Count > 0)
        FLst->InnerImage()->Repaint();
}

void TListFiller::Ended() {}

TResourceListFiller::TResourceListFiller(TMultiImageExrtactor* Extractor, QObject* parent)
    : TListFiller(parent), FExtractor(Extractor)
{
}

// IconIndex counts from 0 and the caption from 1: index 2, name "Main" and 5 images give "3: Main
// (5)". Without a name the message supplies the text, as in "Icon 3 (5)". A count of 0 leaves out
// the brackets.
QString TResourceListFiller::IndexedCaption(const QString& Key, const QString& Default, const QString& DisplayName,
                                            int ImageCount, int IconIndex) const
{
    QString caption = !DisplayName.isEmpty() ? QString::number(IconIndex + 1) + QStringLiteral(": ") + DisplayName
                                             : ReplacePlaceholder(Lang.ReadMessage(Key, Default), QStringLiteral("%i1"),
                                                                  QString::number(IconIndex + 1));
    if (ImageCount != 0)
        caption += QStringLiteral(" (") + QString::number(ImageCount) + QLatin1Char(')');
    return caption;
}

QString TResourceListFiller::GetResNam(const QString&, const QString& DisplayName, int ImageCount, int IconIndex) const
{
    return IndexedCaption(QStringLiteral("msgIcon"), QStringLiteral("Icon %i1"), DisplayName, ImageCount, IconIndex);
}

QString TCursorResourceListFiller::GetResNam(const QString&, const QString& DisplayName, int ImageCount,
                                             int IconIndex) const
{
    return IndexedCaption(QStringLiteral("msgCursor"), QStringLiteral("Cursor %i1"), DisplayName, ImageCount,
                          IconIndex);
}

QString TResourceEditorListFiller::GetResNam(const QString& ResName, const QString& DisplayName, int, int) const
{
    if (ShowResName)
        return ResName;
    return DisplayName.isEmpty() ? Lang.ReadMessage(QStringLiteral("msgUntitled"), QStringLiteral("Untitled"))
                                 : DisplayName;
}

void TResourceListFiller::Fill(TGDIList* Lst)
{
    FLst = Lst;
    // The list may already hold items; the new ones start at this index, and FIds gets their ids
    // in the extractor's order.
    ListIndex = Lst->GetCount();
    const int count = FExtractor ? FExtractor->IconNumber() : 0;
    for (int i = 0; i < count; ++i) {
        auto item = std::make_unique<TGDIListItemExtract>(NextListItemId());
        item->SetTextPosition(TTextPosition::tpUnderBitmap);
        item->FResName = FExtractor->GetResName(i);
        item->LanguageID = FExtractor->GetLangID(i);
        FIds.push_back(item->Id());
        // The pointer is taken before the move, which hands the item to the list and leaves the
        // unique_ptr empty.
        TGDIListItemExtract* added = item.get();
        Lst->AddBatch(std::move(item));
        added->SetCaption(GetResNam(added->FResName, FExtractor->GetName(i), FExtractor->GetResCount(i), i));
    }
    // Shows all the captions before the first thumbnail is loaded.
    RepaintList();
    // With no groups no worker starts, so Ended isn't called either.
    if (FIds.empty())
        return;
    // The first new item's bitmap sets the thumbnail size requested for the whole group list.
    TGDIListItem* first = Lst->GetItem(ListIndex);
    Start(std::make_unique<TResourceListFillerThread>(1, FExtractor, ListIndex, FIds, first->Bitmap().GetWidth(),
                                                      first->Bitmap().GetHeight()));
}

void TResourceListFiller::Apply(TGDIListItemPicture& Item, const TResult& Result)
{
    Item.SetPicture(TGPBitmap(Result.Picture), TGDIListItemPicture::NoBackground, true);
    // The position among this filler's own items counts, not the list index: positions 0, 10, 20
    // and so on repaint the whole list.
    const auto at = std::find(FIds.begin(), FIds.end(), Item.Id());
    if (at != FIds.end() && (at - FIds.begin()) % 10 == 0)
        RepaintList();
}

void TResourceListFiller::Ended()
{
    RepaintList();
}

TExplorerListFiller::TExplorerListFiller(QObject* parent) : TListFiller(parent) {}

void TExplorerListFiller::Fill(TGDIList* Lst)
{
    FLst = Lst;
    Lst->Clear();
    auto probe = std::make_unique<TGDIListItemExplorer>(0);
    probe->SetTextPosition(TTextPosition::tpUnderBitmap);
    probe->SetShowText(FShowText);
    // Measured on the cleared list, before the worker starts, because the worker's settings and
    // the folder pictures depend on it.
    const QSize size = ItemPictureSize(Lst, std::move(probe));
    FWait = ClassicImage(QStringLiteral("WAIT"), WaitSide);
    if (size.isValid()) {
        FFolder = ClassicImage(QStringLiteral("FOLDER"), std::max(size.width(), size.height()));
        FFolderUp = ClassicImage(QStringLiteral("FOLDERUP"), std::max(size.width(), size.height()));
    }
    TExplorerFillSettings settings;
    settings.Path = FPath;
    settings.ShowDir = ShowDir;
    settings.ShowImg = ShowImg;
    settings.ShowRes = ShowRes;
    settings.PictureWidth = size.width();
    settings.PictureHeight = size.height();
    settings.ResPicture = ClassicImage(QStringLiteral("RES"), WaitSide);
    settings.ThreadCount = ThreadCount;
    auto thread = std::make_unique<TExplorerListFillerThread>(1, std::move(settings));
    // Connected before Start runs the thread, so the first entries aren't missed. Being queued
    // like the thumbnails, entries are handled on the filler's side, not in the worker.
    connect(thread.get(), &TExplorerListFillerThread::EntryFound, this, &TExplorerListFiller::QueueEntry,
            Qt::QueuedConnection);
    Start(std::move(thread));
}

QString KilobyteText(qint64 Bytes)
{
    return QLocale().toString(double(Bytes) / 1024.0, 'f', 2) + QStringLiteral(" KB");
}

// A folder gets its final picture at once; a file shows the wait picture until Apply replaces it.
// The entry's id goes into the item, which is how the later thumbnail finds it.
TGDIListItemPicture* TExplorerListFiller::AddContent(const TExplorerEntry& Entry)
{
    auto item = std::make_unique<TGDIListItemExplorer>(Entry.Id);
    item->SetTextPosition(TTextPosition::tpUnderBitmap);
    item->SetShowText(FShowText);
    item->FFileName = Entry.FileName;
    item->FFileType = Entry.FileType;
    const QString name = Entry.ParentFolder ? QStringLiteral("..") : QFileInfo(Entry.FileName).fileName();
    TGDIListItemExplorer* added = item.get();
    FLst->AddBatch(std::move(item));
    added->SetCaption(name);
    const int w = added->Bitmap().GetWidth(), h = added->Bitmap().GetHeight();
    if (Entry.FileType == ftDirectory) {
        added->SetHint(name);
        const QImage& folder = Entry.ParentFolder ? FFolderUp : FFolder;
        // Stretches the folder picture to the bitmap's exact size without keeping proportions; the
        // lower limit of 1 keeps the size valid.
        added->SetPicture(TGPBitmap(folder.scaled(std::max(1, w), std::max(1, h))), TGDIColors::Window(), false);
    } else {
        added->SetHint(name + QLatin1Char('\n') + GetTypeName(Entry.FileType) + QLatin1Char('\n') +
                       KilobyteText(Entry.Size));
        TGPBitmap wait(std::max(1, w), std::max(1, h));
        TGPGraphics canvas(wait);
        // In a 96-wide bitmap the wait picture starts at 48 - 16 = 32.
        canvas.DrawImage(TGPBitmap(FWait), w / 2 - WaitSide / 2, h / 2 - WaitSide / 2);
        added->SetPicture(std::move(wait), FBGColor, false);
    }
    const int index = FLst->IndexOf(added);
    if (index >= 0)
        FLst->DrawItem(index);
    // Every tenth item asks for a repaint of the whole list, made once at the end of
    // the turn that added it.
    if (++FAdded % 10 == 0)
        FRepaintDue = true;
    return added;
}

void TExplorerListFiller::Apply(TGDIListItemPicture& Item, const TResult& Result)
{
    Item.SetPicture(TGPBitmap(Result.Picture), FBGColor, true);
    // Adds a line such as "640 x 480" below the name, type and size set by AddContent. Since it
    // appends, a second result with SizeHint for the same item would repeat the line.
    if (Result.SizeHint)
        Item.SetHint(Item.GetHint() + QLatin1Char('\n') + QString::number(Result.Width) + QStringLiteral(" x ") +
                     QString::number(Result.Height));
}

void TExplorerListFiller::Applied(int Count)
{
    // A turn that only applied pictures shows the items it drew; one that added a tenth
    // item draws the whole list again.
    if (FRepaintDue)
        RepaintList();
    else
        TListFiller::Applied(Count);
    FRepaintDue = false;
}

void TExplorerListFiller::Ended()
{
    // Brings in the items added since the last tenth one, before the owner hears of the end.
    RepaintList();
    if (OnFillEnded)
        OnFillEnded(this);
}

} // namespace velto
