#include "ShellpaneHost.h"

#include <dlfcn.h>

namespace velto::test {

Shellpane& Shellpane::Get()
{
    static Shellpane library;
    return library;
}

Shellpane::Shellpane()
{
    FHandle = dlopen(SHELLPANE_LIBRARY, RTLD_NOW | RTLD_NODELETE);
    if (!FHandle)
        return;
    GetClassObject = reinterpret_cast<decltype(GetClassObject)>(dlsym(FHandle, "DllGetClassObject"));
    CanUnloadNow = reinterpret_cast<decltype(CanUnloadNow)>(dlsym(FHandle, "DllCanUnloadNow"));
    RegisterServer = reinterpret_cast<decltype(RegisterServer)>(dlsym(FHandle, "DllRegisterServer"));
    UnregisterServer = reinterpret_cast<decltype(UnregisterServer)>(dlsym(FHandle, "DllUnregisterServer"));
    Install = reinterpret_cast<decltype(Install)>(dlsym(FHandle, "DllInstall"));
    if (!GetClassObject || !CanUnloadNow || !RegisterServer || !UnregisterServer || !Install)
        FHandle = nullptr;
}

} // namespace velto::test

#include "Formats/VelIO.h"
#include "Support/TestSupport.h"

#include <QBuffer>

namespace velto::test {

PreviewObject::PreviewObject()
{
    void* factory = nullptr;
    if (Shellpane::Get().GetClassObject(&VelClassId, &IID_IClassFactory, &factory) != S_OK)
        return;
    void* object = nullptr;
    static_cast<IClassFactory*>(factory)->CreateInstance(nullptr, IID_IPreviewHandler, &object);
    static_cast<IClassFactory*>(factory)->Release();
    Handler = static_cast<IPreviewHandler*>(object);
    if (!Handler)
        return;
    void* p = nullptr;
    Handler->QueryInterface(IID_IPreviewHandlerVisuals, &p);
    Visuals = static_cast<IPreviewHandlerVisuals*>(p);
    Handler->QueryInterface(IID_IOleWindow, &p);
    Window = static_cast<IOleWindow*>(p);
    Handler->QueryInterface(IID_IObjectWithSite, &p);
    Site = static_cast<IObjectWithSite*>(p);
    Handler->QueryInterface(IID_IInitializeWithFile, &p);
    Init = static_cast<IInitializeWithFile*>(p);
}

PreviewObject::~PreviewObject()
{
    for (IUnknown* unknown : std::initializer_list<IUnknown*>{Visuals, Window, Site, Init, Handler})
        if (unknown)
            unknown->Release();
}

void PreviewObject::Initialize(const QString& path)
{
    Init->Initialize(reinterpret_cast<const uint16_t*>(path.utf16()), 0);
}

QByteArray VelFile(const QImage& preview)
{
    TVelLayer layer;
    layer.Bitmap = RandomBitmap(4, 4, 7);
    layer.Name = "Layer 1";
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const TGPBitmap bitmap(preview);
    if (!TVelIO::WriteLayers(buffer, {layer}, 0, preview.isNull() ? nullptr : &bitmap))
        return {};
    return buffer.data();
}

QImage PreviewPicture(int width, int height, uint32_t seed)
{
    return RandomBitmap(width, height, seed).Image();
}

QString WriteFixture(const QString& folder, const QString& name, const QByteArray& data)
{
    const QString path = folder + '/' + name;
    WriteAll(path, data);
    return path;
}

} // namespace velto::test
