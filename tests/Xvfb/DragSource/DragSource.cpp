// A window that offers the files named on its command line as text/uri-list: pressing
// the mouse in it starts a drag of them, which other programs take by XDND. It exits
// a moment after the drag is over, so that the target can still fetch the data, with 0
// when the drop was accepted.
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>

namespace {

class TDragSource : public QLabel {
public:
    explicit TDragSource(QList<QUrl> Urls) : FUrls(std::move(Urls))
    {
        setWindowTitle(QStringLiteral("Drag Source"));
        setText(QString::number(FUrls.size()) + QStringLiteral(" files"));
        setAlignment(Qt::AlignCenter);
        resize(160, 120);
    }

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setUrls(FUrls);
        drag->setMimeData(mime);
        const int result = drag->exec(Qt::CopyAction) == Qt::CopyAction ? 0 : 1;
        QTimer::singleShot(3000, [result] { QCoreApplication::exit(result); });
    }

private:
    QList<QUrl> FUrls;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QList<QUrl> urls;
    for (const QString& file : QCoreApplication::arguments().mid(1))
        urls << QUrl::fromLocalFile(file);
    TDragSource source(urls);
    source.move(20, 20);
    source.show();
    return app.exec();
}
