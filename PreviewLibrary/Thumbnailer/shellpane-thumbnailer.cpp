// The desktop's thumbnailer for layered-image files: shellpane-thumbnailer -s SIZE IN OUT.
// It hosts the preview library as a preview host does, then draws the pane into a
// transparent picture of the preview's size fitted into SIZE and writes it as PNG.
#include "ComBase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

using namespace velto;

namespace {

constexpr GUID VelPreviewClassId = {0xEC13C50A, 0xD6C7, 0x4708, {0xB2, 0x77, 0x70, 0x2D, 0x54, 0xDC, 0xFC, 0x6C}};
constexpr int MaxSize = 4096;

// The picture's size fitted into a square of Limit: the longer side at most Limit,
// never enlarged, aspect kept (halves to even), at least 1.
QSize FittedSize(const QSize& picture, int limit)
{
    const int longer = std::max(picture.width(), picture.height());
    if (longer <= limit)
        return picture;
    const double scale = double(limit) / longer;
    return {std::max(1, int(std::nearbyint(picture.width() * scale))),
            std::max(1, int(std::nearbyint(picture.height() * scale)))};
}

std::optional<int> ParseSize(const QString& text)
{
    bool ok = false;
    const int size = text.toInt(&ok, 10);
    if (!ok || size < 1 || size > MaxSize || text.startsWith('+') || text.trimmed() != text)
        return std::nullopt;
    return size;
}

// Runs the host's protocol on one file; an empty picture when nothing is shown.
QImage RenderPreview(const QString& input, int limit)
{
    QImage result;
    void* object = nullptr;
    if (DllGetClassObject(&VelPreviewClassId, &IID_IClassFactory, &object) != S_OK)
        return result;
    auto* factory = static_cast<IClassFactory*>(object);
    void* created = nullptr;
    if (factory->CreateInstance(nullptr, IID_IPreviewHandler, &created) == S_OK) {
        auto* handler = static_cast<IPreviewHandler*>(created);
        void* init = nullptr;
        void* window = nullptr;
        if (handler->QueryInterface(IID_IInitializeWithFile, &init) == S_OK &&
            handler->QueryInterface(IID_IOleWindow, &window) == S_OK) {
            auto* initialize = static_cast<IInitializeWithFile*>(init);
            auto* oleWindow = static_cast<IOleWindow*>(window);
            QWidget host;
            const QString path = QFileInfo(input).absoluteFilePath();
            initialize->Initialize(reinterpret_cast<const uint16_t*>(path.utf16()), 0);
            Rect bounds{0, 0, limit, limit};
            handler->SetWindow(WindowHandle{&host}, &bounds);
            handler->DoPreview();
            WindowHandle pane{};
            if (oleWindow->GetWindow(&pane) == S_OK && pane.Widget) {
                auto* container = static_cast<QWidget*>(pane.Widget);
                const QSize own = container->sizeHint();
                if (own.isValid() && !own.isEmpty()) {
                    const QSize size = FittedSize(own, limit);
                    bounds = Rect{0, 0, size.width(), size.height()};
                    handler->SetRect(&bounds);
                    QApplication::processEvents();
                    result = QImage(size, QImage::Format_ARGB32);
                    result.fill(Qt::transparent);
                    container->render(&result, QPoint(), QRegion(), QWidget::DrawChildren);
                }
            }
            handler->Unload();
            oleWindow->Release();
            initialize->Release();
        } else if (init) {
            static_cast<IUnknown*>(init)->Release();
        }
        handler->Release();
    }
    factory->Release();
    return result;
}

bool WritePng(const QImage& picture, const QString& output)
{
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "png");
    // The flush reports a short write that the commit alone would not.
    if (!writer.write(picture) || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

int main(int argc, char** argv)
{
    // File managers run thumbnailers without a display and often without a runtime
    // folder, in a sandbox that must be left as it was found: Qt gets a private one
    // that goes with the command.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::optional<QTemporaryDir> runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtime.emplace(QDir::tempPath() + "/shellpane-runtime-XXXXXX");
        if (runtime->isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
    }
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 5 || arguments[1] != "-s") {
        std::fprintf(stderr, "usage: shellpane-thumbnailer -s SIZE INPUT OUTPUT\n");
        return 1;
    }
    const auto limit = ParseSize(arguments[2]);
    if (!limit || !QFileInfo(arguments[3]).isFile())
        return 1;
    const QImage picture = RenderPreview(arguments[3], *limit);
    if (picture.isNull() || !WritePng(picture, arguments[4]))
        return 1;
    return 0;
}
