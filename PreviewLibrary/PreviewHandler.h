#pragma once

#include "ComBase.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace velto {

class TComPreviewHandler;
class TPreviewHandler;

// A class reference: how to make a handler of one kind inside its container, and
// the COM object class that hosts that kind of handler.
struct TPreviewHandlerClass {
    TPreviewHandler* (*Create)(QWidget* AParent) = nullptr;
    TComPreviewHandler* (*GetComClass)() = nullptr;
};

// A handler that lives inside the container the COM object gives it.
class TPreviewHandler {
public:
    explicit TPreviewHandler(QWidget* AParent);
    virtual ~TPreviewHandler() = default;
    TPreviewHandler(const TPreviewHandler&) = delete;
    TPreviewHandler& operator=(const TPreviewHandler&) = delete;

    virtual void Unload() {}

    // Makes the class factory for handlers of AClass.
    static void Register(const TPreviewHandlerClass& AClass, const GUID& AClassID, const QString& AName,
                         const QString& ADescription, const QString& AFileExtension);

    template <class T> static TPreviewHandlerClass ClassOf()
    {
        return {[](QWidget* parent) -> TPreviewHandler* { return new T(parent); }, &T::GetComClass};
    }

protected:
    QWidget* FParent;
};

// A handler that previews a file by path.
class TFilePreviewHandler : public TPreviewHandler {
public:
    using TPreviewHandler::TPreviewHandler;
    static TComPreviewHandler* GetComClass();
    virtual void DoPreview(const QString& FilePath) = 0;
};

// One preview shown by the host. Values the host sets before the container exists
// are kept and applied when it is made; the calls come on the thread that made the
// object.
class TComPreviewHandler : public IPreviewHandler,
                           public IPreviewHandlerVisuals,
                           public IOleWindow,
                           public IObjectWithSite {
public:
    TComPreviewHandler();
    virtual ~TComPreviewHandler();
    TComPreviewHandler(const TComPreviewHandler&) = delete;
    TComPreviewHandler& operator=(const TComPreviewHandler&) = delete;

    HRESULT QueryInterface(const GUID& riid, void** ppvObject) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    HRESULT SetWindow(WindowHandle hwnd, const Rect* prc) override;
    HRESULT SetRect(const Rect* prc) override;
    HRESULT DoPreview() override;
    HRESULT Unload() override;
    HRESULT SetFocus() override;
    HRESULT QueryFocus(WindowHandle* phwnd) override;
    HRESULT TranslateAccelerator(KeyMsg* pmsg) override;

    HRESULT SetBackgroundColor(ColorRef color) override;
    HRESULT SetFont(const LogFontW* plf) override;
    HRESULT SetTextColor(ColorRef color) override;

    HRESULT GetWindow(WindowHandle* phwnd) override;
    HRESULT ContextSensitiveHelp(int32_t fEnterMode) override;

    HRESULT SetSite(IUnknown* pUnkSite) override;
    HRESULT GetSite(const GUID& riid, void** ppvSite) override;

    TPreviewHandlerClass FPreviewHandlerClass;

protected:
    virtual void InternalUnload() = 0;
    virtual void InternalDoPreview() = 0;
    // Further interfaces of a derived class; null when it has none of that kind.
    virtual void* FindInterface(const GUID& riid);

    void CreateContainer();
    void CreatePreviewHandler();
    void ApplyBounds();
    void ApplyVisuals();

    std::unique_ptr<TPreviewHandler> FPreviewHandler;
    QPointer<QWidget> FContainer;
    WindowHandle FParentWindow{};
    Rect FBounds{};
    std::optional<ColorRef> FBackgroundColor;
    std::optional<ColorRef> FTextColor;
    std::optional<LogFontW> FLogFont;
    IUnknown* FSite = nullptr;
    IPreviewHandlerFrame* FPreviewHandlerFrame = nullptr;

private:
    std::atomic<uint32_t> FRefCount{1};
};

class TComFilePreviewHandler : public TComPreviewHandler, public IInitializeWithFile {
public:
    HRESULT QueryInterface(const GUID& riid, void** ppvObject) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT Initialize(const uint16_t* pszFilePath, uint32_t grfMode) override;

    QString FFilePath;
    uint32_t FMode = 0;

protected:
    void InternalUnload() override;
    void InternalDoPreview() override;
    void* FindInterface(const GUID& riid) override;
    // The handler as the file handler it must be; null when it is of another kind.
    TFilePreviewHandler* GetFilePreviewHandler() const;
};

// Makes one COM object per request (multi-instance, apartment threading) and writes
// and removes the registration of its class.
class TComPreviewHandlerFactory : public IClassFactory {
public:
    static constexpr const char* ThreadingModel = "Apartment";

    TComPreviewHandlerFactory(TComPreviewHandler* (*ComClass)(), const GUID& ClassID, const QString& ClassName,
                              const QString& Description, const TPreviewHandlerClass& PreviewHandlerClass,
                              const QString& FileExtension);

    HRESULT QueryInterface(const GUID& riid, void** ppvObject) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT CreateInstance(IUnknown* pUnkOuter, const GUID& riid, void** ppvObject) override;
    HRESULT LockServer(int32_t fLock) override;

    TComPreviewHandler* CreateComObject(IUnknown* Controller);
    // Writes (Register) or removes the class's entries in the registry store of the
    // current scope; throws std::runtime_error when the store refuses or a write fails.
    void UpdateRegistry(bool Register);

    const GUID& ClassID() const { return FClassID; }

private:
    TComPreviewHandler* (*FComClass)();
    GUID FClassID;
    QString FClassName;
    QString FDescription;
    TPreviewHandlerClass FPreviewHandlerClass;
    QString FFileExtension;
};

// No 32-bit library runs on a 64-bit host here.
bool IsWindows64();
// Deletes one value of a store key; nothing happens when the key is missing.
class TRegistryFile;
void DeleteRegValue(TRegistryFile& Store, const QString& Key, const QString& Name);

// The factories of the library, made on first use by the one start-up of the
// concrete handlers.
std::vector<std::unique_ptr<TComPreviewHandlerFactory>>& Factories();
// The concrete handlers' start-up: registers every handler of the library.
void RegisterPreviewHandlers();

} // namespace velto
