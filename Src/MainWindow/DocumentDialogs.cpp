#include "MainWindow/DocumentDialogs.h"

#include "Formats/IOManager.h"
#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/CommandForwards.h"
#include "MainWindow/FormCapture.h"
#include "MainWindow/FormNewCursor.h"
#include "MainWindow/FormNewIcon.h"
#include "MainWindow/FormNewImage.h"
#include "MainWindow/FormNewToolbar.h"
#include "Services/Core/DialogService.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/WindowManager.h"

#include <QRadioButton>

namespace velto {

namespace {

template <class TForm> std::unique_ptr<TForm> MakeForm()
{
    return std::unique_ptr<TForm>(CreateForm<TForm>());
}

} // namespace

TDocumentDialogs::TDocumentDialogs() = default;

TDocumentDialogs::~TDocumentDialogs() = default;

std::optional<TNewIconChoice> TDocumentDialogs::NewIcon()
{
    auto form = MakeForm<TfrmNewIcon>();
    form->SetShowImages(false);
    if (form->ShowModal() != mrOk)
        return std::nullopt;
    return TNewIconChoice{form->IconWidth(), form->IconHeight(), form->IconBitCount(), form->rbMac->isChecked()};
}

std::optional<TNewCursorChoice> TDocumentDialogs::NewCursor(bool ShowImages)
{
    auto form = MakeForm<TfrmNewCursor>();
    form->SetShowImages(ShowImages);
    if (form->ShowModal() != mrOk)
        return std::nullopt;
    return TNewCursorChoice{form->CursorWidth(), form->CursorHeight(), form->CursorBitCount(),
                            form->rbCur->isChecked()};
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

std::optional<QRect> TDocumentDialogs::Capture(int Width, int Height)
{
    if (!FCapture)
        FCapture = std::make_unique<TfrmCapture>();
    FCapture->SetFrameSize(Width, Height);
    if (FCapture->ShowModal() != mrOk) {
        FCapture.reset();
        return std::nullopt;
    }
    return FCapture->FrameRect();
}

void ConnectDocumentCommands(TCommandCatalogue& Catalogue)
{
    const std::pair<const char*, bool (TIOManager::*)()> creators[] = {{"actNewIcon", &TIOManager::CreateNewIcon},
                                                                       {"actNewCursor", &TIOManager::CreateNewCursor},
                                                                       {"actNewImage", &TIOManager::CreateNewImage},
                                                                       {"actNewToolbar", &TIOManager::CreateNewToolbar},
                                                                       {"actCapture", &TIOManager::Capture}};
    for (const auto& [name, create] : creators)
        Catalogue.Connect(QString::fromLatin1(name), [create] {
            if (IOMngr)
                (IOMngr->*create)();
        });
    Catalogue.Connect(QStringLiteral("actCreateCur"), [] {
        if (!IOMngr || !WinMngr || !WinMngr->Selected() || !WinMngr->Selected()->GetImage())
            return;
        IOMngr->ImageToCur(*WinMngr->Selected()->GetImage());
    });
}

} // namespace velto
