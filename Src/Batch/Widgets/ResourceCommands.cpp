/*
 * Shows the extraction dialog and the resource editor as modal windows and turns the dialog's
 * result into a plain choice for the file road. ConnectResourceCommands hands the file road a
 * pointer to one shared window object, withdraws it when the main window is destroyed, and binds
 * four commands. Two of those create a new library through IOMngr, and the other two run them by
 * name.
 */
#include "Batch/Widgets/ResourceCommands.h"

#include "Batch/Widgets/FormExtract.h"
#include "Batch/Widgets/FormResEditor.h"
#include "Formats/IOManager.h"
#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/FormMain.h"
#include "Workspace/GDIList.h"

#include <QObject>

#include <memory>

namespace velto {

std::optional<TExtractChoice> TResourceWindows::Extract(const QString& FileName, TMultiImageExrtactor* Icons,
                                                        TMultiImageExrtactor* Cursors, bool AllowEdit)
{
    std::unique_ptr<TfrmExtract> dialog(CreateForm<TfrmExtract>());
    dialog->FExtractor = Icons;
    dialog->SetCurExtractor(Cursors);
    dialog->setWindowTitle(dialog->windowTitle() + QStringLiteral(" - ") + FileName);
    dialog->SetAllowEdit(AllowEdit);
    const int result = dialog->ShowModal();
    // Cancel yields no choice, and mrAbort asks for the library editor without any groups. Every
    // other result counts as a request to extract.
    if (result == mrCancel)
        return std::nullopt;
    TExtractChoice choice;
    if (result == mrAbort) {
        choice.EditLibrary = true;
        return choice;
    }
    choice.Cursors = dialog->FResType == rtCursor;
    // Groups holds list positions, not items, because the items belong to the dialog and it is
    // freed on return.
    for (TGDIListItem* item : dialog->lstRes->Selected())
        choice.Groups.push_back(dialog->lstRes->IndexOf(item));
    return choice;
}

void TResourceWindows::ResourceEditor(const QString& FileName, TResType ResType)
{
    std::unique_ptr<TfrmResEditor> editor(CreateForm<TfrmResEditor>());
    editor->SetResType(ResType);
    editor->SetOpenAtStart(FileName);
    editor->ShowModal();
}

void ConnectResourceCommands(TCommandCatalogue& Catalogue, TfrmMain& Main)
{
    // Static, because the file road keeps the bare pointer after this function returns.
    static TResourceWindows windows;
    SetExtractDialogs(&windows);
    // The file road forgets the windows with the main window.
    QObject::connect(&Main, &QObject::destroyed, [] { SetExtractDialogs(nullptr); });
    Catalogue.Connect(QStringLiteral("actNewIcl"), [] {
        if (IOMngr)
            IOMngr->CreateNewIconLibrary();
    });
    Catalogue.Connect(QStringLiteral("actNewCul"), [] {
        if (IOMngr)
            IOMngr->CreateNewCursorLibrary();
    });
    TCommandCatalogue* catalogue = &Catalogue;
    Catalogue.Connect(QStringLiteral("actResEditIcl"),
                      [catalogue] { catalogue->Execute(QStringLiteral("actNewIcl")); });
    Catalogue.Connect(QStringLiteral("actResEditCul"),
                      [catalogue] { catalogue->Execute(QStringLiteral("actNewCul")); });
}

} // namespace velto
