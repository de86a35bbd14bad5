/*
 * Keeps a panel showing either the selected frame's palette entries or a computed colour field,
 * and passes colours both ways between that panel and ColorMngr. Notices from the window, image,
 * palette and colour subjects arrive in UpdateObserver; the first three lead to ShowPalette, which
 * refills the list only when it differs, and a colour notice leads to ColorChanged, which may
 * write the new colour into the selected entry. PaletteChanged is the guard both paths share: an
 * entry is rewritten only while list and palette agree. FormCreate must run before the settings or
 * the delayed undo step are used, and FormDestroy ends the subscriptions before it releases them.
 */
#include "Workspace/FormPalette.h"

#include "Formats/IOManager.h"
#include "Model/DataType.h"
#include "Model/GDIColors.h"
#include "Model/VTImage.h"
#include "Model/VTMultiImage.h"
#include "Model/VTPalette.h"
#include "Platform/GPBrush.h"
#include "Platform/GPFont.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Utilities.h"
#include "Services/Widgets/ThemeManager.h"
#include "Workspace/AppContext.h"
#include "Workspace/ColorManager.h"
#include "Workspace/DelayedHistoryStep.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDIList.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/PanelSeams.h"
#include "Workspace/SwatchesManager.h"
#include "Workspace/WindowManager.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>

namespace velto {

// Set near the end of FormCreate and cleared by FormDestroy, so it is still null while the
// constructor runs. It does not own the panel.
TfrmPalette* frmPalette = nullptr;

namespace {

// Positions in the small toolbar image list. The constructor stores them on the actions and
// SetImages reads them back whenever the icons are replaced.
constexpr int ImageOpen = 3;
constexpr int ImageSave = 4;

// The top byte of an ARGB value, so 0x80FF0000 gives 0x80. ColorChanged treats 0 as the
// transparent colour.
uint8_t Alpha(uint32_t Color)
{
    return uint8_t(Color >> 24);
}

// Packs an opaque ARGB value: (255, 128, 0) gives 0xFFFF8000. Each part must lie in 0 to 255,
// since nothing is masked and a larger value would spill into the neighbouring channel.
uint32_t Rgb(int R, int G, int B)
{
    return 0xFF000000u | uint32_t(R) << 16 | uint32_t(G) << 8 | uint32_t(B);
}

// The current window when it holds a document.
TfrmCanvas* DocumentWindow()
{
    TfrmCanvas* window = WinMngr ? WinMngr->Selected() : nullptr;
    return window && window->GetImage() ? window : nullptr;
}

// The selected frame of the current document when it has palette entries.
TVTImage* PaletteFrame(TfrmCanvas* Window)
{
    TVTImage* frame = Window ? Window->SelectedImage() : nullptr;
    // The count is checked as well because ColorChanged goes on to use the first or the last
    // entry, and neither exists in an empty palette.
    return frame && frame->HasPalette() && frame->FPalette && frame->FPalette->Count() > 0 ? frame : nullptr;
}

QString FileNamePart(const QString& FileName)
{
    return QFileInfo(FileName).fileName();
}

// Key and text are both converted from Latin-1, so neither may contain characters outside that
// set.
QString Message(const char* Key, const char* Text)
{
    return Lang.ReadMessage(QString::fromLatin1(Key), QString::fromLatin1(Text));
}

// The colour picker's number in the cursor table.
constexpr int PickerCursor = 5;

} // namespace

// Builds the controls, menus and handlers but subscribes to nothing. The settings do not exist yet
// at this point, so the colour field stays blank until FormCreate calls SelectPalette.
TfrmPalette::TfrmPalette(QWidget* parent) : TfrmBaseDockable(QStringLiteral("frmPalette"), parent)
{
    setWindowTitle(QStringLiteral("Palette"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    imgTransparent = new TGDIImage(this);
    imgTransparent->setObjectName(QStringLiteral("imgTransparent"));
    imgTransparent->setFixedWidth(16);
    imgTransparent->setToolTip(QStringLiteral("Transparent Color"));
    // Both colour fields show the colour picker's cursor.
    const QCursor picker = AppContext && AppContext->CursorMngr ? AppContext->CursorMngr->GetCursor(PickerCursor)
                                                                : QCursor(Qt::CrossCursor);
    imgTransparent->setCursor(picker);
    imgPal = new TGDIImage(this);
    imgPal->setObjectName(QStringLiteral("imgPal"));
    imgPal->setCursor(picker);
    // The list and the colour field take the same stretch in the layout and are shown in turn:
    // ShowPalette and ShowField hide one whenever they show the other. The list starts hidden
    // because it has no entries.
    lstPal = new TGDIList(this);
    lstPal->setObjectName(QStringLiteral("lstPal"));
    lstPal->SetAlwaysSelected(true);
    lstPal->SetShowTextAsHint(true);
    lstPal->SetAutoChangeChecker(true);
    lstPal->hide();
    layout->addWidget(imgTransparent);
    layout->addWidget(imgPal, 1);
    layout->addWidget(lstPal, 1);

    popPalette = new QMenu(this);
    popPalette->setObjectName(QStringLiteral("popPalette"));
    popPalettePal = new QMenu(this);
    popPalettePal->setObjectName(QStringLiteral("popPalettePal"));
    actNormalPalette = AddAction("actNormalPalette", QStringLiteral("Normal Palette"));
    actPalePalette = AddAction("actPalePalette", QStringLiteral("Pale Palette"));
    actGrayPalette = AddAction("actGrayPalette", QStringLiteral("Gray Palette"));
    actLoadPalette = AddAction("actLoadPalette", QStringLiteral("Load Palette"));
    actSavePalette = AddAction("actSavePalette", QStringLiteral("Save Palette"));
    actLoadPalette->setProperty("imageIndex", ImageOpen);
    actSavePalette->setProperty("imageIndex", ImageSave);
    // The action group is exclusive by default, so ticking one field kind unticks the others.
    auto* fields = new QActionGroup(this);
    const std::pair<QAction*, TPalettePictureType> kinds[] = {{actNormalPalette, TPalettePictureType::ptNormal},
                                                              {actPalePalette, TPalettePictureType::ptPale},
                                                              {actGrayPalette, TPalettePictureType::ptGray}};
    for (const auto& [action, kind] : kinds) {
        action->setCheckable(true);
        fields->addAction(action);
        popPalette->addAction(action);
        // The init-capture makes a copy of the kind for each handler; a structured binding cannot
        // be captured by its plain name in C++17.
        connect(action, &QAction::triggered, this, [this, kind = kind] { SelectPalette(kind); });
    }
    popPalettePal->addAction(actLoadPalette);
    popPalettePal->addAction(actSavePalette);
    connect(actLoadPalette, &QAction::triggered, this, [this] { LoadPaletteCommand(); });
    connect(actSavePalette, &QAction::triggered, this, [this] { SavePaletteCommand(); });
    Components().Add(popPalette);
    Components().Add(popPalettePal);

    imgPal->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(imgPal, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) { popPalette->popup(imgPal->mapToGlobal(At)); });
    lstPal->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstPal, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) { popPalettePal->popup(lstPal->mapToGlobal(At)); });

    imgPal->OnPaintFinished = [this](QObject*, TGPGraphics& Canvas) {
        // The fixed-size picture is stretched over the whole control, and FieldColorAt applies the
        // same scaling in reverse to find the colour under the mouse.
        if (!FPicture.isNull())
            Canvas.DrawImage(TGPBitmap(FPicture), TGPRectF{0, 0, float(imgPal->width()), float(imgPal->height())});
    };
    imgPal->OnMouseDown = [this](QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
        FieldPressed(Button, X, Y);
    };
    imgPal->OnMouseMove = [this](QObject*, Qt::MouseButtons, Qt::KeyboardModifiers, int X, int Y) {
        if (AppContext && AppContext->Info)
            AppContext->Info->ShowColor(FieldColorAt(X, Y));
    };
    imgPal->OnMouseLeave = [this](QObject*) { ClearInfo(); };
    // The strip's text lives in the control's canvas, so it has to be drawn again whenever that
    // canvas changes size.
    imgTransparent->OnCanvasResized = [this](QObject*) { DrawTransparentStrip(); };
    imgTransparent->OnMouseDown = [this](QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers, int, int) {
        TransparentPressed(Button);
    };
    imgTransparent->OnMouseEnter = [](QObject*) {
        if (AppContext && AppContext->Info)
            AppContext->Info->ShowColor(TColorMngr::Transparent);
    };
    imgTransparent->OnMouseLeave = [this](QObject*) { ClearInfo(); };
    lstPal->OnMouseLeave = [this](QObject*) { ClearInfo(); };
    lstPal->OnItemClicked = [this](QObject*, int Index, Qt::MouseButton Button) { ItemClicked(Index, Button); };
    // Built-in icons serve until ApplyTheme finds a loaded theme to replace them.
    SetImages(TThemeManager::BuiltInList(TThemeList::tlSmallToolbar));
}

TfrmPalette::~TfrmPalette()
{
    FormDestroy();
}

QAction* TfrmPalette::AddAction(const char* Name, const QString& Caption)
{
    auto* action = new QAction(Caption, this);
    action->setObjectName(QString::fromLatin1(Name));
    Components().Add(action);
    return action;
}

void TfrmPalette::SetImages(const TPngImageList& Images)
{
    for (QAction* action : {actLoadPalette, actSavePalette})
        action->setIcon(Images.Icon(action->property("imageIndex").toInt()));
}

// FormCreate attaches to this set and FormDestroy detaches from it, so a subject added here is
// handled at both ends. A manager that is null at the time of the call is left out. The colour
// manager is appended last because the assignment above it replaces the vector's contents.
std::vector<TSubject*> TfrmPalette::Subjects() const
{
    std::vector<TSubject*> subjects;
    if (SubjectMngr)
        subjects = {SubjectMngr->FWindowSelected.get(), SubjectMngr->FImageSelected.get(),
                    SubjectMngr->FPaletteChanged.get(), SubjectMngr->FWindowClosed.get()};
    if (ColorMngr)
        subjects.push_back(ColorMngr);
    return subjects;
}

// The order matters. The settings must exist before SelectPalette reads the stored field kind, and
// the entry step before a subject can call back into ColorChanged. ShowField runs explicitly
// because ShowPalette returns early when both the list and the palette are empty, which would
// leave the menus and actions unset.
void TfrmPalette::FormCreate()
{
    TfrmBaseDockable::FormCreate();
    FSetting = std::make_unique<TFrmPaletteSetting>();
    FEntryStep =
        std::make_unique<TDelayedHistoryStep>(QStringLiteral("frmPalette"), QStringLiteral("actPalette"), htImage);
    SelectPalette(FSetting->PaletteType);
    ShowField();
    for (TSubject* subject : Subjects())
        subject->Attach(this);
    frmPalette = this;
    ShowCurrentPalette();
}

void TfrmPalette::FormDestroy()
{
    // Runs at most once, and does nothing when FormCreate never ran. The destructor calls it too,
    // so an earlier explicit call is harmless.
    if (FDestroyed || !FSetting)
        return;
    FDestroyed = true;
    if (frmPalette == this)
        frmPalette = nullptr;
    // Detaching comes before the resets because a late colour notice would reach ColorChanged,
    // which uses FEntryStep. After the resets, Setting() and EntryStep() have nothing to refer to
    // and must not be called.
    for (TSubject* subject : Subjects())
        subject->Detach(this);
    FEntryStep.reset();
    FSetting.reset();
    lstPal->OnItemClicked = nullptr;
    lstPal->OnMouseLeave = nullptr;
}

void TfrmPalette::ApplyTheme()
{
    if (ThemeMngr && ThemeMngr->Loaded())
        SetImages(ThemeMngr->SmallToolbar);
}

void TfrmPalette::OnLanguageChanged()
{
    DrawTransparentStrip();
}

// The cast is unchecked, so this list may hold nothing but TGDIListItemColor items; ShowPalette
// fills it through TSwatchesMngr::AddItem.
TGDIListItemColor* TfrmPalette::Entry(int Index) const
{
    return static_cast<TGDIListItemColor*>(lstPal->GetItem(Index));
}

// Gives -1 when nothing is selected, which callers test before they use the index.
int TfrmPalette::SelectedIndex() const
{
    TGDIListItem* item = lstPal->GetSelectedItem(0);
    return item ? lstPal->IndexOf(item) : -1;
}

void TfrmPalette::ClearInfo()
{
    if (AppContext && AppContext->Info)
        AppContext->Info->ClearAll();
}

void TfrmPalette::UpdateObserver(TSubject* Subject)
{
    // Colour changes are tested first because they need no SubjectMngr, while every comparison
    // further down reads its members.
    if (ColorMngr && Subject == ColorMngr) {
        ColorChanged();
        return;
    }
    if (!SubjectMngr)
        return;
    if (Subject == SubjectMngr->FWindowSelected.get() || Subject == SubjectMngr->FImageSelected.get() ||
        Subject == SubjectMngr->FPaletteChanged.get()) {
        // Without a document these notices leave the list as it is; emptying it is left to the
        // window-closed branch, once no window remains.
        if (DocumentWindow())
            ShowCurrentPalette();
    } else if (Subject == SubjectMngr->FWindowClosed.get()) {
        if (!WinMngr || WinMngr->GetCount() == 0) {
            lstPal->Clear();
            ShowField();
        }
    }
}

void TfrmPalette::ShowCurrentPalette()
{
    TfrmCanvas* window = DocumentWindow();
    TVTImage* frame = window ? window->SelectedImage() : nullptr;
    ShowPalette(frame && frame->HasPalette() ? frame->FPalette.get() : nullptr);
}

// Switches the controls, actions and header menu but does not empty the list. Callers must have
// done that already: with old entries left in place, PaletteChanged could report no difference and
// the list would stay hidden for a frame that has a palette.
void TfrmPalette::ShowField()
{
    lstPal->hide();
    imgPal->show();
    for (QAction* action : {actNormalPalette, actPalePalette, actGrayPalette})
        action->setEnabled(true);
    for (QAction* action : {actLoadPalette, actSavePalette})
        action->setEnabled(false);
    SetPopupMenu(popPalette);
}

bool TfrmPalette::PaletteChanged(const TVTPalette* Palette) const
{
    // No palette counts as zero entries, so null against an empty list is no change. The count is
    // compared first, which also keeps the loop's index valid for both sides.
    const int count = Palette ? Palette->Count() : 0;
    if (count != lstPal->GetCount())
        return true;
    // The list stores its colours opaque, so the palette's colours are made opaque before
    // comparing; otherwise a differing alpha alone would look like a change each time.
    for (int i = 0; i < count; ++i)
        if (Entry(i)->Color() != TGDIColors::MakeOpaque(Palette->GetPalette(i)))
            return true;
    return false;
}

void TfrmPalette::ShowPalette(const TVTPalette* Palette)
{
    if (!PaletteChanged(Palette))
        return;
    const bool empty = !Palette || Palette->Count() == 0;
    lstPal->ClearBatch();
    if (empty) {
        lstPal->RefreshScrolbar();
        ShowField();
        return;
    }
    imgPal->hide();
    lstPal->show();
    for (QAction* action : {actNormalPalette, actPalePalette, actGrayPalette})
        action->setEnabled(false);
    for (QAction* action : {actLoadPalette, actSavePalette})
        action->setEnabled(true);
    SetPopupMenu(popPalettePal);
    // The list is filled completely before the drawing colours are touched below. A notice from
    // that change ends in ColorChanged, which compares list and palette and would start over on a
    // half-filled list.
    for (int i = 0; i < Palette->Count(); ++i) {
        const uint32_t color = TGDIColors::MakeOpaque(Palette->GetPalette(i));
        TSwatchesMngr::AddItem(*lstPal, color, TGDIColors::ColorToHTML(color));
    }
    lstPal->RefreshScrolbar();
    lstPal->DrawItems();
    if (!ColorMngr)
        return;
    SelectColor(ColorMngr->GetColor());
    // Drawing colours that the palette lacks are moved into it: the foreground to the first entry,
    // the background to the last. With a palette of black and white and a red foreground, the
    // foreground becomes black. The transparent colour is left alone, as it is valid with any
    // palette.
    const uint32_t fg = ColorMngr->FGColor();
    if (Palette->GetPaletteIndex(fg) < 0 && fg != TColorMngr::Transparent)
        ColorMngr->SetFGColor(Palette->GetPalette(0));
    const uint32_t bg = ColorMngr->BGColor();
    if (Palette->GetPaletteIndex(bg) < 0 && bg != TColorMngr::Transparent)
        ColorMngr->SetBGColor(Palette->GetPalette(Palette->Count() - 1));
    // Selects again because the selected drawing colour may just have been replaced.
    SelectColor(ColorMngr->GetColor());
}

void TfrmPalette::SelectColor(uint32_t Color)
{
    // An entry that already has the colour stays selected even if it is not the first such entry.
    // When entries 2 and 7 are both black and 7 is selected, asking for black keeps 7, so a later
    // edit rewrites the entry the user chose.
    const int selected = SelectedIndex();
    if (selected >= 0 && Entry(selected)->Color() == Color)
        return;
    lstPal->UnSelectAll();
    // Entries are opaque, so a colour with alpha 0 matches none and the list ends up without a
    // selection.
    for (int i = 0; i < lstPal->GetCount(); ++i)
        if (Entry(i)->Color() == Color) {
            lstPal->Select(Entry(i));
            break;
        }
    lstPal->DrawItems();
    lstPal->InnerImage()->Repaint();
}

void TfrmPalette::ItemClicked(int Index, Qt::MouseButton Button)
{
    TGDIListItemColor* item = Entry(Index);
    if (!item || !ColorMngr)
        return;
    if (Button == Qt::LeftButton) {
        ColorMngr->SetColor(item->Color());
    } else if (Button == Qt::MiddleButton) {
        // The click may have moved the selection to the entry meant for the background. While the
        // foreground is the selected drawing colour, its own entry is selected again, so that the
        // next foreground change rewrites that entry and not the clicked one.
        if (ColorMngr->SelectedColor() == 0)
            SelectColor(ColorMngr->GetColor());
        ColorMngr->SetBGColor(item->Color());
    }
}

// Works in stages: make sure the list mirrors the palette, settle which entry is meant, rewrite it
// if the selected drawing colour is the one that changed, then bring both drawing colours back
// into the palette. Nothing happens in quick mask mode or for a frame without entries.
void TfrmPalette::ColorChanged()
{
    TfrmCanvas* window = DocumentWindow();
    TVTImage* frame = PaletteFrame(window);
    if (!frame || window->GetQuickMaskMode() || !ColorMngr)
        return;
    const uint32_t current = ColorMngr->GetColor();
    if (FRewriteSuspended) {
        SelectColor(current);
        return;
    }
    TVTPalette& palette = *frame->FPalette;
    // Entries are rewritten only through the list that shows them.
    if (PaletteChanged(&palette)) {
        ShowPalette(&palette);
        return;
    }
    // With nothing selected, for instance after the transparent colour, an opaque colour is
    // assigned to an end of the list: the first entry for a foreground change, the last otherwise.
    // ShowPalette uses the same ends.
    if (SelectedIndex() < 0 && Alpha(current) != 0)
        lstPal->Select(Entry((ColorMngr->LastChanged() & ctFG) ? 0 : lstPal->GetCount() - 1));
    if (Alpha(current) == 0)
        lstPal->UnSelectAll();
    const int selected = SelectedIndex();
    if (selected >= 0 && selected < palette.Count()) {
        const TColorType slot = ColorMngr->SelectedColor() == 0 ? ctFG : ctBG;
        // Setting the other drawing colour must not edit the selected entry. A middle click while
        // the foreground is selected reports ctBG, the slot is ctFG, and the entry stays as it
        // was.
        if ((ColorMngr->LastChanged() & slot) && palette.GetPalette(selected) != current) {
            palette.ChangeColor(selected, current, frame->FBitmap);
            // The list item is updated together with the palette. Otherwise PaletteChanged would
            // see a difference at the next colour change, and that change would refill the list
            // instead of editing the entry.
            Entry(selected)->SetColor(TGDIColors::MakeOpaque(current));
            window->SetModified(true);
            FEntryStep->Hold(*window, frame);
        }
        lstPal->DrawItem(selected);
        lstPal->InnerImage()->Repaint();
        window->Render(true);
        if (SubjectMngr)
            SubjectMngr->FImageChanged->Notify();
        // The rewrite may have removed the colour the other slot was using. If both were red and
        // the foreground turned the only red entry blue, the background is no longer found and
        // becomes blue too.
        const uint32_t fg = ColorMngr->FGColor();
        const uint32_t bg = ColorMngr->BGColor();
        if (Alpha(fg) != 0 && palette.GetPaletteIndex(fg) < 0)
            ColorMngr->SetFGColor(bg);
        else if (Alpha(bg) != 0 && palette.GetPaletteIndex(bg) < 0)
            ColorMngr->SetBGColor(fg);
    }
    SelectColor(ColorMngr->GetColor());
}

void TfrmPalette::SelectPalette(TPalettePictureType Kind)
{
    FPictureType = Kind;
    FPicture = FieldPicture(Kind);
    // There are no settings before FormCreate or after FormDestroy; the field still changes then,
    // but the choice is not stored.
    if (FSetting)
        FSetting->PaletteType = Kind;
    QAction* ticked = Kind == TPalettePictureType::ptPale   ? actPalePalette
                      : Kind == TPalettePictureType::ptGray ? actGrayPalette
                                                            : actNormalPalette;
    // setChecked does not emit triggered, so ticking the action here does not call back into this
    // method.
    ticked->setChecked(true);
    imgPal->Repaint();
}

QImage TfrmPalette::FieldPicture(TPalettePictureType Kind)
{
    QImage picture(FieldSize, FieldSize, QImage::Format_ARGB32);
    const int last = FieldSize - 1;
    for (int y = 0; y < FieldSize; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(picture.scanLine(y));
        for (int x = 0; x < FieldSize; ++x) {
            // Hue falls across the width: red, magenta, blue, cyan, green, yellow, red.
            int r = 128;
            int g = 128;
            int b = 128;
            if (Kind != TPalettePictureType::ptGray) {
                // Six sectors of 255 steps each. With a last column of 199, x = 0 gives 1530 and x
                // = 199 gives 0, both pure red; x = 100 gives 761, which is sector 2 with f = 251,
                // or (0, 255, 251), close to cyan.
                const int hue = (6 * 255 * (last - x)) / last; // 0 .. 1530
                // Hue 1530 divides to 6, one past the table. Limiting it to 5 leaves f = 255, and
                // the last row then yields (255, 0, 0).
                const int sector = std::min(hue / 255, 5);
                const int f = hue - sector * 255;
                const int rgb[6][3] = {{255, f, 0},       {255 - f, 255, 0}, {0, 255, f},
                                       {0, 255 - f, 255}, {f, 0, 255},       {255, 0, 255 - f}};
                r = rgb[sector][0];
                g = rgb[sector][1];
                b = rgb[sector][2];
                if (Kind == TPalettePictureType::ptPale) {
                    // Averaging with white lifts the range from 0..255 to 127..255.
                    r = (r + 255) / 2;
                    g = (g + 255) / 2;
                    b = (b + 255) / 2;
                }
            }
            // Black at the top, the colour in the middle, white at the bottom.
            const int t = (2 * 255 * y) / last; // 0 .. 510
            // Up to 255 the colour is scaled from black, beyond that it is blended towards white.
            // For c = 128, t = 0 gives 0, t = 255 gives 128 and t = 510 gives 255.
            auto shade = [t](int c) { return t <= 255 ? c * t / 255 : c + (255 - c) * (t - 255) / 255; };
            row[x] = Rgb(shade(r), shade(g), shade(b));
        }
    }
    return picture;
}

uint32_t TfrmPalette::FieldColorAt(int X, int Y) const
{
    // Protects the divisions below from a control without width or height, and covers the time
    // before a picture exists; opaque black stands in for the colour.
    if (FPicture.isNull() || imgPal->width() <= 0 || imgPal->height() <= 0)
        return 0xFF000000u;
    // Scales from control to picture pixels: in a control 400 wide, X = 100 reads column 50 of
    // 200. The clamp keeps positions outside the control, as can occur while a button is held, on
    // the nearest edge pixel.
    const int px = std::clamp(X * FPicture.width() / imgPal->width(), 0, FPicture.width() - 1);
    const int py = std::clamp(Y * FPicture.height() / imgPal->height(), 0, FPicture.height() - 1);
    return TGDIColors::MakeOpaque(FPicture.pixel(px, py));
}

void TfrmPalette::FieldPressed(Qt::MouseButton Button, int X, int Y)
{
    if (!ColorMngr)
        return;
    const uint32_t color = FieldColorAt(X, Y);
    if (Button == Qt::LeftButton)
        ColorMngr->SetColor(color);
    else if (Button == Qt::MiddleButton)
        ColorMngr->SetBGColor(color);
}

void TfrmPalette::TransparentPressed(Qt::MouseButton Button)
{
    if (!ColorMngr)
        return;
    if (Button == Qt::LeftButton)
        ColorMngr->SetColor(TColorMngr::Transparent);
    else if (Button == Qt::MiddleButton)
        ColorMngr->SetBGColor(TColorMngr::Transparent);
}

void TfrmPalette::DrawTransparentStrip()
{
    TGPGraphics* canvas = imgTransparent->GetCanvas();
    if (!canvas)
        return;
    // The transform stays set on the canvas between calls, so it is reset before drawing and again
    // afterwards; otherwise the rotation would add up from one redraw to the next.
    canvas->ResetTransform();
    canvas->Clear(TColorMngr::Transparent);
    // Turned a quarter clockwise about (5, 16), the text reads downwards along the strip;
    // its box is moved up by 10 pixels so the letters' tops stand at the strip's right edge.
    canvas->TranslateTransform(5, 16);
    canvas->RotateTransform(90);
    canvas->DrawString(Message("msgTransp", "Transparent"), TGPFont(QStringLiteral("DejaVu Sans"), 12), {0, -10},
                       TGPSolidBrush(0xFF000000u));
    canvas->ResetTransform();
    imgTransparent->Repaint();
}

bool TfrmPalette::LoadPalette(const QString& FileName, TVTPalette& Palette)
{
    const std::optional<TPalette> file = TSwatchesMngr::ReadSwatchFile(FileName, true);
    if (!file)
        return false;
    // The palette keeps its size whatever the file holds. A file of 256 colours fills a 16-entry
    // palette with its first 16, and a file of 4 leaves entries 4 to 15 unchanged. The message
    // names the file's count in both cases.
    const uint32_t n = uint32_t(Palette.Count());
    const uint32_t m = file->ColorNumber();
    if (m != n) {
        const QString text =
            m > n ? Message("msgManyColors", "The palette contains %i1 colors, some colors were ignored.")
                  : Message("msgFewColors", "The palette was containing only %i1 colors.");
        ShowMessageDlg(ReplacePlaceholder(text, QStringLiteral("%i1"), QString::number(m)), TMsgDlgType::mtInformation,
                       TMsgDlgBtn::mbOK);
    }
    for (uint32_t i = 0; i < std::min(n, m); ++i)
        Palette.SetPalette(int(i), TGDIColors::MakeOpaque(file->GetColor(i)));
    return true;
}

// Entries are written as the palette holds them, without being made opaque, and Kind alone picks
// the format; the extension in FileName is not consulted here.
bool TfrmPalette::SavePalette(const QString& FileName, const TVTPalette& Palette, TPaletteType Kind)
{
    TPalette file(true);
    file.SetColorNumber(uint32_t(Palette.Count()));
    for (int i = 0; i < Palette.Count(); ++i)
        file.SetColor(uint32_t(i), Palette.GetPalette(i));
    return file.SaveToFile(FileName, Kind);
}

TFileRequest TfrmPalette::OpenRequest() const
{
    TFileRequest request;
    request.Title = Message("msgLoadPalette", "Load Palette");
    request.Kind = TFileDialogKind::fkOpen;
    request.Folder = TPathUtilities::GetPalettesPath();
    request.DefaultSuffix = QStringLiteral("aco");
    request.Filters = {
        {Message("msgAllPal", "All supported palette files") + QStringLiteral(" (*.aco; *.act; *.pal)"),
         {QStringLiteral("*.aco"), QStringLiteral("*.act"), QStringLiteral("*.pal")}},
        {Message("msgAco", "Swatches") + QStringLiteral(" (*.aco)"), {QStringLiteral("*.aco")}},
        {Message("msgAct", "Adobe Color Table") + QStringLiteral(" (*.act)"), {QStringLiteral("*.act")}},
        {Message("msgPal", "Microsoft Palette File") + QStringLiteral(" (*.pal)"), {QStringLiteral("*.pal")}}};
    request.FilterIndex = 1;
    return request;
}

TFileRequest TfrmPalette::SaveRequest() const
{
    TFileRequest request;
    request.Title = Message("msgSavePalette", "Save Palette");
    request.Kind = TFileDialogKind::fkSave;
    request.Folder = TPathUtilities::GetPalettesPath();
    request.FileName = Message("msgUntitled", "Untitled");
    // The order of these filters must match the extension table in SavePaletteCommand, which turns
    // the chosen filter's number, counted from 1, into the file's suffix.
    request.Filters = {
        {Message("msgPal", "Microsoft Palette File") + QStringLiteral(" (*.pal)"), {QStringLiteral("*.pal")}},
        {Message("msgAct", "Adobe Color Table") + QStringLiteral(" (*.act)"), {QStringLiteral("*.act")}},
        {Message("msgAco", "Swatches") + QStringLiteral(" (*.aco)"), {QStringLiteral("*.aco")}}};
    request.FilterIndex = 1;
    return request;
}

void TfrmPalette::LoadPaletteCommand()
{
    TfrmCanvas* window = DocumentWindow();
    TVTImage* frame = PaletteFrame(window);
    if (!frame || !DialogService())
        return;
    // An entry edit still waiting for its pause is settled first, so that it does not end up in
    // the history after the load or mixed with it.
    FEntryStep->Flush();
    const std::optional<TFileAnswer> answer = DialogService()->AskFile(OpenRequest());
    if (!answer || answer->FileNames.isEmpty())
        return;
    QString fileName = answer->FileNames.front();
    if (!TIOManager::IsFileOK(fileName))
        return;
    // The dialog may have run events that closed the window or changed its frame.
    if (DocumentWindow() != window || PaletteFrame(window) != frame)
        return;
    if (!LoadPalette(fileName, *frame->FPalette))
        return;
    // The palette has already been changed in place; the steps from here on update what depends on
    // it, and the history step is added once the frame holds its new state.
    if (DataTypeMngr)
        DataTypeMngr->NewPalette(*frame);
    window->SetModified(true);
    window->Render(true);
    if (HistoryMngr)
        HistoryMngr->AddToHistory(QStringLiteral("frmPalette"), QStringLiteral("actLoadPalette"), htAllImages);
    // The list is not refilled directly: the palette notice comes back through UpdateObserver to
    // ShowCurrentPalette, which finds the difference and lists the new entries.
    if (SubjectMngr) {
        SubjectMngr->FImageChanged->Notify();
        SubjectMngr->FPaletteChanged->Notify();
    }
}

void TfrmPalette::SavePaletteCommand()
{
    TfrmCanvas* window = DocumentWindow();
    TVTImage* frame = PaletteFrame(window);
    if (!frame || !DialogService())
        return;
    const std::optional<TFileAnswer> answer = DialogService()->AskFile(SaveRequest());
    if (!answer || answer->FileNames.isEmpty())
        return;
    static const char* const extensions[] = {".pal", ".act", ".aco"};
    // Keeps the table index within 0 to 2 whatever filter number the dialog returns.
    const int filter = std::clamp(answer->FilterIndex, 1, 3);
    const QFileInfo chosen(answer->FileNames.front());
    // The chosen filter decides the suffix, replacing the one typed: "Sky.act" with the first
    // filter becomes "Sky.pal".
    const QString fileName =
        chosen.dir().filePath(chosen.completeBaseName() + QString::fromLatin1(extensions[filter - 1]));
    // The existence check has to follow the suffix change, as the final name can differ from the
    // one picked in the dialog.
    if (QFileInfo::exists(fileName)) {
        const QString question = ReplacePlaceholder(Message("msgSaveFile", "The file %s already exists. Overwrite?"),
                                                    QStringLiteral("%s"), FileNamePart(fileName));
        if (ShowMessageDlg(question, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != mrYes)
            return;
    }
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    const TPaletteType kind = suffix == QLatin1String("aco") ? ptAco : suffix == QLatin1String("act") ? ptAct : ptPal;
    // The frame may have gone while the questions were open.
    if (PaletteFrame(DocumentWindow()) != frame)
        return;
    if (!SavePalette(fileName, *frame->FPalette, kind))
        ShowMessageDlg(ReplacePlaceholder(Message("msgErrorSave", "Cannot save file %s!"), QStringLiteral("%s"),
                                          FileNamePart(fileName)),
                       TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
}

} // namespace velto
