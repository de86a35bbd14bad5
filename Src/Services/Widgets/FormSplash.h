#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <vector>

namespace velto {

// The start's picture: a frameless, translucent window showing our own 570 x 260
// picture with the version and the notice drawn on it. It stays hidden until Execute;
// under a compositor it fades in.
class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    static constexpr int PictureWidth = 570;
    static constexpr int PictureHeight = 260;
    static constexpr QPoint VersionPos{385, 97};
    static constexpr QPoint NoticePos{35, 207};
    static QColor TextColor() { return QColor(80, 80, 80); }

    struct TDrawnText {
        QString Text;
        QPoint Pos;
        QColor Color;
    };

    TfrmSplash();
    ~TfrmSplash() override;

    // Builds the picture, sizes the window to it, shows it and fades it in.
    void Execute();
    // Text on the bitmap in DejaVu Sans, 12 pixels, anti-aliased, solid Color; the left
    // edge is X, or the bitmap's centre minus half the text's width when Center is set;
    // the top is Y.
    static void DrawText(QImage& Bitmap, int X, int Y, const QString& Text, const QColor& Color, bool Center);
    // The picture the window shows, and what was written on it.
    const QImage& Picture() const { return FPicture; }
    const std::vector<TDrawnText>& Texts() const { return FTexts; }
    // The opacity steps of the fade: 10, 20, ..., 250, then 255.
    static std::vector<int> FadeSteps();
    // Whether windows may be partly transparent on this display: an X server with a
    // compositing manager.
    static bool HasCompositor();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static QImage BasePicture();

    QImage FPicture;
    std::vector<TDrawnText> FTexts;
};

// The splash while it exists.
extern TfrmSplash* frmSplash;

} // namespace velto
