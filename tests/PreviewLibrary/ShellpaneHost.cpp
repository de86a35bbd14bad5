/*
 * Loads the preview library once, creates COM preview objects from it, and writes the files that
 * tests show in them. A PreviewObject gets its handler from the library's factory, queries it for
 * the other interfaces and releases them all when destroyed. Fixtures start as a file from the
 * program's own writer; the good and bad sets then patch or cut it, relying on a 20-byte header
 * with a little-endian size at byte 8 and the PNG right behind it.
 */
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
    // RTLD_NOW makes an unresolved symbol fail here and not at a first call; RTLD_NODELETE keeps
    // the code mapped even after a dlclose.
    FHandle = dlopen(SHELLPANE_LIBRARY, RTLD_NOW | RTLD_NODELETE);
    if (!FHandle)
        return;
    GetClassObject = reinterpret_cast<decltype(GetClassObject)>(dlsym(FHandle, "DllGetClassObject"));
    CanUnloadNow = reinterpret_cast<decltype(CanUnloadNow)>(dlsym(FHandle, "DllCanUnloadNow"));
    RegisterServer = reinterpret_cast<decltype(RegisterServer)>(dlsym(FHandle, "DllRegisterServer"));
    UnregisterServer = reinterpret_cast<decltype(UnregisterServer)>(dlsym(FHandle, "DllUnregisterServer"));
    Install = reinterpret_cast<decltype(Install)>(dlsym(FHandle, "DllInstall"));
    // One missing entry point makes Loaded() false, although the pointers that were found stay
    // set.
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
    // The list converts each interface to IUnknown; entries are null when the constructor returned
    // early.
    for (IUnknown* unknown : std::initializer_list<IUnknown*>{Visuals, Window, Site, Init, Handler})
        if (unknown)
            unknown->Release();
}

void PreviewObject::Initialize(const QString& path)
{
    // utf16() is null-terminated and belongs to path, so the pointer is good only while path lives
    // unchanged.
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
    AddFuzzSeed("VELHandler", data);
    return path;
}

} // namespace velto::test

#include <QDir>
#include <QFile>

#include <unistd.h>
#include <zlib.h>

namespace velto::test {

QImage GradientPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        // Red runs from 0 to 255 with x and green with y: at width 4000, x = 2000 gives 510000 /
        // 3999 = 127. The max keeps a one-pixel side from dividing by zero.
        for (int x = 0; x < width; ++x)
            row[x] = qRgba(x * 255 / std::max(1, width - 1), y * 255 / std::max(1, height - 1), 96, 255);
    }
    return picture;
}

namespace {

// Takes data by value, so the caller's array stays intact for the next fixture.
QByteArray SetByte(QByteArray data, int at, char value)
{
    data[at] = value;
    return data;
}

QByteArray SetSize(QByteArray data, uint32_t size)
{
    // Low byte first: 0x7FFFFFF0 is stored as F0 FF FF 7F.
    for (int i = 0; i < 4; ++i)
        data[8 + i] = char((size >> (8 * i)) & 0xFF);
    return data;
}

uint32_t SizeOf(const QByteArray& data)
{
    uint32_t size = 0;
    // Without uint8_t, a byte such as 0xF0 could be sign-extended and set the higher bits too.
    for (int i = 0; i < 4; ++i)
        size |= uint32_t(uint8_t(data[8 + i])) << (8 * i);
    return size;
}

} // namespace

std::vector<PreviewFixture> GoodFixtures(const QString& folder)
{
    std::vector<PreviewFixture> fixtures;
    const auto add = [&](const QString& name, const QByteArray& data, const QImage& picture) {
        fixtures.push_back({name, WriteFixture(folder, name + ".vel", data), picture});
    };
    // Tests take small as the first entry and find square and wide by name, so both the order and
    // the names matter.
    const QImage small = PreviewPicture(16, 16, 3);
    const QImage square = GradientPicture(1024, 1024);
    const QImage wide = GradientPicture(4000, 100);
    add("small", VelFile(small), small);
    add("square", VelFile(square), square);
    add("wide", VelFile(wide), wide);
    add("version2", SetByte(VelFile(small), 4, 2), small);
    // A size past the file's end reads up to the end; the PNG is whole.
    add("size-past-end", SetSize(VelFile(small), 0x7FFFFFF0), small);
    return fixtures;
}

std::vector<PreviewFixture> BadFixtures(const QString& folder)
{
    std::vector<PreviewFixture> fixtures;
    const auto add = [&](const QString& name, const QByteArray& data) {
        fixtures.push_back({name, WriteFixture(folder, name + ".vel", data), {}});
    };
    const QByteArray good = VelFile(PreviewPicture(16, 16, 5));
    add("no-preview", VelFile(QImage()));
    add("flag0", SetByte(good, 5, 0));
    add("version0", SetByte(good, 4, 0));
    add("ten-bytes", good.left(10));
    add("header-only", good.left(20));
    add("truncated-png", SetSize(good.left(20 + SizeOf(good) / 2), 0));
    add("other-magic", SetByte(good, 0, 'X'));
    // A PNG whose header announces 100000 x 100000 pixels.
    QByteArray huge = good;
    // In a PNG the width follows an 8-byte signature, a 4-byte length and a 4-byte type, hence 16;
    // the height comes 4 bytes later. Both are big-endian: 100000 is 00 01 86 A0.
    const int ihdr = 20 + 16;
    for (int i = 0; i < 2; ++i) {
        const uint32_t side = 100000;
        for (int b = 0; b < 4; ++b)
            huge[ihdr + i * 4 + b] = char((side >> (24 - 8 * b)) & 0xFF);
    }
    // The checksum covers the type and 13 data bytes, 17 from offset 12, and is stored at 29. With
    // the old value a decoder could reject the file for its checksum before looking at the
    // dimensions.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(huge.constData()) + 20 + 12, 17);
    for (int b = 0; b < 4; ++b)
        huge[20 + 29 + b] = char((crc >> (24 - 8 * b)) & 0xFF);
    add("huge-png", huge);
    fixtures.push_back({"missing", folder + "/missing.vel", {}});
    const QString unreadable = folder + "/unreadable.vel";
    QDir().mkpath(unreadable);
    fixtures.push_back({"unreadable", unreadable, {}});
    // Root passes over permission bits and could read the locked file, so the case is left out
    // there.
    if (geteuid() != 0) {
        const QString locked = WriteFixture(folder, "locked.vel", good);
        QFile::setPermissions(locked, QFileDevice::Permissions());
        fixtures.push_back({"locked", locked, {}});
    }
    return fixtures;
}

} // namespace velto::test
