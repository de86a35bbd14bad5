#pragma once

#include "Batch/Widgets/WizardCommands.h"
#include "Formats/MultiImageIO.h"
#include "Formats/PeerDecode.h"
#include "MainWindow/DialogFixture.h"
#include "MainWindow/MainMenus.h"
#include "MainWindow/MainWindowFixture.h"
#include "Model/GDIUtils.h"
#include "Model/VTIcon.h"
#include "Model/VTLayeredImage.h"
#include "Processing/Filters.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/WindowManager.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTest>

#include <functional>
#include <memory>

namespace velto::test {

// The real main window with the wizards' commands bound, and the documents the
// wizards start from.
class WizardFixture : public MainWindowFixture {
public:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        RegisterDocumentFormats();
        InstallSharpenFilter();
        Start();
        ConnectWizardCommands(FWindow->Catalogue(), *FWindow);
    }

    // A layered image of one layer holding the picture, in a new window.
    TfrmCanvas* OpenPicture(const TGPBitmap& Picture)
    {
        auto doc = std::make_unique<TVTLayeredImage>();
        doc->InsertNewImage(Picture.GetWidth(), Picture.GetHeight(), bc32Bits);
        doc->GetImage(0)->FBitmap = Picture.Clone();
        doc->Select(0);
        return Open(std::move(doc));
    }
    TfrmCanvas* Open(std::unique_ptr<TVTMultiImage> Doc)
    {
        if (!WinMngr->New({}))
            return nullptr;
        WinMngr->Selected()->SetImage(std::move(Doc));
        return WinMngr->Selected();
    }
    // The photo-like picture of the checks: soft gradients and shapes, opaque.
    static TGPBitmap Photo(int Width = 300, int Height = 200) { return SmoothPicture(Width, Height, false); }

    // Triggers a command's item in the Image menu.
    void FromImageMenu(const char* Name)
    {
        QMenu* image = nullptr;
        for (QAction* action : FWindow->Menus().MenuBar->actions())
            if (action->menu() && action->text().remove('&') == u"Image")
                image = action->menu();
        ASSERT_NE(image, nullptr);
        FWindow->Catalogue().UpdateAll();
        for (QAction* action : image->actions())
            if (action->objectName() == QLatin1String(Name)) {
                action->trigger();
                return;
            }
        ADD_FAILURE() << Name << " is not in the Image menu";
    }
    bool IsEnabled(const char* Name)
    {
        FWindow->Catalogue().UpdateAll();
        return FWindow->Catalogue().Action(QLatin1String(Name))->isEnabled();
    }
    // Runs the command and drives its modal dialog; fails when no dialog came up.
    template <class TForm> void RunWizard(const char* Command, const std::function<void(TForm&)>& Drive)
    {
        bool driven = false;
        WhenModal([&](QWidget* modal) {
            auto* form = qobject_cast<TForm*>(modal);
            driven = true;
            if (!form) {
                ADD_FAILURE() << "no wizard came up";
                if (modal)
                    modal->close();
                return;
            }
            Drive(*form);
            if (form->isVisible())
                form->close();
        });
        FromImageMenu(Command);
        EXPECT_TRUE(driven) << Command;
    }

    static void Click(QWidget* Widget)
    {
        ASSERT_NE(Widget, nullptr);
        QTest::mouseClick(Widget, Qt::LeftButton, {}, QPoint(Widget->width() / 2, Widget->height() / 2));
    }
    static void ClickBox(QAbstractButton* Box)
    {
        ASSERT_NE(Box, nullptr);
        QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(6, Box->height() / 2));
    }

    // The keys of one section of config.cfg as the program writes it.
    static std::map<QString, QString> StoredSection(const QString& Section)
    {
        UpdateFile();
        std::map<QString, QString> keys;
        QFile file(SettingsStore()->FileName());
        if (!file.open(QIODevice::ReadOnly))
            return keys;
        bool inside = false;
        for (QString line : QString::fromUtf8(file.readAll()).split('\n')) {
            line = line.trimmed();
            if (line.startsWith('['))
                inside = line == '[' + Section + ']';
            else if (inside && line.contains('='))
                keys[line.section('=', 0, 0)] = line.section('=', 1);
        }
        return keys;
    }

    // A peer tool's standard output; empty when it did not run or failed.
    static QString Peer(const QString& Program, const QStringList& Arguments)
    {
        QProcess process;
        process.start(Program, Arguments);
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            return {};
        return QString::fromUtf8(process.readAllStandardOutput());
    }
};

} // namespace velto::test
