/*
 * Paints the startup picture in code and shows it in a frameless window. Execute does the work in
 * order: it builds FPicture, writes the version and the notice on it, sizes the window and shows
 * it. When HasCompositor finds a compositing manager the window then fades in; otherwise a mask
 * cuts its shape. paintEvent only copies the finished picture, so repaints cost no new drawing.
 */
#include "Services/Widgets/FormSplash.h"

#include "Services/Core/Update.h"

#include <QApplication>
#include <QBitmap>
#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace velto {

TfrmSplash* frmSplash = nullptr;

namespace {

QFont SplashFont(int PixelSize, bool Bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // Pixels, not points, keep the text in step with the fixed pixel layout whatever the screen's
    // resolution setting.
    font.setPixelSize(PixelSize);
    font.setBold(Bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace

TfrmSplash::TfrmSplash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    // Qt needs this before the native window is created, so it can't wait until show().
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::BusyCursor);
    resize(470, 320);
}

TfrmSplash::~TfrmSplash()
{
    if (frmSplash == this)
        frmSplash = nullptr;
}

QImage TfrmSplash::BasePicture()
{
    QImage picture(PictureWidth, PictureHeight, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // A soft shadow under a rounded card.
    for (int i = 8; i >= 1; --i) {
        painter.setPen(Qt::NoPen);
        // The largest rectangle comes first and faintest: i = 8 gives alpha 6 at 560 x 250, i = 1
        // gives alpha 48 at 546 x 236. They overlap, so the shadow darkens towards the card.
        painter.setBrush(QColor(0, 0, 0, 6 * (9 - i)));
        painter.drawRoundedRect(QRectF(10 - i + 3, 10 - i + 5, 550 + 2 * i - 6, 240 + 2 * i - 6), 18 + i, 18 + i);
    }
    QLinearGradient face(0, 10, 0, 250);
    face.setColorAt(0, QColor(252, 252, 250));
    face.setColorAt(1, QColor(226, 232, 238));
    painter.setBrush(face);
    painter.setPen(QPen(QColor(190, 198, 206), 1));
    painter.drawRoundedRect(QRectF(10.5, 10.5, 549, 239), 18, 18);
    // A pixel grid, the editor's own subject.
    const QColor cells[] = {QColor(231, 76, 60), QColor(241, 196, 15), QColor(46, 204, 113), QColor(52, 152, 219),
                            QColor(155, 89, 182)};
    painter.setPen(Qt::NoPen);
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 6; ++column) {
            // Leaves holes in the grid: row 0, column 3 gives 9 % 5 = 4 and is skipped.
            if ((row * 7 + column * 3) % 5 == 4)
                continue;
            painter.setBrush(cells[(row + column) % 5]);
            painter.drawRoundedRect(QRectF(40 + column * 22, 40 + row * 22, 19, 19), 3, 3);
        }
    painter.setPen(QColor(44, 62, 80));
    painter.setFont(SplashFont(54, true));
    painter.drawText(QPoint(205, 108), QStringLiteral("Velto"));
    painter.setFont(SplashFont(15));
    painter.setPen(QColor(110, 120, 130));
    painter.drawText(QPoint(208, 140), QStringLiteral("Icon and cursor editor"));
    return picture;
}

void TfrmSplash::DrawText(QImage& Bitmap, int X, int Y, const QString& Text, const QColor& Color, bool Center)
{
    QPainter painter(&Bitmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = SplashFont(12);
    painter.setFont(font);
    painter.setPen(Color);
    const QFontMetrics metrics(font);
    // With Center set X is ignored: a text 100 pixels wide on the 570 pixel picture starts at 235.
    const int left = Center ? (Bitmap.width() - metrics.horizontalAdvance(Text)) / 2 : X;
    painter.drawText(QRect(left, Y, Bitmap.width() - left, metrics.height()), Qt::AlignLeft | Qt::AlignTop, Text);
}

void TfrmSplash::Execute()
{
    FPicture = BasePicture();
    FTexts.clear();
    const QString version = TUpdate::ProgramVersion();
    const QString notice = QStringLiteral("Free software for making icons, cursors and small pictures");
    DrawText(FPicture, VersionPos.x(), VersionPos.y(), version, TextColor(), false);
    FTexts.push_back({version, VersionPos, TextColor()});
    DrawText(FPicture, NoticePos.x(), NoticePos.y(), notice, TextColor(), false);
    FTexts.push_back({notice, NoticePos, TextColor()});
    resize(FPicture.size());
    // Opacity or mask is set before show(), so the window doesn't flash up opaque or uncut first.
    const bool fade = HasCompositor();
    if (fade)
        setWindowOpacity(0.0);
    else
        // Without a compositor see-through pixels would show black: the window is cut
        // to the picture's solid part instead.
        setMask(QBitmap::fromImage(FPicture.createAlphaMask()));
    show();
    repaint();
    if (!fade)
        return;
    for (int alpha : FadeSteps()) {
        setWindowOpacity(alpha / 255.0);
        // Handles pending window events between steps; clicks and keys stay queued until the fade
        // is over.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

std::vector<int> TfrmSplash::FadeSteps()
{
    std::vector<int> steps;
    for (int alpha = 10; alpha <= 250; alpha += 10)
        steps.push_back(alpha);
    // The tens end at 250; 255 / 255.0 is exactly 1.0, fully opaque.
    steps.push_back(255);
    return steps;
}

bool TfrmSplash::HasCompositor()
{
#if QT_CONFIG(xcb)
    // Null when Qt runs on a platform other than X11, which then counts as having no compositor.
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const int screen = 0;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    // A compositing manager owns the selection _NET_WM_CM_S0. The 1 asks for an existing atom
    // only, so a name unknown to the server gives XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    // The caller must free an xcb reply, so the value is copied out first.
    const xcb_atom_t selection = atom->atom;
    free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (!owner)
        return false;
    const bool found = owner->owner != XCB_NONE;
    free(owner);
    return found;
#else
    // A Qt built without X11 support has no X server to ask.
    return false;
#endif
}

void TfrmSplash::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Source mode replaces the window's pixels, alpha included. Blending would darken the soft
    // shadow with each repaint.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, FPicture);
}

} // namespace velto
