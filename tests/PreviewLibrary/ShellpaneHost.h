#pragma once

#include "ComBase.h"

#include <QString>

namespace velto::test {

// The preview library loaded by path, as a host loads it, with its entry points.
class Shellpane {
public:
    static Shellpane& Get();
    bool Loaded() const { return FHandle != nullptr; }

    HRESULT (*GetClassObject)(const GUID*, const GUID*, void**) = nullptr;
    HRESULT (*CanUnloadNow)() = nullptr;
    HRESULT (*RegisterServer)() = nullptr;
    HRESULT (*UnregisterServer)() = nullptr;
    HRESULT (*Install)(int32_t, const uint16_t*) = nullptr;

private:
    Shellpane();
    void* FHandle = nullptr;
};

constexpr GUID VelClassId = {0xEC13C50A, 0xD6C7, 0x4708, {0xB2, 0x77, 0x70, 0x2D, 0x54, 0xDC, 0xFC, 0x6C}};

} // namespace velto::test

#include <QByteArray>
#include <QImage>

#include <vector>

namespace velto::test {

// One preview object made through the library's factory, with its interfaces.
struct PreviewObject {
    PreviewObject();
    ~PreviewObject();
    PreviewObject(const PreviewObject&) = delete;
    PreviewObject& operator=(const PreviewObject&) = delete;

    IPreviewHandler* Handler = nullptr;
    IPreviewHandlerVisuals* Visuals = nullptr;
    IOleWindow* Window = nullptr;
    IObjectWithSite* Site = nullptr;
    IInitializeWithFile* Init = nullptr;

    void Initialize(const QString& path);
};

// A layered-image file written by the program's own writer, with that preview (none
// when the picture is null) and one small layer.
QByteArray VelFile(const QImage& preview);
// A picture with every alpha value and varied colours, reproducible from the seed.
QImage PreviewPicture(int width, int height, uint32_t seed);
QString WriteFixture(const QString& folder, const QString& name, const QByteArray& data);

} // namespace velto::test

namespace velto::test {

// A smooth opaque picture (colours follow the position) for comparisons after scaling.
QImage GradientPicture(int width, int height);

// Layered-image files with and without a usable preview, written into Folder.
struct PreviewFixture {
    QString Name;
    QString Path;
    QImage Picture; // null for files that show nothing
};
std::vector<PreviewFixture> GoodFixtures(const QString& folder);
std::vector<PreviewFixture> BadFixtures(const QString& folder);

} // namespace velto::test
