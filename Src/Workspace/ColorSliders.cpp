/*
 * Implements the slider sets that edit one colour as RGB, HSB or a gray level. The base class
 * builds the rows, packs and unpacks colours, and forwards events, while each subclass maps slider
 * positions to channels and paints the gradients. A moved row calls SlideChange, which brings any
 * stored colour up to date and then calls RowsChanged to repaint the rows and raise FChange.
 * Setting a colour from code moves the same rows and so takes the same path.
 */
#include "Workspace/ColorSliders.h"

#include "Model/Convert.h"
#include "Platform/GPBrush.h"
#include "Workspace/GDITrackBarEdit.h"

#include <QLabel>

#include <cmath>

namespace velto {

namespace {

constexpr int RowLeft = 10;
constexpr int RowWidth = 133;
constexpr int RowHeight = 17;
constexpr int RowStep = 18;
constexpr int UnitLeft = 145;
constexpr int LabelWidth = 10;
constexpr int PanelHeight = 54;

uint32_t Opaque(int r, int g, int b)
{
    // The masks keep a value outside 0..255 from spilling into the neighbouring channel.
    return 0xFF000000u | (uint32_t(r & 0xFF) << 16) | (uint32_t(g & 0xFF) << 8) | uint32_t(b & 0xFF);
}

uint32_t HSBColor(int h, int s, int b)
{
    int r = 0, g = 0, bl = 0;
    TConvertColor::HSBToRGB(h, s, b, r, g, bl);
    return Opaque(r, g, bl);
}

void FillGradient(TGPGraphics& canvas, int width, int height, uint32_t from, uint32_t to)
{
    canvas.FillRectangle(TGPLinearGradientBrush({0, 0}, {float(width), 0}, from, to),
                         {0, 0, float(width), float(height)});
}

QLabel* MakeLabel(QWidget* parent, const char* text, int x, int y)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setGeometry(x, y, LabelWidth, RowHeight - 2);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

TColorSliders::TColorSliders(QWidget* parent, int Width, const std::vector<TRow>& Rows) : QWidget(parent)
{
    // What is left to the right of a row at the design width: 143 gives 0 for the RGB set, 155
    // gives 12 for the other two. resizeEvent relies on it.
    FRightMargin = Width - RowLeft - RowWidth;
    for (size_t i = 0; i < Rows.size(); ++i) {
        const int y = int(i) * RowStep;
        auto* row = new TGDITrackBarEdit(this);
        row->setGeometry(RowLeft, y, RowWidth, RowHeight);
        row->SetMax(Rows[i].Max);
        row->SetPosition(0);
        // Attached after SetPosition(0), so the first positioning cannot reach SlideChange, which
        // is pure virtual while this constructor runs.
        row->OnChange = [this](QObject*) { SlideChange(); };
        // The row index is captured by value because drawing happens long after the loop has
        // ended.
        row->SetOnDraw([this, i](QObject*, TGPGraphics& canvas, int w, int h) { DrawRow(int(i), canvas, w, h); });
        Slider.push_back(row);
        // The labels and rows are children of this widget, which deletes them; the vectors only
        // refer to them.
        Lbl.push_back(MakeLabel(this, Rows[i].Caption, 0, y));
        // Rows without a unit add nothing, so an index into LblEnd matches the row index only if
        // every row has a unit.
        if (Rows[i].Unit)
            LblEnd.push_back(MakeLabel(this, Rows[i].Unit, UnitLeft, y + 2));
    }
    // Links the number box of one row to the track of the next, so Tab runs down the rows.
    for (size_t i = 1; i < Slider.size(); ++i)
        setTabOrder(Slider[i - 1]->Edit(), Slider[i]->Track());
    resize(Width, PanelHeight);
}

void TColorSliders::SetColor(uint32_t Value)
{
    // Red is in the low byte here: 0x00FF8000 gives R 0, G 128, B 255. SetcolorARGB reads the same
    // number as R 255, G 128, B 0.
    SetColorFromRGB(uint8_t(Value), uint8_t(Value >> 8), uint8_t(Value >> 16));
}

uint32_t TColorSliders::GetColor() const
{
    return uint32_t(GetR()) | (uint32_t(GetG()) << 8) | (uint32_t(GetB()) << 16);
}

uint32_t TColorSliders::GetColorARGB() const
{
    return GetColorWithAlpha(255);
}

void TColorSliders::SetcolorARGB(uint32_t Value)
{
    SetColorFromRGB(uint8_t(Value >> 16), uint8_t(Value >> 8), uint8_t(Value));
}

uint32_t TColorSliders::GetColorWithAlpha(uint8_t Alpha) const
{
    return (uint32_t(Alpha) << 24) | (uint32_t(GetR()) << 16) | (uint32_t(GetG()) << 8) | uint32_t(GetB());
}

TNotifyEvent TColorSliders::GetOnScrollEnd() const
{
    // The setters give every row the same handler, so the first row can answer for all. This needs
    // at least one row.
    return Slider.front()->GetOnScrollEnd();
}

TNotifyEvent TColorSliders::GetOnScrollStart() const
{
    return Slider.front()->GetOnScrollStart();
}

void TColorSliders::SetOnScrollEnd(TNotifyEvent Value)
{
    for (TGDITrackBarEdit* row : Slider)
        row->SetOnScrollEnd(Value);
}

void TColorSliders::SetOnScrollStart(TNotifyEvent Value)
{
    for (TGDITrackBarEdit* row : Slider)
        row->SetOnScrollStart(Value);
}

void TColorSliders::RefreshWidth()
{
    for (TGDITrackBarEdit* row : Slider)
        row->RefreshWidth();
}

void TColorSliders::RowsChanged()
{
    // All rows are repainted, not just the moved one, because a row's gradient can depend on the
    // positions of the others.
    for (TGDITrackBarEdit* row : Slider)
        row->ForceRepaint();
    RaiseEvent(FChange, this);
}

void TColorSliders::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Rows keep their left and right margins, unit labels their distance to the right.
    for (TGDITrackBarEdit* row : Slider)
        row->resize(width() - RowLeft - FRightMargin, row->height());
    for (QLabel* label : LblEnd)
        label->move(width() - FRightMargin - RowLeft - RowWidth + UnitLeft, label->y());
    RefreshWidth();
}

TRGBColorSliders::TRGBColorSliders(QWidget* parent)
    : TColorSliders(parent, 143, {{"R", nullptr, 255}, {"G", nullptr, 255}, {"B", nullptr, 255}})
{
}

uint8_t TRGBColorSliders::GetR() const
{
    // The row's maximum is 255, so the position fits a byte without loss.
    return uint8_t(Slider[0]->GetPosition());
}

uint8_t TRGBColorSliders::GetG() const
{
    return uint8_t(Slider[1]->GetPosition());
}

uint8_t TRGBColorSliders::GetB() const
{
    return uint8_t(Slider[2]->GetPosition());
}

void TRGBColorSliders::SetR(uint8_t Value)
{
    Slider[0]->SetPosition(Value);
}

void TRGBColorSliders::SetG(uint8_t Value)
{
    Slider[1]->SetPosition(Value);
}

void TRGBColorSliders::SetB(uint8_t Value)
{
    Slider[2]->SetPosition(Value);
}

void TRGBColorSliders::SetColorFromRGB(uint8_t R, uint8_t G, uint8_t B)
{
    // The channels are set one by one, so a change handler can run in between and see a colour
    // that is only partly updated.
    SetR(R);
    SetG(G);
    SetB(B);
}

QString TRGBColorSliders::GetCaptionR() const
{
    return Lbl[0]->text();
}

QString TRGBColorSliders::GetCaptionG() const
{
    return Lbl[1]->text();
}

QString TRGBColorSliders::GetCaptionB() const
{
    return Lbl[2]->text();
}

void TRGBColorSliders::SetCaptionR(const QString& Value)
{
    Lbl[0]->setText(Value);
}

void TRGBColorSliders::SetCaptionG(const QString& Value)
{
    Lbl[1]->setText(Value);
}

void TRGBColorSliders::SetCaptionB(const QString& Value)
{
    Lbl[2]->setText(Value);
}

void TRGBColorSliders::DrawRow(int Row, TGPGraphics& Canvas, int Width, int Height)
{
    // Each row runs from 0 to 255 in its own channel with the other two held at their current
    // values, so the track previews what a move would give.
    const int r = GetR(), g = GetG(), b = GetB();
    switch (Row) {
    case 0:
        FillGradient(Canvas, Width, Height, Opaque(0, g, b), Opaque(255, g, b));
        break;
    case 1:
        FillGradient(Canvas, Width, Height, Opaque(r, 0, b), Opaque(r, 255, b));
        break;
    default:
        FillGradient(Canvas, Width, Height, Opaque(r, g, 0), Opaque(r, g, 255));
        break;
    }
}

void TRGBColorSliders::SlideChange()
{
    RowsChanged();
}

THSBColorSliders::THSBColorSliders(QWidget* parent)
    : TColorSliders(parent, 155, {{"H", "\u00b0", 360}, {"S", "%", 100}, {"B", "%", 100}})
{
}

void THSBColorSliders::SetR(uint8_t Value)
{
    FR = Value;
    MoveRows();
}

void THSBColorSliders::SetG(uint8_t Value)
{
    FG = Value;
    MoveRows();
}

void THSBColorSliders::SetB(uint8_t Value)
{
    FB = Value;
    MoveRows();
}

void THSBColorSliders::SetColorFromRGB(uint8_t R, uint8_t G, uint8_t B)
{
    // Each call runs MoveRows, so the rows pass through mixtures of new and old channels before
    // the last one is set.
    SetR(R);
    SetG(G);
    SetB(B);
}

// Each row that moves runs the slide handler, which rebuilds the colour from the
// positions; owners that set a colour from their change handler guard the re-entry.
void THSBColorSliders::MoveRows()
{
    // All three positions are computed before the first row moves. Moving a row can run
    // SlideChange, which overwrites FR, FG and FB, so converting between the moves would start
    // from altered channels.
    int h = 0, s = 0, b = 0;
    TConvertColor::RGBToHSB(FR, FG, FB, h, s, b);
    Slider[0]->SetPosition(h);
    Slider[1]->SetPosition(s);
    Slider[2]->SetPosition(b);
}

void THSBColorSliders::SlideChange()
{
    int r = 0, g = 0, b = 0;
    TConvertColor::HSBToRGB(Slider[0]->GetPosition(), Slider[1]->GetPosition(), Slider[2]->GetPosition(), r, g, b);
    // The channels are stored before RowsChanged, because change handlers read the colour through
    // GetR, GetG and GetB. Hue 120 with saturation and brightness at 100 stores 0, 255, 0.
    FR = uint8_t(r);
    FG = uint8_t(g);
    FB = uint8_t(b);
    RowsChanged();
}

QString THSBColorSliders::GetCaptionH() const
{
    return Lbl[0]->text();
}

QString THSBColorSliders::GetCaptionS() const
{
    return Lbl[1]->text();
}

QString THSBColorSliders::GetCaptionB() const
{
    return Lbl[2]->text();
}

void THSBColorSliders::SetCaptionH(const QString& Value)
{
    Lbl[0]->setText(Value);
}

void THSBColorSliders::SetCaptionS(const QString& Value)
{
    Lbl[1]->setText(Value);
}

void THSBColorSliders::SetCaptionB(const QString& Value)
{
    Lbl[2]->setText(Value);
}

void THSBColorSliders::DrawRow(int Row, TGPGraphics& Canvas, int Width, int Height)
{
    const int h = Slider[0]->GetPosition();
    const int s = Slider[1]->GetPosition();
    const int b = Slider[2]->GetPosition();
    switch (Row) {
    case 0: {
        // The hue row shows the full colour circle whatever the other rows say. The two zero
        // colours are placeholders for the seven stops, which lie about 60 degrees apart: 0.333 of
        // 360 is green at 120. Red stands at both ends because 0 and 360 are the same hue.
        TGPLinearGradientBrush brush({0, 0}, {float(Width), 0}, 0, 0);
        brush.SetInterpolationColors(
            {0xFFFF0000u, 0xFFFFFF00u, 0xFF00FF00u, 0xFF00FFFFu, 0xFF0000FFu, 0xFFFF00FFu, 0xFFFF0000u},
            {0.0f, 0.166f, 0.333f, 0.5f, 0.666f, 0.833f, 1.0f});
        Canvas.FillRectangle(brush, {0, 0, float(Width), float(Height)});
        break;
    }
    case 1:
        // Saturation runs from 0 to 100 at the current hue and brightness, so at brightness 0 the
        // whole track is black.
        FillGradient(Canvas, Width, Height, HSBColor(h, 0, b), HSBColor(h, 100, b));
        break;
    default:
        FillGradient(Canvas, Width, Height, HSBColor(h, s, 0), HSBColor(h, s, 100));
        break;
    }
}

TGrayColorSliders::TGrayColorSliders(QWidget* parent) : TColorSliders(parent, 155, {{"K", "%", 100}}) {}

uint8_t TGrayColorSliders::Gray() const
{
    // The position counts blackness while a channel counts light, hence the subtraction: position
    // 100 reads as 0 and position 0 as 255.
    return uint8_t(255 - TConvertUnit::PercentToPixel(Slider[0]->GetPosition(), 255));
}

void TGrayColorSliders::SetGray(uint8_t Value)
{
    // The inverse of Gray, rounded to a whole percent: 128 is about 50.2 % of 255, which rounds to
    // 50 and gives position 50. Neighbouring grays can therefore share a position.
    Slider[0]->SetPosition(100 - int(std::nearbyint(TConvertUnit::PixelToPercent(Value, 255))));
}

void TGrayColorSliders::SetColorFromRGB(uint8_t R, uint8_t G, uint8_t B)
{
    int gray = 0;
    // The three channels are reduced to one level first, so the row is set once; going through
    // SetR, SetG and SetB would leave only the last channel's value.
    TConvertColor::RGBToGray(R, G, B, gray);
    SetGray(uint8_t(gray));
}

QString TGrayColorSliders::GetCaption() const
{
    return Lbl[0]->text();
}

void TGrayColorSliders::SetCaption(const QString& Value)
{
    Lbl[0]->setText(Value);
}

void TGrayColorSliders::DrawRow(int, TGPGraphics& Canvas, int Width, int Height)
{
    // White to black from left to right matches positions 0 to 100 and depends on no other row, so
    // the row number is ignored.
    FillGradient(Canvas, Width, Height, 0xFFFFFFFFu, 0xFF000000u);
}

void TGrayColorSliders::SlideChange()
{
    // Nothing needs updating first, since the gray is read from the position each time.
    RowsChanged();
}

} // namespace velto
