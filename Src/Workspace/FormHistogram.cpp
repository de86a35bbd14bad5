/*
 * Counts the colour values of the selected canvas window's bitmap into 256-entry tables and paints
 * them as a bar chart with four figures below. CollectStatistics fills the tables, maxima and
 * averages; CreateHistogramImage reads them to set the labels, draws a bitmap and hands it to
 * DisplayHistogram for the screen. Image and window notices enter through UpdateObserver, menu
 * choices through the two setters, and a resized image area through OnCanvasResized. The panel
 * draws itself only between FormCreate and FormDestroy, while FSetting exists.
 */
#include "Workspace/FormHistogram.h"

#include "Model/GDIColors.h"
#include "Platform/GPBrush.h"
#include "Platform/GPGraphics.h"
#include "Platform/GPPath.h"
#include "Platform/GPPen.h"
#include "Platform/ParallelRows.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/MainWindowSeam.h"
#include "Workspace/NumericEdit.h"
#include "Workspace/WindowManager.h"

#include <QAction>
#include <QActionGroup>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace velto {

// FormCreate sets this and FormDestroy clears it, so it is still null for a panel that has only
// been constructed.
TfrmHistogram* frmHistogram = nullptr;

namespace {

const QString NoValue = QStringLiteral("-");
constexpr int StatHeight = 33;

// Bars: the named colour with alpha 50; outlines: alpha 200.
constexpr uint32_t BarRed = 0x32FF0000u;
constexpr uint32_t BarGreen = 0x32008000u;
constexpr uint32_t BarBlue = 0x320000FFu;
constexpr uint32_t BarBlack = 0x32000000u;
constexpr uint32_t LineRed = 0xC8960000u;
constexpr uint32_t LineGreen = 0xC8009600u;
constexpr uint32_t LineBlue = 0xC8000096u;
constexpr uint32_t LineBlack = 0xC8323232u;

// FormCreate and FormDestroy walk this same list to attach and detach. Without a SubjectMngr it is
// empty and both loops do nothing.
std::vector<TSubject*> HistogramSubjects()
{
    if (!SubjectMngr)
        return {};
    return {SubjectMngr->FImageChanged.get(), SubjectMngr->FWindowClosed.get(), SubjectMngr->FWindowSelected.get()};
}

// Gives ChannelToBitmap its Avg: the number of counted pixels divided by 255, so 510000 counted
// pixels give 2000. The sum runs in 64 bits and the result is capped before the cast.
int32_t SumDiv255(const TfrmHistogram::TCounts& Counts)
{
    int64_t sum = 0;
    for (int32_t c : Counts)
        sum += c;
    return int32_t(std::min<int64_t>(sum / 255, std::numeric_limits<int32_t>::max()));
}

// "%.1f" with the user's decimal separator.
QString OneDecimal(double Value)
{
    QString text = QString::asprintf("%.1f", Value);
    text.replace(QLatin1Char('.'), TNumericEdit::DecimalSeparator());
    return text;
}

} // namespace

TfrmHistogram::TfrmHistogram(QWidget* parent) : TfrmBaseDockable(QStringLiteral("frmHistogram"), parent)
{
    setWindowTitle(QStringLiteral("Histogram"));
    resize(250, 133);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    imgHist = new TGDIImage(this);
    imgHist->setObjectName(QStringLiteral("imgHist"));
    imgHist->setMinimumHeight(1);
    pnlStat = new QWidget(this);
    pnlStat->setObjectName(QStringLiteral("pnlStat"));
    pnlStat->setFixedHeight(StatHeight);
    auto* grid = new QGridLayout(pnlStat);
    grid->setContentsMargins(4, 1, 4, 1);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(0);
    const auto pair = [&](const QString& caption, QLabel*& value, const char* name, int row, int column) {
        auto* label = new QLabel(caption, pnlStat);
        value = new QLabel(NoValue, pnlStat);
        value->setObjectName(QString::fromLatin1(name));
        grid->addWidget(label, row, column);
        grid->addWidget(value, row, column + 1);
        Components().Add(label);
    };
    pair(QStringLiteral("Median: "), Median, "Median", 0, 0);
    pair(QStringLiteral("Mean:"), Mean, "Mean", 1, 0);
    pair(QStringLiteral("Pixels:"), Pixels, "Pixels", 0, 2);
    pair(QStringLiteral("Std. Dev.:"), Dev, "Dev", 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    layout->addWidget(imgHist, 1);
    layout->addWidget(pnlStat);
    popHistogram = new QMenu(this);
    popHistogram->setObjectName(QStringLiteral("popHistogram"));
    actStatistics = AddAction("actStatistics", QStringLiteral("Statistics"));
    popHistogram->addSeparator();
    auto* channels = new QActionGroup(this);
    const char* const names[] = {"actRGB", "actRed", "actGreen", "actBlue", "actLuminosity"};
    const char* const captions[] = {"RGB", "Red", "Green", "Blue", "Luminosity"};
    QAction** targets[] = {&actRGB, &actRed, &actGreen, &actBlue, &actLuminosity};
    // The position in these arrays is cast to THistogramType, so their order must stay that of the
    // enum: index 3 is Blue and htBlue. UpdateCheckedState relies on the same order.
    for (int i = 0; i < 5; ++i) {
        *targets[i] = AddAction(names[i], QString::fromLatin1(captions[i]));
        channels->addAction(*targets[i]);
        const auto type = THistogramType(i);
        connect(*targets[i], &QAction::triggered, this, [this, type] { SetHistogramType(type); });
    }
    // The new state comes from the panel, not from the action, whose check mark Qt has already
    // flipped when triggered arrives.
    connect(actStatistics, &QAction::triggered, this, [this] { SetShowStatistics(pnlStat->isHidden()); });
    Components().Add(popHistogram);
    for (QWidget* w : {static_cast<QWidget*>(imgHist), pnlStat}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& at) { popHistogram->popup(w->mapToGlobal(at)); });
    }
}

TfrmHistogram::~TfrmHistogram()
{
    FormDestroy();
}

QAction* TfrmHistogram::AddAction(const char* Name, const QString& Caption)
{
    auto* action = new QAction(Caption, this);
    action->setObjectName(QString::fromLatin1(Name));
    action->setCheckable(true);
    popHistogram->addAction(action);
    Components().Add(action);
    return action;
}

void TfrmHistogram::FormCreate()
{
    TfrmBaseDockable::FormCreate();
    for (TSubject* subject : HistogramSubjects())
        subject->Attach(this);
    FAttached = SubjectMngr != nullptr;
    FSetting = std::make_unique<TFrmHistogramSetting>();
    pnlStat->setVisible(FSetting->ShowStatistics);
    UpdateCheckedState();
    SetPopupMenu(popHistogram);
    imgHist->OnCanvasResized = [this](QObject*) { CreateHistogramImage(); };
    frmHistogram = this;
    if (AppContext)
        AppContext->Histogram = this;
}

void TfrmHistogram::FormDestroy()
{
    if (FAttached)
        for (TSubject* subject : HistogramSubjects())
            subject->Detach(this);
    FAttached = false;
    if (AppContext && AppContext->Histogram == this)
        AppContext->Histogram = nullptr;
    if (frmHistogram == this)
        frmHistogram = nullptr;
    imgHist->OnCanvasResized = nullptr;
    FSetting.reset();
}

bool TfrmHistogram::DockVisible() const
{
    return AppContext && AppContext->MainWindow().HistogramVisible();
}

// The pointer is borrowed from the canvas window, so it is used at once and not kept. Null means
// no selected window, no canvas or an empty bitmap.
const TGPBitmap* TfrmHistogram::CanvasBitmap() const
{
    TfrmCanvas* wnd = WinMngr ? WinMngr->Selected() : nullptr;
    if (!wnd || !wnd->imgCanvas)
        return nullptr;
    const TGPBitmap* bitmap = wnd->imgCanvas->Image()->GetBitmap();
    return bitmap && !bitmap->IsNull() ? bitmap : nullptr;
}

// The subject is ignored, as all three notices call for the same recount. Nothing is counted while
// the dock is hidden; HistogramToBitmap then counts for itself.
void TfrmHistogram::UpdateObserver(TSubject*)
{
    if (DockVisible())
        RefreshHistogram();
}

void TfrmHistogram::RefreshHistogram()
{
    CollectStatistics();
    CreateHistogramImage();
}

// Must run before a count, because the bands add to the tables with +=. The zeros also stand as
// the result when there is no bitmap.
void TfrmHistogram::ClearStatistics()
{
    for (TCounts* counts : {&lstR, &lstG, &lstB, &lstLum, &lstInt})
        counts->fill(0);
    maxR = maxG = maxB = maxLum = maxInt = 0;
    avgR = avgG = avgB = avgLum = 0;
    Pix = 0;
}

void TfrmHistogram::CollectStatistics()
{
    ClearStatistics();
    ++CountRuns;
    const TGPBitmap* bitmap = CanvasBitmap();
    if (!bitmap)
        return;
    const int width = bitmap->GetWidth();
    const int height = bitmap->GetHeight();
    // Each band counts into tables of its own, added up at its end: two sets, for even
    // and odd pixels, so that runs of equal neighbours do not wait on one another's count.
    std::mutex merge;
    // The totals are read further down without the lock, which relies on ParallelRows returning
    // only after each band has finished.
    ParallelRows(height, width, [&](int First, int Last) {
        std::array<std::array<TCounts, 5>, 2> counts{};
        for (int y = First; y < Last; ++y) {
            const uint32_t* line = bitmap->ScanLine(y);
            for (int x = 0; x < width; ++x) {
                const uint32_t p = line[x];
                // Fully transparent pixels are left out; a pixel with alpha 1 counts as much as an
                // opaque one.
                if ((p >> 24) == 0)
                    continue;
                const int red = int((p >> 16) & 0xFF);
                const int green = int((p >> 8) & 0xFF);
                const int blue = int(p & 0xFF);
                std::array<TCounts, 5>& set = counts[size_t(x & 1)];
                ++set[0][size_t(red)];
                ++set[1][size_t(green)];
                ++set[2][size_t(blue)];
                // Luminosity is the largest of the three channels, and lstInt takes their mean
                // rounded down: red 32, green 64, blue 128 adds to entry 128 of the one and entry
                // 74 (224 / 3) of the other.
                ++set[3][size_t(std::max({red, green, blue}))];
                ++set[4][size_t((red + green + blue) / 3)];
            }
        }
        const std::lock_guard<std::mutex> lock(merge);
        TCounts* const totals[] = {&lstR, &lstG, &lstB, &lstLum, &lstInt};
        for (size_t c = 0; c < 5; ++c)
            for (size_t i = 0; i < 256; ++i)
                (*totals[c])[i] += counts[0][c][i] + counts[1][c][i];
    });
    // Counts only grow, so the largest final count is the largest count ever reached.
    maxR = *std::max_element(lstR.begin(), lstR.end());
    maxG = *std::max_element(lstG.begin(), lstG.end());
    maxB = *std::max_element(lstB.begin(), lstB.end());
    maxLum = *std::max_element(lstLum.begin(), lstLum.end());
    maxInt = *std::max_element(lstInt.begin(), lstInt.end());
    // The full area, including the transparent pixels the tables skip. Widening first keeps 50000
    // x 50000 from overflowing an int.
    Pix = int64_t(width) * height;
    avgR = SumDiv255(lstR);
    avgG = SumDiv255(lstG);
    avgB = SumDiv255(lstB);
    avgLum = SumDiv255(lstLum);
}

// Sums count, value and squared value for the mean and sample deviation, then walks up to half the
// total for the median. With value 10 once and 20 three times, n is 4 and s1 is 70, so the mean is
// 17.5; s2 is 1300, the variance (1300 - 1225) / 3 = 25 and Dev 5. Half is 2, reached at 20, the
// median.
TChannelInfo TfrmHistogram::CalculateChannelInfo(const TCounts& Counts)
{
    // The start values are crossed, so an all-zero table skips the summing loop and leaves n at 0
    // and Median at 255.
    int first = 255;
    int last = 0;
    for (int i = 0; i < 256; ++i)
        if (Counts[size_t(i)] != 0) {
            first = std::min(first, i);
            last = i;
        }
    long double n = 0, s1 = 0, s2 = 0;
    int64_t total = 0;
    for (int i = first; i <= last; ++i) {
        const int64_t c = Counts[size_t(i)];
        total += c;
        n += c;
        s1 += (long double)(i)*c;
        s2 += (long double)(int64_t(i) * i) * c;
    }
    TChannelInfo info;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const long double mean = n > 0 ? s1 / n : nan;
    info.Mean = double(mean);
    if (n < 2) {
        info.Dev = nan;
    } else {
        // Rounding can make the variance of equal values a hair below zero.
        const long double variance = std::max<long double>(0, (s2 - n * mean * mean) / (n - 1));
        info.Dev = double(std::sqrt(variance));
    }
    // Halving gives 0 for a single pixel, so the walk does not start and the median is first, that
    // pixel's value.
    const int64_t half = total / 2;
    int64_t running = 0;
    int index = first;
    while (running < half && index < 255) {
        running += Counts[size_t(index)];
        if (running < half)
            ++index;
    }
    info.Median = index;
    return info;
}

void TfrmHistogram::DisplayChannelInfo(const TChannelInfo& Info)
{
    for (QLabel* value : {Median, Mean, Pixels, Dev})
        value->setText(NoValue);
    if (!WinMngr || WinMngr->GetCount() == 0)
        return;
    if (std::isfinite(Info.Mean))
        Mean->setText(OneDecimal(Info.Mean));
    if (std::isfinite(Info.Dev))
        Dev->setText(OneDecimal(Info.Dev));
    Median->setText(QString::number(Info.Median));
    Pixels->setText(QString::number(Pix));
}

// Draws over what Bitmap already holds without clearing it, so HistogramToBitmap can lay three
// channels on one another. Column i stands for value i.
void TfrmHistogram::ChannelToBitmap(TGPBitmap& Bitmap, const TCounts& Counts, int Avg, int Max, uint32_t BarColor,
                                    uint32_t LineColor)
{
    if (Bitmap.IsNull())
        return;
    if (Max == 0)
        Max = 1;
    // d is the count that reaches full height, at most 3000, so a few huge entries do not flatten
    // the rest. Avg 2000 with Max 100000 gives 2, then 2 * 400 + 600 = 1400: an entry of 1400
    // fills the height and larger ones run out over the top. If Max is smaller than the limit, the
    // tallest bar just fits.
    const int64_t limit = std::min<int64_t>(int64_t(std::nearbyint(double(Avg) * 100 / Max)) * 400 + 600, 3000);
    const int64_t d = std::max<int64_t>(1, std::min<int64_t>(Max, limit));
    const int h1 = Bitmap.GetHeight() - 1;
    // The bars are one-pixel columns standing on the bottom row, so together they fill the
    // area under a staircase: one polygon along their tops, filled once. The outline's
    // segments are the figures of one path, stroked once, so where two meet their union is
    // drawn once.
    std::vector<TGPPointF> bars;
    bars.reserve(2 * 256 + 2);
    bars.push_back({-0.5f, float(h1)});
    TGPGraphicsPath outline;
    float previous = 0;
    for (int i = 0; i < 256; ++i) {
        const float y = float(double(int64_t(Counts[size_t(i)]) * h1) / double(d));
        const float top = y > 0 ? float(h1) - y : float(h1);
        bars.push_back({float(i) - 0.5f, top});
        bars.push_back({float(i) + 0.5f, top});
        // Where both ends are zero the segment is left out, so empty stretches get no line along
        // the bottom. StartFigure keeps the segments beside such a gap from being joined across
        // it.
        if (i > 0 && (y > 0 || previous > 0)) {
            outline.StartFigure();
            outline.AddLine(float(i - 1), float(h1) - previous, float(i), float(h1) - y);
        }
        previous = y;
    }
    bars.push_back({255.5f, float(h1)});
    TGPGraphics canvas(Bitmap);
    canvas.SetSmoothingMode(TSmoothingMode::SmoothingModeAntiAlias);
    canvas.FillPolygon(TGPSolidBrush(BarColor), bars);
    canvas.DrawPath(TGPPen(LineColor, 1), outline);
}

void TfrmHistogram::HistogramToBitmap(TGPBitmap& Bitmap, THistogramType HistType)
{
    // UpdateObserver skips recounts while the dock is hidden, so the tables may belong to an older
    // image.
    if (!DockVisible())
        CollectStatistics();
    switch (HistType) {
    case THistogramType::htRGB: {
        // One scale for the three channels keeps their bars comparable; with its own maximum a
        // weak channel could look as tall as a strong one.
        const int max = std::max({maxR, maxG, maxB});
        const int avg = int((int64_t(avgR) + avgG + avgB) / 3);
        ChannelToBitmap(Bitmap, lstR, avg, max, BarRed, LineRed);
        ChannelToBitmap(Bitmap, lstG, avg, max, BarGreen, LineGreen);
        ChannelToBitmap(Bitmap, lstB, avg, max, BarBlue, LineBlue);
        break;
    }
    case THistogramType::htRed:
        ChannelToBitmap(Bitmap, lstR, avgR, maxR, BarRed, LineRed);
        break;
    case THistogramType::htGreen:
        ChannelToBitmap(Bitmap, lstG, avgG, maxG, BarGreen, LineGreen);
        break;
    case THistogramType::htBlue:
        ChannelToBitmap(Bitmap, lstB, avgB, maxB, BarBlue, LineBlue);
        break;
    case THistogramType::htLuminosity:
        ChannelToBitmap(Bitmap, lstLum, avgLum, maxLum, BarBlack, LineBlack);
        break;
    }
}

void TfrmHistogram::CreateHistogramImage()
{
    if (!FSetting)
        return;
    const int height = imgHist->height();
    if (!TGPBitmap::IsValidSize(256, height))
        return;
    TGPBitmap bitmap(256, height);
    const THistogramType type = FSetting->HistogramType;
    // RGB keeps this default: its figures come from the mean of the three channels, while its bars
    // show each channel.
    const TCounts* counts = &lstInt;
    switch (type) {
    case THistogramType::htRed:
        counts = &lstR;
        break;
    case THistogramType::htGreen:
        counts = &lstG;
        break;
    case THistogramType::htBlue:
        counts = &lstB;
        break;
    case THistogramType::htLuminosity:
        counts = &lstLum;
        break;
    case THistogramType::htRGB:
        break;
    }
    DisplayChannelInfo(CalculateChannelInfo(*counts));
    HistogramToBitmap(bitmap, type);
    DisplayHistogram(bitmap);
}

void TfrmHistogram::DisplayHistogram(const TGPBitmap& Bitmap)
{
    TGPBitmap* surface = imgHist->GetBitmap();
    // On a mismatch this bitmap is dropped: OnCanvasResized runs CreateHistogramImage, which
    // builds a fresh one and comes back here.
    if (!surface || surface->GetWidth() != imgHist->width() || surface->GetHeight() != imgHist->height()) {
        // A new surface announces itself and its handler draws again.
        imgHist->AllocateCanvas();
        return;
    }
    TGPGraphics* canvas = imgHist->GetCanvas();
    canvas->ResetClip();
    canvas->Clear(TGDIColors::BtnFace());
    canvas->SetInterpolationMode(TInterpolationMode::InterpolationModeHighQualityBilinear);
    // A widget 200 pixels wide gets the 256 columns squeezed into it; one wider than 256 shows the
    // background to their right.
    canvas->DrawImage(Bitmap, TGPRectF{0, 0, float(std::min(imgHist->width(), 256)), float(Bitmap.GetHeight())});
    imgHist->Repaint();
}

void TfrmHistogram::UpdateCheckedState()
{
    // isHidden tells whether the panel itself was switched off; isVisible would also be false
    // while a parent is not showing. setChecked does not emit triggered, so the setters are not
    // called again.
    actStatistics->setChecked(!pnlStat->isHidden());
    const THistogramType type = FSetting ? FSetting->HistogramType.Get() : THistogramType::htRGB;
    QAction* const channels[] = {actRGB, actRed, actGreen, actBlue, actLuminosity};
    for (int i = 0; i < 5; ++i)
        channels[i]->setChecked(int(type) == i);
}

void TfrmHistogram::SetHistogramType(THistogramType Type)
{
    if (!FSetting)
        return;
    // Stored first, because both calls below read the type from the setting. A count fills the
    // tables of all types, so switching needs no new one.
    FSetting->HistogramType = Type;
    UpdateCheckedState();
    CreateHistogramImage();
}

void TfrmHistogram::SetShowStatistics(bool Show)
{
    if (!FSetting)
        return;
    FSetting->ShowStatistics = Show;
    // Must come before UpdateCheckedState, which takes the check mark from the state of pnlStat.
    pnlStat->setVisible(Show);
    UpdateCheckedState();
    CreateHistogramImage();
}

} // namespace velto
