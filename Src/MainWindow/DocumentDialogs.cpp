/*
 * Asks the user for document settings through modal forms and returns the answers as plain values,
 * with an empty optional for any result but mrOk. A form is made, preset, run and read while it
 * still exists, then freed on return; Capture is the exception and keeps its form in FCapture
 * between calls. ConnectDocumentCommands works from the other end: it ties catalogue commands to
 * the IO manager and to the properties form.
 */
#include "MainWindow/DocumentDialogs.h"

#include "Formats/IOManager.h"
#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/CommandForwards.h"
#include "MainWindow/FormAuthor.h"
#include "MainWindow/FormCapture.h"
#include "MainWindow/FormDelete.h"
#include "MainWindow/FormFrameRate.h"
#include "MainWindow/FormHotSpot.h"
#include "MainWindow/FormNewCursor.h"
#include "MainWindow/FormNewIcon.h"
#include "MainWindow/FormNewImage.h"
#include "MainWindow/FormNewToolbar.h"
#include "MainWindow/FormProperties.h"
#include "MainWindow/FormSnapshot.h"
#include "MainWindow/FormTest.h"
#include "MainWindow/FormToolbarTranspCol.h"
#include "Services/Core/DialogService.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/NumericEdit.h"
#include "Workspace/WindowManager.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace velto {

namespace {

// Takes ownership of the form, which is destroyed when the calling method returns. Results must
// therefore be values, never references or pointers into the form.
template <class TForm> std::unique_ptr<TForm> MakeForm()
{
    return std::unique_ptr<TForm>(CreateForm<TForm>());
}

// The values fill the struct by position. Width and height are easy to swap without any error from
// the compiler.
TNewIconChoice IconChoice(const TfrmNewIcon& Form)
{
    return {Form.IconWidth(), Form.IconHeight(), Form.IconBitCount(), Form.rbMac->isChecked()};
}

// The last flag is true for rbCur, while in IconChoice it is true for rbMac.
TNewCursorChoice CursorChoice(const TfrmNewCursor& Form)
{
    return {Form.CursorWidth(), Form.CursorHeight(), Form.CursorBitCount(), Form.rbCur->isChecked()};
}

// The listed frame the new one is drawn from, when "from image" is ticked.
template <class TForm> std::optional<int> SourceOf(const TForm& Form)
{
    const int index = Form.SelectedImage();
    // Index 0 is a valid frame, so only negative values mean that no frame is selected. A ticked
    // box with index -1 still gives no source.
    if (!Form.cbFromImage->isChecked() || index < 0)
        return std::nullopt;
    return index;
}

} // namespace

// Defined here, where TfrmCapture is a complete type: the header only declares it, and unique_ptr
// needs the full class to delete it.
TDocumentDialogs::TDocumentDialogs() = default;

TDocumentDialogs::~TDocumentDialogs() = default;

std::optional<TNewIconChoice> TDocumentDialogs::NewIcon()
{
    auto form = MakeForm<TfrmNewIcon>();
    form->SetShowImages(false);
    if (form->ShowModal() != mrOk)
        return std::nullopt;
    return IconChoice(*form);
}

std::optional<TNewCursorChoice> TDocumentDialogs::NewCursor(bool ShowImages)
{
    auto form = MakeForm<TfrmNewCursor>();
    form->SetShowImages(ShowImages);
    if (form->ShowModal() != mrOk)
        return std::nullopt;
    return CursorChoice(*form);
}

// The result has two levels of emptiness: an empty outer optional means the dialog was cancelled,
// an empty source inside it means the new frame is not drawn from a listed one.
std::optional<TNewIconImageChoice> TDocumentDialogs::NewIconImage(const TVTMultiImage& Doc, bool Mac)
{
    auto form = MakeForm<TfrmNewIcon>();
    // The hidden type buttons still decide which sizes are offered.
    (Mac ? form->rbMac : form->rbWin)->setChecked(true);
    form->SetShowImages(true);
    form->FillImages(Doc);
    if (form->ShowModal() != mrOk)
        return std::nullopt;
    return TNewIconImageChoice{IconChoice(*form), SourceOf(*form)};
}

std::optional<TNewCursorImageChoice> TDocumentDialogs::NewCursorImage(const TVTMultiImage& Doc, int MaxSide)
{
    auto form = MakeForm<TfrmNewCursor>();
    form->SetShowImages(true);
    // The limit is set before the form runs, so it applies to what the user can choose rather than
    // to the result afterwards.
    form->SetMaximum(MaxSide);
    form->FillImages(Doc);
    if (form->ShowModal() != mrOk)
        return std::nullopt;
    return TNewCursorImageChoice{CursorChoice(*form), SourceOf(*form)};
}

std::optional<TNewIconChoice> TDocumentDialogs::NewIconFormat(bool Mac)
{
    // The type is preset from Mac and comes back in the last field of the choice.
    auto form = MakeForm<TfrmNewIcon>();
    (Mac ? form->rbMac : form->rbWin)->setChecked(true);
    form->HideTypeAndImages();
    if (form->ShowModal() != mrOk)
        return std::nullopt;
    return IconChoice(*form);
}

std::optional<TNewCursorChoice> TDocumentDialogs::NewCursorFormat(int MaxSide)
{
    auto form = MakeForm<TfrmNewCursor>();
    form->HideTypeAndImages();
    form->SetMaximum(MaxSide);
    if (form->ShowModal() != mrOk)
        return std::nullopt;
    return CursorChoice(*form);
}

std::optional<TNewImageChoice> TDocumentDialogs::NewImage()
{
    auto form = MakeForm<TfrmNewImage>();
    if (form->ShowModal() != mrOk)
        return std::nullopt;
    return TNewImageChoice{form->ImageWidth(), form->ImageHeight(), form->BKColor()};
}

std::optional<TNewToolbarChoice> TDocumentDialogs::NewToolbar()
{
    auto form = MakeForm<TfrmNewToolbar>();
    if (form->ShowModal() != mrOk)
        return std::nullopt;
    return TNewToolbarChoice{form->ToolbarWidth(), form->ToolbarHeight(), form->ToolbarBitCount()};
}

// After mrOk the form stays alive, so the next call goes on with the same one. Any other result
// destroys it, and the following call starts with a new form.
std::optional<QRect> TDocumentDialogs::Capture(int Width, int Height)
{
    if (!FCapture)
        FCapture = std::make_unique<TfrmCapture>();
    // Set on each call, because a kept form may still have the size of the previous capture.
    FCapture->SetFrameSize(Width, Height);
    if (FCapture->ShowModal() != mrOk) {
        FCapture.reset();
        return std::nullopt;
    }
    return FCapture->FrameRect();
}

// Confirming with no frame selected is not the same as cancelling: callers must expect an empty
// list as well as an empty optional.
std::optional<std::vector<int>> TDocumentDialogs::DeleteImages(const TVTMultiImage& Doc)
{
    auto form = MakeForm<TfrmDelete>();
    form->FillFrames(Doc);
    if (form->ShowModal() != mrOk)
        return std::nullopt;
    return form->SelectedFrames();
}

std::optional<QPoint> TDocumentDialogs::HotSpot(QPoint Current, QPoint Max)
{
    auto form = MakeForm<TfrmHotSpot>();
    form->SetHotSpot(Current.x(), Current.y(), Max.x(), Max.y());
    if (form->ShowModal() != mrOk)
        return std::nullopt;
    return QPoint(form->edtX->GetInteger(), form->edtY->GetInteger());
}

// Both texts are returned as they stand in the boxes, without trimming and even when unchanged.
// Current is left alone, so after a cancel the caller still has the old values.
std::optional<TAuthorChoice> TDocumentDialogs::Author(const TAuthorChoice& Current)
{
    auto form = MakeForm<TfrmAuthor>();
    form->edtName->setText(Current.Name);
    form->edtAuthor->setText(Current.Author);
    if (form->ShowModal() != mrOk)
        return std::nullopt;
    return TAuthorChoice{form->edtName->text(), form->edtAuthor->text()};
}

std::optional<std::vector<double>> TDocumentDialogs::FrameRates(const TVTMultiImage& Ani, int StartFrame)
{
    auto form = MakeForm<TfrmFrameRate>();
    form->FillFrames(Ani, StartFrame);
    if (form->ShowModal() != mrOk)
        return std::nullopt;
    // Copies the list out of the form, which is freed on return.
    return form->Frames;
}

std::optional<uint32_t> TDocumentDialogs::ToolbarTransparentColor(const TVTImage& Frame, uint32_t Color)
{
    auto form = MakeForm<TfrmToobarTranspCol>();
    form->SetFrame(Frame);
    // Sets the top byte and leaves the lower 24 bits alone: 0x00C0C0C0 becomes 0xFFC0C0C0. The
    // colour returned below is passed on as the form gives it, without restoring the caller's top
    // byte.
    form->SetSelectedColor(Color | 0xFF000000u);
    if (form->ShowModal() != mrOk)
        return std::nullopt;
    return form->GetSelectedColor();
}

void TDocumentDialogs::CursorTest(const QString& FileName)
{
    auto form = MakeForm<TfrmTest>();
    form->SetFileName(FileName);
    form->ShowModal();
}

void TDocumentDialogs::Snapshot()
{
    // The temporary owner lives until the end of the statement, so the form outlasts ShowModal and
    // is freed right after it.
    MakeForm<TfrmSnapshot>()->ShowModal();
}

void ConnectDocumentCommands(TCommandCatalogue& Catalogue)
{
    // The creators share one signature, so a single loop can connect them. Their bool results are
    // dropped.
    const std::pair<const char*, bool (TIOManager::*)()> creators[] = {{"actNewIcon", &TIOManager::CreateNewIcon},
                                                                       {"actNewCursor", &TIOManager::CreateNewCursor},
                                                                       {"actNewImage", &TIOManager::CreateNewImage},
                                                                       {"actNewToolbar", &TIOManager::CreateNewToolbar},
                                                                       {"actCapture", &TIOManager::Capture}};
    // The lambda holds its own copy of the member pointer, since it runs long after this local
    // array is gone.
    for (const auto& [name, create] : creators)
        Catalogue.Connect(QString::fromLatin1(name), [create = create] {
            // Tested when the command is triggered, not when it is connected, so commands may be
            // connected before the manager exists.
            if (IOMngr)
                (IOMngr->*create)();
        });
    // Properties frees itself when it closes.
    Catalogue.Connect(QStringLiteral("actProperties"), [] {
        // A form that is already open makes the command do nothing. No unique_ptr is used here, as
        // a second owner would delete the form twice.
        if (!frmProperties)
            CreateForm<TfrmProperties>()->ShowModal();
    });
    Catalogue.Connect(QStringLiteral("actCreateCur"), [] {
        // Each test guards the next call in the chain. Without a selected window that has an image
        // the command does nothing.
        if (!IOMngr || !WinMngr || !WinMngr->Selected() || !WinMngr->Selected()->GetImage())
            return;
        IOMngr->ImageToCur(*WinMngr->Selected()->GetImage());
    });
}

} // namespace velto
