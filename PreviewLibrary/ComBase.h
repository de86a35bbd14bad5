#pragma once

// The component interfaces a preview host and this library talk through: plain
// data types and interfaces of pure virtual methods only (no data, no virtual
// destructor), so each interface is one table of function pointers that a C caller
// can mirror. The host is in-process: a window handle carries a pointer to the
// host's QWidget.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#include <optional>
#include <string>
#endif

#ifdef __cplusplus
namespace velto {
extern "C" {
#endif

typedef int32_t HRESULT;

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_POINTER ((HRESULT)0x80004003)
#define E_FAIL ((HRESULT)0x80004005)
#define CLASS_E_CLASSNOTAVAILABLE ((HRESULT)0x80040111)

typedef struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} GUID;

// A colour as $00BBGGRR.
typedef uint32_t ColorRef;

typedef struct WindowHandle {
    void* Widget; // the host's QWidget, or null
} WindowHandle;

typedef struct Rect {
    int32_t Left;
    int32_t Top;
    int32_t Right;  // exclusive
    int32_t Bottom; // exclusive
} Rect;

// The keyboard message a host hands to TranslateAccelerator.
typedef struct KeyMsg {
    WindowHandle Window;
    uint32_t Message;
    uintptr_t WParam;
    intptr_t LParam;
} KeyMsg;

// A logical font record with a wide-character face name.
typedef struct LogFontW {
    int32_t lfHeight;
    int32_t lfWidth;
    int32_t lfEscapement;
    int32_t lfOrientation;
    int32_t lfWeight;
    uint8_t lfItalic;
    uint8_t lfUnderline;
    uint8_t lfStrikeOut;
    uint8_t lfCharSet;
    uint8_t lfOutPrecision;
    uint8_t lfClipPrecision;
    uint8_t lfQuality;
    uint8_t lfPitchAndFamily;
    uint16_t lfFaceName[32];
} LogFontW;

#ifdef __cplusplus
} // extern "C"

static_assert(sizeof(LogFontW) == 92, "a logical font record is 92 bytes");
static_assert(sizeof(GUID) == 16, "an identifier is 16 bytes");

inline bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in either letter case; none otherwise.
std::optional<GUID> GuidFromString(const char* Text);
// The upper-case braced form.
std::string GuidToString(const GUID& Id);

constexpr GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID IID_IOleWindow = {0x00000114, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID IID_IObjectWithSite = {0xFC4801A3, 0x2BA9, 0x11CF, {0xA2, 0x29, 0x00, 0xAA, 0x00, 0x3D, 0x73, 0x52}};
constexpr GUID IID_IPreviewHandlerVisuals = {
    0x196BF9A5, 0xB346, 0x4EF0, {0xAA, 0x1E, 0x5D, 0xCD, 0xB7, 0x67, 0x68, 0xB1}};
constexpr GUID IID_IPreviewHandler = {0x8895B1C6, 0xB41F, 0x4C1C, {0xA5, 0x62, 0x0D, 0x56, 0x42, 0x50, 0x83, 0x6F}};
constexpr GUID IID_IPreviewHandlerFrame = {
    0xFEC87AAF, 0x35F9, 0x447A, {0xAD, 0xB7, 0x20, 0x23, 0x44, 0x91, 0x40, 0x1A}};
constexpr GUID IID_IInitializeWithFile = {0xB7D14566, 0x0509, 0x4CCE, {0xA7, 0x1F, 0x0A, 0x55, 0x42, 0x33, 0xBD, 0x9B}};

struct IUnknown {
    virtual HRESULT QueryInterface(const GUID& riid, void** ppvObject) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
};

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* pUnkOuter, const GUID& riid, void** ppvObject) = 0;
    virtual HRESULT LockServer(int32_t fLock) = 0;
};

struct IInitializeWithFile : IUnknown {
    // pszFilePath: a NUL-terminated UTF-16 path.
    virtual HRESULT Initialize(const uint16_t* pszFilePath, uint32_t grfMode) = 0;
};

struct IObjectWithSite : IUnknown {
    virtual HRESULT SetSite(IUnknown* pUnkSite) = 0;
    virtual HRESULT GetSite(const GUID& riid, void** ppvSite) = 0;
};

struct IOleWindow : IUnknown {
    virtual HRESULT GetWindow(WindowHandle* phwnd) = 0;
    virtual HRESULT ContextSensitiveHelp(int32_t fEnterMode) = 0;
};

struct IPreviewHandler : IUnknown {
    virtual HRESULT SetWindow(WindowHandle hwnd, const Rect* prc) = 0;
    virtual HRESULT SetRect(const Rect* prc) = 0;
    virtual HRESULT DoPreview() = 0;
    virtual HRESULT Unload() = 0;
    virtual HRESULT SetFocus() = 0;
    virtual HRESULT QueryFocus(WindowHandle* phwnd) = 0;
    virtual HRESULT TranslateAccelerator(KeyMsg* pmsg) = 0;
};

struct IPreviewHandlerVisuals : IUnknown {
    virtual HRESULT SetBackgroundColor(ColorRef color) = 0;
    virtual HRESULT SetFont(const LogFontW* plf) = 0;
    virtual HRESULT SetTextColor(ColorRef color) = 0;
};

struct IPreviewHandlerFrame : IUnknown {
    virtual HRESULT GetWindowContext(void** ppinfo) = 0;
    virtual HRESULT TranslateAccelerator(KeyMsg* pmsg) = 0;
};

} // namespace velto

// The library's entry points.
extern "C" {
velto::HRESULT DllGetClassObject(const velto::GUID* rclsid, const velto::GUID* riid, void** ppv);
velto::HRESULT DllCanUnloadNow();
velto::HRESULT DllRegisterServer();
velto::HRESULT DllUnregisterServer();
velto::HRESULT DllInstall(int32_t bInstall, const uint16_t* pszCmdLine);
}
#endif
