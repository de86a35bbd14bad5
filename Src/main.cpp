#include "Formats/MultiImageIO.h"
#include "Formats/Widgets/FormOptions.h"
#include "Processing/Filters.h"
#include "Services/Widgets/FormProgress.h"
#include "Services/Widgets/MessageDialog.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Velto2");
    velto::TMessageBoxDialogService dialogs;
    velto::SetDialogService(&dialogs);
    velto::RegisterDocumentFormats();
    velto::InstallSharpenFilter();
    velto::TfrmProgress::InstallAsProgressWindow();
    velto::InstallOptionsDialogs(dialogs);
    QMainWindow window;
    window.setWindowTitle("Velto");
    window.resize(1024, 768);
    window.show();
    return app.exec();
}
