/*
 * Offers the pen options for lines and turns them into a pen. The dash and cap lists hold pictures
 * without text, so a list index is the value itself: it is what the settings store and what
 * DashPattern and CapOfEntry translate, both for the pictures and for CreatePen. The constructor
 * fills the picture lists, FormCreate fills the blend list and loads the settings, and
 * FormDestroy, run by the destructor, saves them.
 */
#include "Tools/FormToolLine.h"

#include "Platform/GPGraphics.h"
#include "Workspace/GDITrackBarEdit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>

#include <algorithm>

namespace velto {

namespace {

constexpr int PictureWidth = 48;
constexpr int PictureHeight = 16;

QLabel* Caption(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QComboBox* PictureList(QWidget* parent, const char* name, const QString& hint)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setToolTip(hint);
    combo->setIconSize(QSize(PictureWidth, PictureHeight));
    return combo;
}

// A list entry's picture: a short line drawn with the entry's pen.
QIcon Picture(const TGPPen& Pen, float From, float To)
{
    TGPBitmap bitmap(PictureWidth, PictureHeight);
    TGPGraphics graphics(bitmap);
    graphics.SetSmoothingMode(TSmoothingMode::SmoothingModeAntiAlias);
    graphics.DrawLine(Pen, From, PictureHeight / 2, To, PictureHeight / 2);
    return QIcon(QPixmap::fromImage(bitmap.Image()));
}

// Guards against a stored index that no longer fits and against the -1 of a combo without a
// selection: with a Count of 7, both 7 and -1 give 0, while 6 stays 6.
int EntryIndex(int Value, int Count)
{
    return Value >= 0 && Value < Count ? Value : 0;
}

} // namespace

TfrmToolLine::TfrmToolLine(QWidget* parent) : TfrmTransparent(QStringLiteral("frmToolLine"), parent)
{
    // GetBlendMode() dereferences FBlendMode, so it needs a blend before the combo has any
    // entries.
    FBlendMode = TBlendUtility::BlendFactory(bmNormal);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    auto add = [&](QWidget* widget) {
        layout->addWidget(widget);
        Components().Add(widget);
    };
    add(Caption(this, "lblWidth", QStringLiteral("Width")));
    barWidth = new TGDITrackBarEdit(this);
    barWidth->setObjectName(QStringLiteral("barWidth"));
    barWidth->SetMin(1);
    barWidth->SetMax(100);
    barWidth->SetPosition(1);
    barWidth->SetContinousUpdate(true);
    barWidth->setFixedWidth(130);
    add(barWidth);
    add(Caption(this, "lblPx", QStringLiteral("px")));
    add(Caption(this, "lblMode", QStringLiteral("Mode")));
    cmbBlendModes = new QComboBox(this);
    cmbBlendModes->setObjectName(QStringLiteral("cmbBlendModes"));
    cmbBlendModes->setMaxVisibleItems(25);
    add(cmbBlendModes);
    cmbStyle = PictureList(this, "cmbStyle", QStringLiteral("Dash style of the line"));
    cmbStart = PictureList(this, "cmbStart", QStringLiteral("Start cap of line style"));
    cmbEnd = PictureList(this, "cmbEnd", QStringLiteral("End cap of line style"));
    for (QComboBox* combo : {cmbStyle, cmbStart, cmbEnd})
        add(combo);
    layout->addStretch(1);
    // Needs the three combos, and comes before FormCreate selects entries in them by index.
    FillPictures();
    connect(cmbBlendModes, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        // A combo without a selection reports -1, which is raised to 0 here. If the factory still
        // returns null, the next lines put bmNormal in its place, so the pointer is not left
        // empty.
        FBlendMode = TBlendUtility::BlendFactory(std::max(0, index));
        if (!FBlendMode)
            FBlendMode = TBlendUtility::BlendFactory(bmNormal);
    });
    resize(sizeHint().width(), 38);
}

TfrmToolLine::~TfrmToolLine()
{
    FormDestroy();
}

void TfrmToolLine::FillPictures()
{
    const uint32_t ink = 0xFF000000u;
    // Entries are added in index order, so entry 3 shows DashPattern(3). Dash lengths count in pen
    // widths: at width 2 the pattern 3, 1 draws 6 pixels and leaves 2.
    for (int style = 0; style < DashStyleCount; ++style) {
        TGPPen pen(ink, 2);
        pen.SetDashPattern(DashPattern(style));
        cmbStyle->addItem(Picture(pen, 2, PictureWidth - 2), QString());
    }
    for (int cap = 0; cap < CapCount; ++cap) {
        TGPPen start(ink, 3);
        // Anchor caps reach beyond the end of the line, so the side with the cap gets 12 pixels of
        // room and the other 2. In a 48 pixel picture the start line runs from 12 to 46 and the
        // end line from 2 to 36.
        start.SetStartCap(CapOfEntry(cap));
        cmbStart->addItem(Picture(start, 12, PictureWidth - 2), QString());
        TGPPen end(ink, 3);
        end.SetEndCap(CapOfEntry(cap));
        cmbEnd->addItem(Picture(end, 2, PictureWidth - 12), QString());
    }
}

void TfrmToolLine::FormCreate()
{
    TfrmTransparent::FormCreate();
    TBlendUtility::FillBlendCombo(*cmbBlendModes);
    Setting = std::make_unique<TFrmToolLineSetting>();
    // Stored values may be out of range, so the width is clamped, 250 becoming 100, and the
    // indexes below fall back to entry 0.
    barWidth->SetPosition(std::clamp<int>(Setting->LineWidth, 1, 100));
    cmbStart->setCurrentIndex(EntryIndex(Setting->StartCap, CapCount));
    cmbEnd->setCurrentIndex(EntryIndex(Setting->EndCap, CapCount));
    cmbStyle->setCurrentIndex(EntryIndex(Setting->DashStyle, DashStyleCount));
}

// Does nothing unless FormCreate has run. The blend mode has no property in the section and is not
// kept.
void TfrmToolLine::FormDestroy()
{
    if (!Setting)
        return;
    Setting->LineWidth.Set(GetLineWidth());
    // An empty selection, -1, is stored as the first entry.
    Setting->StartCap.Set(std::max(0, cmbStart->currentIndex()));
    Setting->EndCap.Set(std::max(0, cmbEnd->currentIndex()));
    Setting->DashStyle.Set(GetDashStyle());
    Setting->Save();
}

int TfrmToolLine::GetLineWidth() const
{
    return barWidth->GetPosition();
}

TLineCap TfrmToolLine::GetStartCap() const
{
    return CapOfEntry(cmbStart->currentIndex());
}

TLineCap TfrmToolLine::GetEndCap() const
{
    return CapOfEntry(cmbEnd->currentIndex());
}

int TfrmToolLine::GetDashStyle() const
{
    return EntryIndex(cmbStyle->currentIndex(), DashStyleCount);
}

// Builds a new pen from the current controls on each call, so a pen made earlier does not follow
// later changes. With width 10 and dsDash, the dashes are 30 long and the gaps 10.
TGPPen TfrmToolLine::CreatePen(uint32_t Color) const
{
    TGPPen pen(Color, float(GetLineWidth()));
    pen.SetStartCap(GetStartCap());
    pen.SetEndCap(GetEndCap());
    pen.SetDashPattern(DashPattern(GetDashStyle()));
    return pen;
}

// CapCount must match these cases plus the flat default, since FillPictures makes one entry per
// index below it. A cap added here alone would never be listed.
TLineCap TfrmToolLine::CapOfEntry(int Index)
{
    switch (Index) {
    case 1:
        return TLineCap::LineCapRound;
    case 2:
        return TLineCap::LineCapTriangle;
    case 3:
        return TLineCap::LineCapSquareAnchor;
    case 4:
        return TLineCap::LineCapRoundAnchor;
    case 5:
        return TLineCap::LineCapDiamondAnchor;
    case 6:
        return TLineCap::LineCapArrowAnchor;
    default:
        return TLineCap::LineCapFlat;
    }
}

// The dsSolid style has no case of its own and takes the empty default. In the others dashes and
// gaps alternate, so the lists have an even length; dsDashDotDot repeats after 3+1+1+1+1+1 = 8 pen
// widths.
std::vector<float> TfrmToolLine::DashPattern(int Style)
{
    switch (Style) {
    case dsDash:
        return {3, 1};
    case dsDot:
        return {1, 1};
    case dsDashDot:
        return {3, 1, 1, 1};
    case dsDashDotDot:
        return {3, 1, 1, 1, 1, 1};
    default:
        return {};
    }
}

} // namespace velto
