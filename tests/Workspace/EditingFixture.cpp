/*
 * Builds and tears down the workspace for editing tests: a shown main form, the History and Layers
 * panels, scripted document dialogs and a temporary folder, on the virtual clock.
 */
#include "EditingFixture.h"

#include "Workspace/FormHistory.h"
#include "Workspace/FormLayers.h"

namespace velto::test {

void EditingTest::SetUp()
{
    TTimer::UseVirtualClock(true);
    RegisterDocumentFormats();
    Fixture = std::make_unique<WorkspaceFixture>();
    Fixture->Main.Form()->resize(900, 700);
    Fixture->Main.Form()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Fixture->Main.Form()));
    History = CreateForm<TfrmHistory>();
    Layers = CreateForm<TfrmLayers>();
    IOMngr->SetDocumentDialogs(&DocumentDialogs);
    ColorMngr->SetBGColor(0xFFFFFFFFu);
    Folder = NewTempFolder();
}

void EditingTest::TearDown()
{
    if (IOMngr)
        IOMngr->SetDocumentDialogs(nullptr);
    // The panels go before the fixture; both are still null if SetUp stopped at its assertion.
    delete Layers;
    delete History;
    Fixture.reset();
    TTimer::UseVirtualClock(false);
}

} // namespace velto::test
