/*
 * Checks the preview library from outside, through its loaded entry points and the COM objects
 * they hand out: which symbols it exports, how class and interface lookups answer, how an object
 * treats its window and site, and when the library may be unloaded. The tests share one library
 * loaded for the whole process, so an object that one test failed to release would still count in
 * the unload test. Two fake sites count their references, which lets a test see what the object
 * keeps and gives back.
 */
#include "ShellpaneHost.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <set>

namespace velto {

using test::PreviewObject;
using test::Shellpane;

namespace {

// A host's site: counts its references and offers the frame only when asked to.
struct FakeFrame : IPreviewHandlerFrame {
    // Follows the COM contract: a match adds a reference that the caller must release, and a miss
    // nulls the out pointer.
    HRESULT QueryInterface(const GUID& riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IPreviewHandlerFrame) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++References; }
    // Never deletes, because the instance lives on the test's stack; the count only records what
    // callers took and returned.
    uint32_t Release() override { return --References; }
    HRESULT GetWindowContext(void**) override { return E_NOTIMPL; }
    HRESULT TranslateAccelerator(KeyMsg*) override
    {
        ++Translated;
        return S_OK;
    }
    // The 1 stands for the test's own hold, so reading 1 again means the outside references were
    // returned.
    int References = 1;
    int Translated = 0;
};

// A site without IPreviewHandlerFrame, for the case where keys have nowhere to go.
struct FakeSite : IUnknown {
    HRESULT QueryInterface(const GUID& riid, void** ppv) override
    {
        if (riid == IID_IUnknown) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++References; }
    uint32_t Release() override { return --References; }
    int References = 1;
};

} // namespace

TEST(ShellpaneExports, OnlyTheFiveEntryPointsAreExported)
{
    ASSERT_TRUE(Shellpane::Get().Loaded());
    QByteArray out;
    ASSERT_EQ(test::RunTool("nm", {"-D", "--defined-only", SHELLPANE_LIBRARY}, &out), 0);
    std::set<QByteArray> symbols;
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        // The linker itself defines the marks of the sections' ends.
        const std::set<QByteArray> marks = {"_edata", "_end", "__bss_start"};
        // A defined symbol prints as address, type and name; the empty piece after the last
        // newline has one part and is skipped.
        if (parts.size() == 3 && !marks.count(parts[2]))
            symbols.insert(parts[2]);
    }
    EXPECT_EQ(symbols, (std::set<QByteArray>{"DllCanUnloadNow", "DllGetClassObject", "DllInstall", "DllRegisterServer",
                                             "DllUnregisterServer"}));
}

TEST(ShellpaneExports, ClassObjectsByIdentifierAndInterface)
{
    auto& library = Shellpane::Get();
    ASSERT_TRUE(library.Loaded());
    const GUID unknown = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    struct Case {
        GUID Class;
        GUID Interface;
        HRESULT Result;
    };
    const Case cases[] = {
        {unknown, IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
        {test::VelClassId, IID_IPreviewHandler, E_NOINTERFACE},
        {test::VelClassId, IID_IClassFactory, S_OK},
        {test::VelClassId, IID_IUnknown, S_OK},
    };
    for (const Case& c : cases) {
        // A non-null start value shows that a refused request really writes null.
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(library.GetClassObject(&c.Class, &c.Interface, &object), c.Result);
        EXPECT_EQ(object == nullptr, c.Result != S_OK);
        if (object)
            static_cast<IUnknown*>(object)->Release();
    }
    EXPECT_EQ(library.GetClassObject(&test::VelClassId, &IID_IClassFactory, nullptr), E_POINTER);
}

TEST(ShellpaneExports, ObjectAnswersForItsInterfaces)
{
    PreviewObject object;
    ASSERT_TRUE(object.Handler);
    for (const GUID& iid : {IID_IUnknown, IID_IOleWindow, IID_IObjectWithSite, IID_IPreviewHandlerVisuals,
                            IID_IPreviewHandler, IID_IInitializeWithFile}) {
        void* p = nullptr;
        EXPECT_EQ(object.Handler->QueryInterface(iid, &p), S_OK);
        ASSERT_NE(p, nullptr);
        static_cast<IUnknown*>(p)->Release();
    }
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(object.Handler->QueryInterface(IID_IClassFactory, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    // Every interface reaches the same object.
    void* fromWindow = nullptr;
    // Compares pointers for the same interface, since different interfaces of one object may have
    // different addresses.
    object.Window->QueryInterface(IID_IPreviewHandler, &fromWindow);
    EXPECT_EQ(fromWindow, object.Handler);
    static_cast<IUnknown*>(fromWindow)->Release();
}

TEST(ShellpaneExports, WindowSiteAndHelp)
{
    PreviewObject object;
    ASSERT_TRUE(object.Handler);
    WindowHandle window{reinterpret_cast<void*>(1)};
    EXPECT_EQ(object.Window->GetWindow(&window), E_FAIL);
    EXPECT_EQ(window.Widget, nullptr);
    EXPECT_EQ(object.Window->ContextSensitiveHelp(1), E_NOTIMPL);

    void* site = reinterpret_cast<void*>(1);
    EXPECT_EQ(object.Site->GetSite(IID_IUnknown, &site), E_FAIL);
    EXPECT_EQ(site, nullptr);
    KeyMsg message{};
    EXPECT_EQ(object.Handler->TranslateAccelerator(&message), S_FALSE);

    FakeSite plain;
    // If the object holds one reference, the count of plain goes to 2 here, 3 after GetSite, 2
    // after the Release below, and 1 once frame takes its place.
    EXPECT_EQ(object.Site->SetSite(&plain), S_OK);
    EXPECT_EQ(object.Site->GetSite(IID_IUnknown, &site), S_OK);
    EXPECT_EQ(site, &plain);
    plain.Release();
    EXPECT_EQ(object.Site->GetSite(IID_IPreviewHandlerFrame, &site), E_NOINTERFACE);
    EXPECT_EQ(object.Handler->TranslateAccelerator(&message), S_FALSE);

    FakeFrame frame;
    EXPECT_EQ(object.Site->SetSite(&frame), S_OK);
    EXPECT_EQ(plain.References, 1);
    EXPECT_EQ(object.Handler->TranslateAccelerator(&message), S_OK);
    EXPECT_EQ(frame.Translated, 1);
    // Detaching must come before the test ends: frame is destroyed before object, which would
    // otherwise still hold a dead site.
    EXPECT_EQ(object.Site->SetSite(nullptr), S_OK);
    EXPECT_EQ(frame.References, 1);

    QWidget host;
    Rect bounds{0, 0, 40, 30};
    // No file was given, yet DoPreview must succeed and create a child window of host.
    object.Handler->SetWindow(WindowHandle{&host}, &bounds);
    EXPECT_EQ(object.Handler->DoPreview(), S_OK);
    EXPECT_EQ(object.Window->GetWindow(&window), S_OK);
    ASSERT_NE(window.Widget, nullptr);
    EXPECT_EQ(static_cast<QWidget*>(window.Widget)->parentWidget(), &host);
    WindowHandle focus{reinterpret_cast<void*>(1)};
    EXPECT_EQ(object.Handler->QueryFocus(&focus), S_OK);
    // Holds also when no widget has the focus, as both sides are then null.
    EXPECT_EQ(focus.Widget, QApplication::focusWidget());
    EXPECT_EQ(object.Handler->SetFocus(), S_OK);
}

TEST(ShellpaneExports, CanUnloadOnlyWhenNothingLives)
{
    auto& library = Shellpane::Get();
    ASSERT_TRUE(library.Loaded());
    EXPECT_EQ(library.CanUnloadNow(), S_OK);
    // Three things hold the library in turn: the factory, the object and the server lock. S_OK may
    // return only when none is left.
    void* p = nullptr;
    ASSERT_EQ(library.GetClassObject(&test::VelClassId, &IID_IClassFactory, &p), S_OK);
    auto* factory = static_cast<IClassFactory*>(p);
    EXPECT_EQ(library.CanUnloadNow(), S_FALSE);
    void* object = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPreviewHandler, &object), S_OK);
    factory->LockServer(1);
    factory->Release();
    EXPECT_EQ(library.CanUnloadNow(), S_FALSE);
    static_cast<IUnknown*>(object)->Release();
    EXPECT_EQ(library.CanUnloadNow(), S_FALSE);
    factory->LockServer(0);
    EXPECT_EQ(library.CanUnloadNow(), S_OK);
}

} // namespace velto
