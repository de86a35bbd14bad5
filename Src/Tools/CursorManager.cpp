/*
 * Builds the tool cursors from classic tool pictures and hands them out by number. The constructor
 * draws one cursor per name in CursorNames, and GetCursor returns them by the one-based numbers
 * that CursorSlot gives, passing other numbers to ScreenCursor. The same object counts nested busy
 * periods, so the wait cursor is set and restored once for the outermost pair.
 */
#include "Tools/CursorManager.h"

#include "Services/Widgets/ClassicImages.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/ToolSeam.h"
#include "Workspace/WindowManager.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>

namespace velto {

TCusrsorMngr* CursorMngr = nullptr;

namespace {

constexpr int CursorSize = 32;

// The picture of the tool a cursor stands for, drawn beside the cross.
QString GlyphOf(const QString& name)
{
    // A name without an entry, such as HOTSPOT, yields an empty string, which makes LoadCursor
    // draw a second cross in place of a picture.
    static const QHash<QString, QString> glyphs = {
        {"ZOOM", "TOOLZOOM"},           {"HAND1", "TOOLPAN"},
        {"HAND2", "TOOLPAN"},           {"HAND3", "TOOLPAN"},
        {"PICK", "TOOLCOLPICKER"},      {"RULER", "TOOLRULER"},
        {"GRAD", "TOOLGRAD"},           {"SELECT", "TOOLSELRECT"},
        {"SELELLY", "TOOLSELELL"},      {"SELLASS", "TOOLSELLASSO"},
        {"MOVESEL", "TOOLMOVE"},        {"MOVESELPIX", "TOOLMOVE"},
        {"MAGICWAND", "TOOLMAGICWAND"}, {"FLOOD", "TOOLFILL"},
        {"CROP", "TOOLCROP"},           {"LINE", "TOOLLINE"},
        {"CURVE", "TOOLCURVE"},         {"RECT", "TOOLRECT"},
        {"ROUNDRECT", "TOOLROUNDRECT"}, {"ELLIPSE", "TOOLELL"},
        {"CUSTOM", "TOOLCUSTOM"},       {"ERASE", "TOOLERASER"},
        {"COLERASE", "TOOLERASERCOL"},  {"BD", "TOOLBRIGHTEN"},
        {"DARKEN", "TOOLDARKEN"},       {"BS", "TOOLBLUR"},
        {"SHARPEN", "TOOLSHARPEN"},     {"TEXT", "TOOLTEXT"},
    };
    return glyphs.value(name);
}

// A thin cross, black over a white outline, its centre left open so the pixel under
// the hot spot stays visible.
void DrawCross(QPainter& painter, int cx, int cy, int arm)
{
    // White goes first at width 3 and black over it at width 1, leaving a white edge on both sides
    // that keeps the cross visible on dark and light images.
    for (const auto& [color, width] : {std::pair{QColor(Qt::white), 3}, std::pair{QColor(Qt::black), 1}}) {
        painter.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(cx - arm, cy, cx - 2, cy);
        painter.drawLine(cx + 2, cy, cx + arm, cy);
        painter.drawLine(cx, cy - arm, cx, cy - 2);
        painter.drawLine(cx, cy + 2, cx, cy + arm);
    }
}

} // namespace

// The position in this table fixes a cursor's number, so inserting or reordering names changes
// what existing numbers select.
const std::array<const char*, TCusrsorMngr::CursorCount>& TCusrsorMngr::CursorNames()
{
    static const std::array<const char*, CursorCount> names = {
        "ZOOM",    "HAND1",      "HAND2",     "HAND3",    "PICK",  "RULER",  "GRAD", "SELECT",  "SELELLY", "SELLASS",
        "MOVESEL", "MOVESELPIX", "MAGICWAND", "HOTSPOT",  "FLOOD", "CROP",   "LINE", "CURVE",   "RECT",    "ROUNDRECT",
        "ELLIPSE", "CUSTOM",     "ERASE",     "COLERASE", "BD",    "DARKEN", "BS",   "SHARPEN", "TEXT"};
    return names;
}

// Numbers start at 1, which leaves 0 for an unknown name: ZOOM is 1 and HAND1 is 2. The comparison
// is case-sensitive.
int TCusrsorMngr::CursorSlot(const QString& Name)
{
    const auto& names = CursorNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (Name == QLatin1String(names[i]))
            return int(i) + 1;
    return 0;
}

QCursor TCusrsorMngr::LoadCursor(const QString& Name)
{
    if (CursorSlot(Name) == 0)
        return QCursor(Qt::ArrowCursor);
    QPixmap picture(CursorSize, CursorSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QString glyph = GlyphOf(Name);
    if (Name.startsWith(QLatin1String("HAND"))) {
        // The hand grips the picture at its palm.
        painter.drawImage(QRect(4, 4, 24, 24), ClassicImage(glyph, 24));
        // Painting ends before the pixmap is handed to the cursor, because a pixmap should not be
        // copied while a painter is active on it.
        painter.end();
        return QCursor(picture, 16, 16);
    }
    if (Name == QLatin1String("PICK")) {
        // The pipette picks at its tip, the lower left corner.
        painter.drawImage(QRect(1, 8, 22, 22), ClassicImage(glyph, 22));
        painter.end();
        // The picture covers rows 8 to 29, so the hot spot (2, 29) lies on its bottom row, one
        // pixel in from the left edge.
        return QCursor(picture, 2, 29);
    }
    // Centre 7 with arm 7 puts the cross in the top left corner, its middle being the hot spot
    // returned below. The picture starts at 14, clear of that centre.
    DrawCross(painter, 7, 7, 7);
    if (!glyph.isEmpty())
        painter.drawImage(QRect(14, 14, 16, 16), ClassicImage(glyph, 16));
    else
        DrawCross(painter, 22, 22, 6);
    painter.end();
    return QCursor(picture, 7, 7);
}

TCusrsorMngr::TCusrsorMngr()
{
    const auto& names = CursorNames();
    for (size_t i = 0; i < names.size(); ++i)
        FCursors[i] = LoadCursor(QLatin1String(names[i]));
    // The first manager becomes the global one; a later one leaves it in place, and the destructor
    // clears the pointer only for the manager it refers to.
    if (!CursorMngr)
        CursorMngr = this;
}

TCusrsorMngr::~TCusrsorMngr()
{
    if (CursorMngr == this)
        CursorMngr = nullptr;
    // Ends busy periods still open, since the application's override cursor would otherwise
    // outlive the manager.
    while (FBusyCount > 0)
        Normal();
}

void TCusrsorMngr::Busy()
{
    // Only the step from 0 to 1 sets the wait cursor. Two Busy calls need two Normal calls before
    // the old cursor returns.
    if (FBusyCount++ == 0)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TCusrsorMngr::Normal()
{
    // A surplus call is ignored, so the count cannot go negative and an override cursor set
    // elsewhere is not removed.
    if (FBusyCount == 0)
        return;
    if (--FBusyCount == 0)
        QApplication::restoreOverrideCursor();
}

QCursor TCusrsorMngr::GetCursor(int Number) const
{
    // The accepted numbers are 1 to CursorCount, one above the array index.
    if (Number >= 1 && Number <= CursorCount)
        return FCursors[size_t(Number - 1)];
    return ScreenCursor(Number);
}

void TCusrsorMngr::SetCursorOnImages(int Number) const
{
    if (!WinMngr)
        return;
    // Resolved once and shared by all image windows; a null window is passed over.
    const QCursor cursor = GetCursor(Number);
    for (int i = 0; i < WinMngr->GetCount(); ++i)
        if (TfrmCanvas* window = WinMngr->GetWindow(i))
            window->imgCanvas->Image()->setCursor(cursor);
}

} // namespace velto
