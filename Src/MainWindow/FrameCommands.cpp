/*
 * Ties named commands of the catalogue to the clipboard, image and file managers. Most come from
 * tables that pair a name with a member function or its arguments, and those with steps of their
 * own are connected singly. The handlers look up their manager, and the selected window's document
 * where they need it, at the moment they run, and do nothing if it is absent. Connecting may
 * therefore happen before the managers exist.
 */
#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/CommandForwards.h"

#include "Formats/IOManager.h"
#include "Workspace/ClipboardManager.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/ImageManager.h"
#include "Workspace/SelectionManager.h"
#include "Workspace/WindowManager.h"

#include <QClipboard>
#include <QGuiApplication>

#include <utility>

namespace velto {

namespace {

// Asked anew for each command, because the selected window changes between them. Callers have to
// test for null, which is the answer when no window is selected.
TVTMultiImage* CurrentDocument()
{
    return WinMngr && WinMngr->Selected() ? WinMngr->Selected()->GetImage() : nullptr;
}

} // namespace

// The clipboard is watched only when the application object is a QGuiApplication, as a plain
// QCoreApplication offers none. With the catalogue as receiver, Qt drops that connection when the
// catalogue is destroyed.
void ConnectClipboardCommands(TCommandCatalogue& Catalogue)
{
    using TDocumentCommand = void (TClipboardManager::*)(TVTMultiImage&);
    const std::pair<const char*, TDocumentCommand> commands[] = {{"actCopy", &TClipboardManager::Copy},
                                                                 {"actCut", &TClipboardManager::Cut},
                                                                 {"actPaste", &TClipboardManager::Paste},
                                                                 {"actPasteLayer", &TClipboardManager::PasteToLayer}};
    // The handler outlives this local table, so it takes its own copy of the member pointer. The
    // explicit "command = command" is needed because C++17 does not let a lambda capture a
    // structured binding by its bare name.
    for (const auto& [name, command] : commands)
        Catalogue.Connect(QString::fromLatin1(name), [command = command] {
            if (TVTMultiImage* doc = CurrentDocument(); doc && ClipboardMngr)
                (ClipboardMngr->*command)(*doc);
        });
    Catalogue.Connect(QStringLiteral("actCopyMerged"), [] {
        if (TVTMultiImage* doc = CurrentDocument(); doc && ClipboardMngr)
            ClipboardMngr->CopyMerged(*doc);
    });
    // Works without an open document, unlike the commands above.
    Catalogue.Connect(QStringLiteral("actPasteNew"), [] {
        if (ClipboardMngr)
            ClipboardMngr->PasteToImage();
    });
    // The paste commands follow what the clipboard offers.
    if (QClipboard* board =
            qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr)
        QObject::connect(board, &QClipboard::dataChanged, &Catalogue, &TCommandCatalogue::RequestUpdate);
}

void ConnectImageCommands(TCommandCatalogue& Catalogue)
{
    // The two casts pick the overload without parameters, which the bare name would leave open.
    // Several methods serve two names: actFrameUp and actImageUp both run MoveUpFrame, so a change
    // to the method reaches both commands.
    const std::pair<const char*, void (TImageManager::*)()> commands[] = {
        {"actNew", &TImageManager::AddNewImage},
        {"actDel", &TImageManager::DeleteImage},
        {"actDelMore", &TImageManager::DeleteMultipleImage},
        {"actImportImage", static_cast<void (TImageManager::*)()>(&TImageManager::ImportImage)},
        {"actNext", &TImageManager::NextImage},
        {"actPrev", &TImageManager::PrevImage},
        {"actSnapshot", &TImageManager::CreateSnapshot},
        {"actHotSpot", static_cast<void (TImageManager::*)()>(&TImageManager::SetHotSpot)},
        {"actTestCursor", &TImageManager::TestCutsor},
        {"actAuthor", &TImageManager::SetAuthor},
        {"actToolbarTranspCol", &TImageManager::SetToolbarTransparenColor},
        {"actDuplicateFrame", &TImageManager::DuplicateFrames},
        {"actDuplicateImage", &TImageManager::DuplicateFrames},
        {"actFrameUp", &TImageManager::MoveUpFrame},
        {"actImageUp", &TImageManager::MoveUpFrame},
        {"actFrameDown", &TImageManager::MoveDownFrame},
        {"actImageDown", &TImageManager::MoveDownFrame},
        {"actFrameReverse", &TImageManager::ReverseFrames},
        {"actReverseImages", &TImageManager::ReverseFrames}};
    for (const auto& [name, command] : commands)
        Catalogue.Connect(QString::fromLatin1(name), [command = command] {
            if (ImageMngr)
                (ImageMngr->*command)();
        });
    Catalogue.Connect(QStringLiteral("actFrameRate"), [] {
        if (ImageMngr)
            ImageMngr->SetFrameRate(0);
    });
    // Depth and palette mode are chosen together: act4Bits and actWin4Bits share bc4Bits and
    // differ only in pmOptimized against pmWindows.
    const std::pair<const char*, std::pair<TBitCount, TPaletteMode>> depths[] = {
        {"act32Bits", {bc32Bits, pmWindows}},  {"act24Bits", {bc24Bits, pmWindows}},
        {"act8Bits", {bc8Bits, pmOptimized}},  {"act4Bits", {bc4Bits, pmOptimized}},
        {"actWin4Bits", {bc4Bits, pmWindows}}, {"actWin1Bit", {bc1Bit, pmWindows}}};
    for (const auto& [name, depth] : depths)
        Catalogue.Connect(QString::fromLatin1(name), [depth = depth] {
            if (ImageMngr)
                ImageMngr->ChangeDataType(depth.first, depth.second);
        });
    // A copy of the document in a new window, then the current canvas repainted.
    Catalogue.Connect(QStringLiteral("actDuplicate"), [] {
        TVTMultiImage* doc = CurrentDocument();
        if (!doc || !IOMngr)
            return;
        // Dropped before the copy is made, so Duplicate works on the document as it stands
        // afterwards.
        if (SelMngr)
            SelMngr->DropSelection();
        IOMngr->Duplicate(*doc);
        // The selected window is looked up again, since Duplicate may have changed which one it
        // is.
        if (WinMngr && WinMngr->Selected())
            WinMngr->Selected()->imgCanvas->Image()->Repaint();
    });
}

} // namespace velto
