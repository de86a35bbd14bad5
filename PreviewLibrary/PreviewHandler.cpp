/*
 * Implements the COM side of the preview library: the object a host drives, the factory that makes
 * it, the registry entries and the exported entry points. A host gets a factory from
 * DllGetClassObject, creates an object, gives it a file path, a window and bounds, and calls
 * DoPreview, which builds the container widget and the handler on first use and then shows the
 * file. Settings are stored in the object and applied whenever a container exists. Two global
 * counters, for objects with locks and for factory references, decide when the library may be
 * unloaded, so every increment needs its matching decrement.
 */
#include "PreviewHandler.h"
#include "RegistryFile.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>

#include <dlfcn.h>

#include <exception>
#include <stdexcept>

namespace velto {

namespace {

// Live COM objects plus server locks, and the clients' references to factories.
std::atomic<int> ObjectCount{0};
std::atomic<int> FactoryReferences{0};
// Set by DllInstall with "user" for the duration of that call.
bool PerUser = false;

constexpr const char* AppIdPreviewHost = "{6d2b5079-2f0b-48dd-ab7f-97cec514d30b}";
constexpr const char* AppIdPreviewHost32On64 = "{534A1E02-D58F-44f0-B58B-36CBED287C7C}";
// Has no root key; UpdateRegistry puts the one for the current scope in front.
constexpr const char* PreviewHandlersKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\PreviewHandlers";
constexpr const char* RegistryError = "Error creating system registry entry";

QColor FromColorRef(ColorRef color)
{
    // Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

QFont FontFromLogFont(const QFont& base, const LogFontW& record)
{
    QFont font = base;
    if (record.lfHeight != 0) {
        // Both signs give the same pixel size, so -16 and 16 mean 16 pixels. The value is widened
        // before negation because the lowest 32-bit integer has no positive counterpart. A height
        // of zero keeps the base font's size.
        const long long height = record.lfHeight < 0 ? -(long long)record.lfHeight : record.lfHeight;
        font.setPixelSize(int(std::min<long long>(height, 4096)));
    }
    font.setBold(record.lfWeight > 699);
    font.setItalic(record.lfItalic == 1);
    font.setUnderline(record.lfUnderline == 1);
    font.setStrikeOut(record.lfStrikeOut == 1);
    // The face name may fill all 32 units without a terminator, so the length is bounded by the
    // array too.
    int length = 0;
    while (length < 32 && record.lfFaceName[length] != 0)
        ++length;
    const QString face = QString::fromUtf16(reinterpret_cast<const char16_t*>(record.lfFaceName), length);
    if (!face.isEmpty())
        font.setFamily(face);
    // Only the low four bits are compared: 0x31 gives a fixed pitch, 0x32 does not.
    font.setFixedPitch((record.lfPitchAndFamily & 0x0F) == 1);
    return font;
}

// The absolute real path of this library, found from an address inside it.
QString LibraryPath()
{
    Dl_info info{};
    // An empty result means the path is unknown; UpdateRegistry refuses to register then.
    if (dladdr(reinterpret_cast<void*>(&LibraryPath), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).canonicalFilePath();
}

} // namespace

TPreviewHandler::TPreviewHandler(QWidget* AParent) : FParent(AParent) {}

void TPreviewHandler::Register(const TPreviewHandlerClass& AClass, const GUID& AClassID, const QString& AName,
                               const QString& ADescription, const QString& AFileExtension)
{
    // Uses Factories, not LoadedFactories: this runs inside the one-time start-up that
    // LoadedFactories is waiting for, and calling it here would re-enter that initialisation.
    Factories().push_back(std::make_unique<TComPreviewHandlerFactory>(AClass.GetComClass, AClassID, AName, ADescription,
                                                                      AClass, AFileExtension));
}

TComPreviewHandler* TFilePreviewHandler::GetComClass()
{
    // The new object starts with one reference, which belongs to the caller.
    return new TComFilePreviewHandler;
}

// --- the COM object ---

TComPreviewHandler::TComPreviewHandler()
{
    ++ObjectCount;
}

TComPreviewHandler::~TComPreviewHandler()
{
    // The handler goes first, then the container with the handler's controls.
    FPreviewHandler.reset();
    // The container's parent may have deleted it already; the QPointer is null then and the delete
    // does nothing.
    delete FContainer.data();
    if (FPreviewHandlerFrame)
        FPreviewHandlerFrame->Release();
    if (FSite)
        FSite->Release();
    --ObjectCount;
}

void* TComPreviewHandler::FindInterface(const GUID& riid)
{
    // IUnknown is inherited once through each interface, so one branch is picked for it: clients
    // compare IUnknown pointers to tell objects apart. The explicit casts matter because each
    // interface has its own address within the object, which a void pointer can't adjust later.
    if (riid == IID_IUnknown || riid == IID_IPreviewHandler)
        return static_cast<IPreviewHandler*>(this);
    if (riid == IID_IPreviewHandlerVisuals)
        return static_cast<IPreviewHandlerVisuals*>(this);
    if (riid == IID_IOleWindow)
        return static_cast<IOleWindow*>(this);
    if (riid == IID_IObjectWithSite)
        return static_cast<IObjectWithSite*>(this);
    return nullptr;
}

HRESULT TComPreviewHandler::QueryInterface(const GUID& riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    *ppvObject = FindInterface(riid);
    if (!*ppvObject)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

uint32_t TComPreviewHandler::AddRef()
{
    return ++FRefCount;
}

uint32_t TComPreviewHandler::Release()
{
    // The count is copied first because the member is gone once the object has deleted itself.
    const uint32_t count = --FRefCount;
    if (count == 0)
        delete this;
    return count;
}

void TComPreviewHandler::CreateContainer()
{
    // Later previews reuse the container; a new one is made only if there is none or its parent
    // has destroyed it.
    if (FContainer)
        return;
    auto* parent = static_cast<QWidget*>(FParentWindow.Widget);
    FContainer = new QWidget(parent);
    FContainer->setObjectName("PreviewContainer");
    // Both calls do nothing without a container, so they come after its creation, and before show
    // so that it first appears with its final look and place.
    ApplyVisuals();
    ApplyBounds();
    // A widget without a parent would open as a window of its own, so it stays hidden until
    // SetWindow supplies one.
    if (parent)
        FContainer->show();
}

void TComPreviewHandler::CreatePreviewHandler()
{
    // The handler builds its controls inside the container, so CreateContainer has to run first.
    // An existing handler is kept for the next file.
    if (!FPreviewHandler && FPreviewHandlerClass.Create)
        FPreviewHandler.reset(FPreviewHandlerClass.Create(FContainer));
}

void TComPreviewHandler::ApplyBounds()
{
    if (!FContainer)
        return;
    // Right and Bottom are exclusive, so Left 10 and Right 110 give a width of 100. The
    // subtraction is done in 64 bits because extreme coordinates would overflow 32; an inverted
    // rectangle becomes size zero.
    const long long width = (long long)FBounds.Right - FBounds.Left;
    const long long height = (long long)FBounds.Bottom - FBounds.Top;
    FContainer->setGeometry(FBounds.Left, FBounds.Top, int(std::clamp<long long>(width, 0, 1 << 24)),
                            int(std::clamp<long long>(height, 0, 1 << 24)));
}

void TComPreviewHandler::ApplyVisuals()
{
    if (!FContainer)
        return;
    // Starting from the current palette keeps the colours the host has not set.
    QPalette palette = FContainer->palette();
    if (FBackgroundColor) {
        palette.setColor(QPalette::Window, FromColorRef(*FBackgroundColor));
        // A plain widget paints its window colour only with this flag on. TImageControl also reads
        // it from its parent to choose between blending and copying pixels.
        FContainer->setAutoFillBackground(true);
    }
    if (FTextColor) {
        palette.setColor(QPalette::WindowText, FromColorRef(*FTextColor));
        palette.setColor(QPalette::Text, FromColorRef(*FTextColor));
    }
    FContainer->setPalette(palette);
    if (FLogFont)
        FContainer->setFont(FontFromLogFont(FContainer->font(), *FLogFont));
    FContainer->update();
}

HRESULT TComPreviewHandler::SetWindow(WindowHandle hwnd, const Rect* prc)
{
    if (!prc)
        return E_POINTER;
    FParentWindow = hwnd;
    FBounds = *prc;
    if (FContainer) {
        // Qt hides a widget when its parent is set, even if it was visible, so it has to be shown
        // again below.
        FContainer->setParent(static_cast<QWidget*>(hwnd.Widget));
        ApplyBounds();
        if (hwnd.Widget)
            FContainer->show();
    }
    return S_OK;
}

HRESULT TComPreviewHandler::SetRect(const Rect* prc)
{
    if (!prc)
        return E_POINTER;
    FBounds = *prc;
    ApplyBounds();
    return S_OK;
}

HRESULT TComPreviewHandler::DoPreview()
{
    // Widgets need the host's widget application; without one the pane shows nothing.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return S_OK;
    // The order matters: the handler needs the container, and the preview needs the handler. A
    // standard exception from any step stops here and the host still gets S_OK.
    try {
        CreateContainer();
        CreatePreviewHandler();
        InternalDoPreview();
    } catch (const std::exception&) {
        // The pane simply shows no picture.
    }
    return S_OK;
}

HRESULT TComPreviewHandler::Unload()
{
    // The handler is told first, while the object's own state is still in place. Container and
    // handler stay alive for another DoPreview; the file variant clears its path, so Initialize
    // must come before that.
    if (FPreviewHandler)
        FPreviewHandler->Unload();
    InternalUnload();
    return S_OK;
}

HRESULT TComPreviewHandler::SetFocus()
{
    if (!FContainer)
        return S_OK;
    // The tab stops inside the container in tab order: the focus chain from it.
    std::vector<QWidget*> stops;
    // The focus chain is a ring through the whole window, so widgets outside the container are
    // filtered out and the walk ends on returning to it.
    for (QWidget* w = FContainer->nextInFocusChain(); w && w != FContainer; w = w->nextInFocusChain())
        if (FContainer->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled())
            stops.push_back(w);
    if (stops.empty())
        return S_OK;
    // With Shift held the user is tabbing backwards, so focus enters at the last stop instead of
    // the first.
    if (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier)
        stops.back()->setFocus(Qt::BacktabFocusReason);
    else
        stops.front()->setFocus(Qt::TabFocusReason);
    return S_OK;
}

HRESULT TComPreviewHandler::QueryFocus(WindowHandle* phwnd)
{
    if (!phwnd)
        return E_POINTER;
    // Reports the focus widget of the whole application, inside the container or not; the result
    // is S_OK even when it is null.
    phwnd->Widget = qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::focusWidget() : nullptr;
    return S_OK;
}

HRESULT TComPreviewHandler::TranslateAccelerator(KeyMsg* pmsg)
{
    // S_FALSE tells the host that the key was not handled, which is the answer when the site
    // offers no frame.
    return FPreviewHandlerFrame ? FPreviewHandlerFrame->TranslateAccelerator(pmsg) : S_FALSE;
}

HRESULT TComPreviewHandler::SetBackgroundColor(ColorRef color)
{
    FBackgroundColor = color;
    ApplyVisuals();
    return S_OK;
}

HRESULT TComPreviewHandler::SetFont(const LogFontW* plf)
{
    if (!plf)
        return E_POINTER;
    FLogFont = *plf;
    ApplyVisuals();
    return S_OK;
}

HRESULT TComPreviewHandler::SetTextColor(ColorRef color)
{
    FTextColor = color;
    ApplyVisuals();
    return S_OK;
}

HRESULT TComPreviewHandler::GetWindow(WindowHandle* phwnd)
{
    if (!phwnd)
        return E_POINTER;
    // Before the first DoPreview there is no container, so the caller gets a null widget and
    // E_FAIL.
    phwnd->Widget = FContainer.data();
    return FContainer ? S_OK : E_FAIL;
}

HRESULT TComPreviewHandler::ContextSensitiveHelp(int32_t)
{
    return E_NOTIMPL;
}

HRESULT TComPreviewHandler::SetSite(IUnknown* pUnkSite)
{
    // The frame was obtained from the old site, so both are dropped together. A null site just
    // detaches the object.
    if (FPreviewHandlerFrame)
        FPreviewHandlerFrame->Release();
    FPreviewHandlerFrame = nullptr;
    if (FSite)
        FSite->Release();
    FSite = pUnkSite;
    if (FSite) {
        FSite->AddRef();
        void* frame = nullptr;
        // QueryInterface hands over a reference of its own, so no AddRef follows; the next SetSite
        // or the destructor releases it.
        if (FSite->QueryInterface(IID_IPreviewHandlerFrame, &frame) == S_OK)
            FPreviewHandlerFrame = static_cast<IPreviewHandlerFrame*>(frame);
    }
    return S_OK;
}

HRESULT TComPreviewHandler::GetSite(const GUID& riid, void** ppvSite)
{
    if (!ppvSite)
        return E_POINTER;
    *ppvSite = nullptr;
    if (!FSite)
        return E_FAIL;
    // The reference obtained here belongs to the caller.
    return FSite->QueryInterface(riid, ppvSite);
}

// --- the file variant ---

HRESULT TComFilePreviewHandler::QueryInterface(const GUID& riid, void** ppvObject)
{
    // IInitializeWithFile brings a second set of the IUnknown methods. These three overrides serve
    // both sets and forward to the base, so there is a single reference count whichever interface
    // a client holds.
    return TComPreviewHandler::QueryInterface(riid, ppvObject);
}

uint32_t TComFilePreviewHandler::AddRef()
{
    return TComPreviewHandler::AddRef();
}

uint32_t TComFilePreviewHandler::Release()
{
    return TComPreviewHandler::Release();
}

void* TComFilePreviewHandler::FindInterface(const GUID& riid)
{
    // The base's QueryInterface reaches this through the virtual call, so a new interface only
    // needs a branch here.
    if (riid == IID_IInitializeWithFile)
        return static_cast<IInitializeWithFile*>(this);
    return TComPreviewHandler::FindInterface(riid);
}

HRESULT TComFilePreviewHandler::Initialize(const uint16_t* pszFilePath, uint32_t grfMode)
{
    if (!pszFilePath)
        return E_POINTER;
    // The text is copied up to its terminator, so the host may free its buffer after the call.
    FFilePath = QString::fromUtf16(reinterpret_cast<const char16_t*>(pszFilePath));
    FMode = grfMode;
    return S_OK;
}

void TComFilePreviewHandler::InternalUnload()
{
    FFilePath.clear();
}

TFilePreviewHandler* TComFilePreviewHandler::GetFilePreviewHandler() const
{
    // Gives null for a missing handler too, which happens when the class has no Create function.
    return dynamic_cast<TFilePreviewHandler*>(FPreviewHandler.get());
}

void TComFilePreviewHandler::InternalDoPreview()
{
    TFilePreviewHandler* handler = GetFilePreviewHandler();
    // TComPreviewHandler::DoPreview catches this, so the host sees an empty pane, not an error.
    if (!handler)
        throw std::runtime_error("the handler does not preview files");
    handler->DoPreview(FFilePath);
}

// --- the class factory ---

TComPreviewHandlerFactory::TComPreviewHandlerFactory(TComPreviewHandler* (*ComClass)(), const GUID& ClassID,
                                                     const QString& ClassName, const QString& Description,
                                                     const TPreviewHandlerClass& PreviewHandlerClass,
                                                     const QString& FileExtension)
    : FComClass(ComClass), FClassID(ClassID), FClassName(ClassName), FDescription(Description),
      FPreviewHandlerClass(PreviewHandlerClass), FFileExtension(FileExtension)
{
}

HRESULT TComPreviewHandlerFactory::QueryInterface(const GUID& riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    if (!(riid == IID_IUnknown) && !(riid == IID_IClassFactory)) {
        *ppvObject = nullptr;
        return E_NOINTERFACE;
    }
    *ppvObject = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
}

// The factory lives as long as the library; its count is the clients' references.
uint32_t TComPreviewHandlerFactory::AddRef()
{
    // One counter serves all factories, so the number returned is their total. Reaching zero
    // deletes nothing, as the vector in Factories owns them.
    return uint32_t(++FactoryReferences);
}

uint32_t TComPreviewHandlerFactory::Release()
{
    return uint32_t(--FactoryReferences);
}

TComPreviewHandler* TComPreviewHandlerFactory::CreateComObject(IUnknown*)
{
    TComPreviewHandler* object = FComClass();
    // Must be set before the object is handed out: without the Create function
    // CreatePreviewHandler makes nothing.
    object->FPreviewHandlerClass = FPreviewHandlerClass;
    return object;
}

HRESULT TComPreviewHandlerFactory::CreateInstance(IUnknown* pUnkOuter, const GUID& riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    *ppvObject = nullptr;
    // Aggregation is not offered.
    if (pUnkOuter)
        return E_NOINTERFACE;
    TComPreviewHandler* object = CreateComObject(pUnkOuter);
    // The object starts with count 1. Success raises it to 2 and the Release below leaves 1 for
    // the client; on failure that Release drops it to 0 and the object deletes itself.
    const HRESULT result = object->QueryInterface(riid, ppvObject);
    object->Release();
    return result;
}

HRESULT TComPreviewHandlerFactory::LockServer(int32_t fLock)
{
    // Locks share the counter with live objects, so a locked server keeps DllCanUnloadNow at
    // S_FALSE even with no object left.
    if (fLock)
        ++ObjectCount;
    else
        --ObjectCount;
    return S_OK;
}

void TComPreviewHandlerFactory::UpdateRegistry(bool Register)
{
    const bool wow64 = IsWindows64();
    const TRegistryFile::TScope scope = PerUser ? TRegistryFile::TScope::User : TRegistryFile::TScope::Machine;
    TRegistryFile store;
    if (!store.Open(scope))
        throw std::runtime_error(RegistryError);
    // Per-user classes live under the user's own branch, so that scope stays out of the
    // machine-wide keys.
    const QString classRoot = PerUser ? "HKEY_CURRENT_USER\\Software\\Classes\\" : "HKEY_CLASSES_ROOT\\";
    const QString handlersKey =
        (PerUser ? "HKEY_CURRENT_USER\\" : "HKEY_LOCAL_MACHINE\\") + QString(PreviewHandlersKey);
    const QString classId = QString::fromStdString(GuidToString(FClassID));
    const QString classKey = classRoot + "CLSID\\" + classId;
    const QString library = LibraryPath();
    // The library's base name and the class name form the ProgID: libpane.so with velfile gives
    // libpane.velfile. Renaming the library therefore changes the keys that unregistering looks
    // for.
    const QString progId = QFileInfo(library).completeBaseName() + '.' + FClassName;
    const QString progIdKey = classRoot + progId;
    const QString extensionKey = classRoot + FFileExtension;
    // The braced identifier is the text form of IID_IPreviewHandler; the class stored below it is
    // the one that previews files of this type.
    const QString shellexKey = progIdKey + "\\shellex\\{8895B1C6-B41F-4C1C-A562-0D564250836F}";

    if (Register) {
        // Checked before the first write, so an unknown path leaves no half-made entries.
        if (library.isEmpty())
            throw std::runtime_error(RegistryError);
        store.WriteValue(classKey, "", FDescription);
        store.WriteValue(classKey + "\\InprocServer32", "", library);
        store.WriteValue(classKey + "\\InprocServer32", "ThreadingModel", ThreadingModel);
        store.WriteValue(progIdKey, "", FDescription);
        store.WriteValue(progIdKey + "\\Clsid", "", classId);
        store.WriteValue(classKey + "\\ProgID", "", progId);
        store.WriteValue(classKey, "AppID", wow64 ? AppIdPreviewHost32On64 : AppIdPreviewHost);
        store.WriteValue(classKey + "\\InprocServer32", "ProgID", progId);
        store.WriteValue(classKey + "\\InprocServer32", "VersionIndependentProgID", progId);
        store.WriteValue(shellexKey, "", classId);
        // The extension's association is taken only while it is free or already ours.
        const auto current = store.ReadValue(extensionKey, "");
        if (!current || current->isEmpty() || *current == progId)
            store.WriteValue(extensionKey, "", progId);
        store.WriteValue(handlersKey, classId, FDescription);
    } else {
        DeleteRegValue(store, handlersKey, classId);
        // Only values naming our ProgID or class are removed, so another program's association
        // with the extension survives.
        for (const QString& name : store.ValueNames(extensionKey)) {
            const auto value = store.ReadValue(extensionKey, name);
            if (value && (*value == progId || value->compare(classId, Qt::CaseInsensitive) == 0))
                store.DeleteValue(extensionKey, name);
        }
        // The extension key may hold other programs' data, so it goes only once it is empty.
        if (!store.HasContent(extensionKey))
            store.DeleteKey(extensionKey, false);
        // Subkeys are deleted before their parents: shellex and Clsid before the ProgID key,
        // ProgID and InprocServer32 before the class key.
        store.DeleteKey(progIdKey + "\\shellex", true);
        store.DeleteKey(classKey + "\\ProgID", false);
        store.DeleteKey(progIdKey + "\\Clsid", false);
        store.DeleteKey(progIdKey, false);
        store.DeleteKey(classKey + "\\InprocServer32", false);
        store.DeleteKey(classKey, false);
    }
    if (!store.Save())
        throw std::runtime_error(RegistryError);
}

bool IsWindows64()
{
    return false;
}

void DeleteRegValue(TRegistryFile& Store, const QString& Key, const QString& Name)
{
    if (Store.KeyExists(Key))
        Store.DeleteValue(Key, Name);
}

std::vector<std::unique_ptr<TComPreviewHandlerFactory>>& Factories()
{
    // Created on the first call, so it exists by then regardless of the order in which the
    // library's globals are initialised.
    static std::vector<std::unique_ptr<TComPreviewHandlerFactory>> factories;
    return factories;
}

namespace {

// The factories, made by the handlers' start-up on the first call of an export.
std::vector<std::unique_ptr<TComPreviewHandlerFactory>>& LoadedFactories()
{
    // The comma expression runs the registration and yields true. A local static is initialised
    // once even when several threads arrive together, so no handler is registered twice.
    static const bool started = (RegisterPreviewHandlers(), true);
    (void)started;
    return Factories();
}

HRESULT UpdateAll(bool Register)
{
    // The first factory that throws ends the loop; those already processed keep their changes. The
    // exception becomes E_FAIL because callers of the exports only understand result codes.
    try {
        for (const auto& factory : LoadedFactories())
            factory->UpdateRegistry(Register);
        return S_OK;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

} // namespace

} // namespace velto

using namespace velto;

// C linkage keeps the names unmangled and default visibility exports them, so a host can look them
// up by name.
#define SHELLPANE_EXPORT extern "C" __attribute__((visibility("default")))

SHELLPANE_EXPORT HRESULT DllGetClassObject(const GUID* rclsid, const GUID* riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!rclsid || !riid)
        return E_POINTER;
    // The factory's QueryInterface adds the client's reference, or leaves ppv null and returns
    // E_NOINTERFACE.
    for (const auto& factory : LoadedFactories())
        if (factory->ClassID() == *rclsid)
            return factory->QueryInterface(*riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
}

SHELLPANE_EXPORT HRESULT DllCanUnloadNow()
{
    // Objects, locks and factory references must all be gone, since each of them lets a client
    // call into this library's code.
    return ObjectCount == 0 && FactoryReferences == 0 ? S_OK : S_FALSE;
}

SHELLPANE_EXPORT HRESULT DllRegisterServer()
{
    return UpdateAll(true);
}

SHELLPANE_EXPORT HRESULT DllUnregisterServer()
{
    return UpdateAll(false);
}

SHELLPANE_EXPORT HRESULT DllInstall(int32_t bInstall, const uint16_t* pszCmdLine)
{
    const bool previous = PerUser;
    // The match ignores case, so "USER" works too; a null or different command line leaves the
    // scope as it was.
    if (pszCmdLine &&
        QString::fromUtf16(reinterpret_cast<const char16_t*>(pszCmdLine)).compare("user", Qt::CaseInsensitive) == 0)
        PerUser = true;
    HRESULT result;
    if (bInstall) {
        result = DllRegisterServer();
        // A failed registration may have left some entries behind, so they are removed while the
        // same scope is still set. The caller still gets the original E_FAIL.
        if (result == E_FAIL)
            DllUnregisterServer();
    } else {
        result = DllUnregisterServer();
    }
    // Restored so that a later direct DllRegisterServer does not inherit this call's scope.
    PerUser = previous;
    return result;
}
