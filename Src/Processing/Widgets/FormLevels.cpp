/*
 * Keeps boxes, markers and stored values in step for four channels of levels and turns them into a
 * pixel adjustment. Apply takes its levels from the five arrays alone; the box handlers write
 * those arrays at index FChannel, and a dragged marker reaches them by way of its box. The shadow
 * and highlight handlers also move the limit of the opposite box. Every handler ends in a preview
 * refresh, which AllowPreviewRefresh holds back while several controls are set at once.
 */
#include "Processing/Widgets/FormLevels.h"

#include "Model/GDIColors.h"
#include "Model/VTImage.h"
#include "Processing/Adjustment.h"
#include "Processing/Widgets/AdjustmentControls.h"
#include "Processing/Widgets/GDIGradient.h"
#include "Processing/Widgets/ImageCommand.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormHistogram.h"
#include "Workspace/GDIImage.h"
#include "Workspace/NumericEdit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

#include <algorithm>

namespace velto {

namespace {

constexpr int DefaultShadow = 0;
constexpr int DefaultHigh = 255;
// A mid-tone percent, not an exponent; GetGamma turns it into the exponent 1.
constexpr int DefaultGamma = 50;

// Packs three 8-bit values into one opaque ARGB number, so a single argument carries a setting for
// all three colours: Levels(10, 20, 30) gives 0xFF0A141E.
uint32_t Levels(uint8_t Red, uint8_t Green, uint8_t Blue)
{
    return 0xFF000000u | uint32_t(Red) << 16 | uint32_t(Green) << 8 | uint32_t(Blue);
}

TNumericEdit* NewBox(const QString& Name, int Min, int Max, int Value, QWidget* Parent)
{
    auto* edit = new TNumericEdit(Parent);
    edit->setObjectName(Name);
    edit->SetMax(Max);
    edit->SetMin(Min);
    edit->SetInteger(Value);
    edit->resize(50, 22);
    return edit;
}

} // namespace

TfrmLevels::TfrmLevels(QWidget* parent) : TfrmPreviewBase(QStringLiteral("frmLevels"), parent)
{
    setWindowTitle(QStringLiteral("Levels"));
    // The arrays start zeroed, and a zero in High or Gamma counts as a change, so the identity
    // must be in place before Apply can run.
    Shadow.fill(DefaultShadow);
    High.fill(DefaultHigh);
    Gamma.fill(DefaultGamma);
    OutShadow.fill(DefaultShadow);
    OutHigh.fill(DefaultHigh);
    QWidget* area = ContentArea();
    area->setMinimumSize(306, 318);
    lblChannel = NewAdjustmentLabel(QStringLiteral("lblChannel"), QStringLiteral("Channel"), area);
    lblChannel->move(4, 7);
    cmbChannel = new QComboBox(area);
    cmbChannel->setObjectName(QStringLiteral("cmbChannel"));
    cmbChannel->addItems(
        {QStringLiteral("RGB"), QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")});
    cmbChannel->setGeometry(70, 4, 120, 24);
    lblChannel->setBuddy(cmbChannel);

    grpInput = new QGroupBox(QStringLiteral(" Input Levels "), area);
    grpInput->setObjectName(QStringLiteral("grpInput"));
    grpInput->setGeometry(0, 34, 306, 186);
    edtShadow = NewBox(QStringLiteral("edtShadow"), 0, 254, 0, grpInput);
    edtShadow->move(12, 22);
    edtMid = NewBox(QStringLiteral("edtMid"), 0, 100, DefaultGamma, grpInput);
    edtMid->SetDecimal(true);
    edtMid->move(118, 22);
    lblMidUnit = NewAdjustmentLabel(QStringLiteral("lblMidUnit"), QStringLiteral("%"), grpInput);
    lblMidUnit->move(172, 25);
    edtHigh = NewBox(QStringLiteral("edtHigh"), 1, 255, 255, grpInput);
    edtHigh->move(244, 22);
    // The markers' tips stand over the histogram's columns: a marker of left edge L
    // points at column L.
    imgHist = new TGDIImage(grpInput);
    imgHist->setObjectName(QStringLiteral("imgHist"));
    imgHist->setGeometry(12 + TGDIThumb::ThumbWidth / 2, 52, 256, 112);
    imgHist->AllocateCanvas();
    ThumbsIn = new TGDIThreeThumbsSilder(grpInput);
    ThumbsIn->setObjectName(QStringLiteral("ThumbsIn"));
    ThumbsIn->move(12, 166);

    grpOutput = new QGroupBox(QStringLiteral(" Output Levels "), area);
    grpOutput->setObjectName(QStringLiteral("grpOutput"));
    grpOutput->setGeometry(0, 226, 306, 88);
    edtOutShadow = NewBox(QStringLiteral("edtOutShadow"), 0, 254, 0, grpOutput);
    edtOutShadow->move(11, 56);
    edtOutHigh = NewBox(QStringLiteral("edtOutHigh"), 1, 255, 255, grpOutput);
    edtOutHigh->move(245, 56);
    ThumbsOut = new TGDITwoThumbsSilder(grpOutput);
    ThumbsOut->setObjectName(QStringLiteral("ThumbsOut"));
    ThumbsOut->move(11, 34);

    for (QObject* component : std::initializer_list<QObject*>{lblChannel, cmbChannel, grpInput, grpOutput})
        Components().Add(component);
    // Connected only after addItems, which selects the first entry and emits this signal itself;
    // an earlier connection would run LoadChannel on boxes that do not exist yet.
    connect(cmbChannel, &QComboBox::currentIndexChanged, this, [this] { cmbChannelChange(); });
    ThumbsIn->OnThumbMoved = [this](QObject*) { ThumbsInMoved(); };
    ThumbsOut->OnThumbMoved = [this](QObject*) { ThumbsOutMoved(); };
    resize(340, 380);
}

TfrmLevels::~TfrmLevels() = default;

// Two straight lines that meet at 50: a Value of 25 gives 1 + 25 * 0.1398 = 4.495, and 75 gives 1
// - 25 * 0.018 = 0.55.
double TfrmLevels::GetGamma(int Value)
{
    if (Value < DefaultGamma)
        return 1 + (DefaultGamma - Value) * 0.1398;
    if (Value > DefaultGamma)
        return 1 - (Value - DefaultGamma) * 0.018;
    return 1;
}

// Index goes to the arrays unchecked, so it must be 0 to 3, where 0 is RGB. Apply uses the answer
// to leave out passes that would change nothing.
bool TfrmLevels::IsLevelModified(int Index) const
{
    const auto c = size_t(Index);
    return Shadow[c] != DefaultShadow || High[c] != DefaultHigh || Gamma[c] != DefaultGamma ||
           OutShadow[c] != DefaultShadow || OutHigh[c] != DefaultHigh;
}

void TfrmLevels::showEvent(QShowEvent* event)
{
    TfrmPreviewBase::showEvent(event);
    if (FActivated)
        return;
    FActivated = true;
    // With no histogram form the pointer is null and each picture keeps the plain window colour.
    // The channel index below is cast to THistogramType, so the order of the channels must agree
    // with that enumeration.
    auto* histogram = AppContext ? dynamic_cast<TfrmHistogram*>(AppContext->Histogram) : nullptr;
    for (int c = 0; c < Channels; ++c) {
        TGPBitmap& bitmap = HistBmp[size_t(c)];
        bitmap = TGPBitmap(imgHist->width(), imgHist->height());
        bitmap.Fill(TGDIColors::Window());
        if (histogram)
            histogram->HistogramToBitmap(bitmap, THistogramType(c));
    }
    DisplayHistogram();
    // The boxes answer only now that every picture is made.
    edtShadow->OnChange = [this](QObject*) { edtShadowChange(); };
    edtMid->OnChange = [this](QObject*) { edtMidChange(); };
    edtHigh->OnChange = [this](QObject*) { edtHighChange(); };
    edtOutShadow->OnChange = [this](QObject*) { edtOutShadowChange(); };
    edtOutHigh->OnChange = [this](QObject*) { edtOutHighChange(); };
}

void TfrmLevels::DisplayHistogram()
{
    TGPGraphics* canvas = imgHist->GetCanvas();
    if (!canvas)
        return;
    canvas->ResetClip();
    canvas->Clear(TGDIColors::Window());
    const TGPBitmap& bitmap = HistBmp[size_t(FChannel)];
    if (!bitmap.IsNull())
        canvas->DrawImage(bitmap, TGPRectF{0, 0, float(imgHist->width()), float(imgHist->height())});
    imgHist->Repaint();
}

void TfrmLevels::cmbChannelChange()
{
    // A combo box with nothing selected reports -1, which the clamp turns into RGB. FChannel has
    // to change before LoadChannel, because a box handler set off there writes to the slot that
    // FChannel names.
    FChannel = std::clamp(cmbChannel->currentIndex(), 0, Channels - 1);
    LoadChannel();
    DisplayHistogram();
}

void TfrmLevels::LoadChannel()
{
    const auto c = size_t(FChannel);
    AllowPreviewRefresh = false;
    // Wide limits first, so no box clips a value of the channel to the last one's.
    edtShadow->SetMaxUnsfe(254);
    edtHigh->SetMinUnsafe(1);
    edtOutShadow->SetMaxUnsfe(254);
    edtOutHigh->SetMinUnsafe(1);
    edtShadow->SetInteger(Shadow[c]);
    edtHigh->SetInteger(High[c]);
    edtOutShadow->SetInteger(OutShadow[c]);
    edtOutHigh->SetInteger(OutHigh[c]);
    // With the values in place the limits close in again, one step short of the opposite value:
    // shadow 30 and highlight 200 let the shadow box reach 199 and the highlight box go down to
    // 31.
    edtShadow->SetMaxUnsfe(High[c] - 1);
    edtHigh->SetMinUnsafe(Shadow[c] + 1);
    edtOutShadow->SetMaxUnsfe(OutHigh[c] - 1);
    edtOutHigh->SetMinUnsafe(OutShadow[c] + 1);
    ThumbsIn->SetThumb1Pos(Shadow[c]);
    ThumbsIn->SetThumb2Pos(High[c]);
    ThumbsIn->SetPercent(Gamma[c]);
    ThumbsOut->PlaceThumb(ThumbsOut->Thumb1, OutShadow[c]);
    ThumbsOut->PlaceThumb(ThumbsOut->Thumb2, OutHigh[c]);
    AllowPreviewRefresh = true;
    edtMid->SetInteger(Gamma[c]);
    Refresh();
}

void TfrmLevels::Refresh()
{
    if (AllowPreviewRefresh)
        RefreshPreview();
}

void TfrmLevels::edtShadowChange()
{
    const int value = edtShadow->GetInteger();
    Shadow[size_t(FChannel)] = uint8_t(value);
    // Keeps the highlight above the shadow: a shadow of 40 sets its lowest value to 41. The shadow
    // box stops at 254, so this limit never passes 255.
    edtHigh->SetMinUnsafe(value + 1);
    ThumbsIn->SetThumb1Pos(value);
    Refresh();
}

void TfrmLevels::edtHighChange()
{
    const int value = edtHigh->GetInteger();
    High[size_t(FChannel)] = uint8_t(value);
    edtShadow->SetMaxUnsfe(value - 1);
    ThumbsIn->SetThumb2Pos(value);
    Refresh();
}

void TfrmLevels::edtMidChange()
{
    const int value = edtMid->GetInteger();
    Gamma[size_t(FChannel)] = uint8_t(value);
    // While ThumbsInMoved holds the flag down, the percent has just been read from the marker, so
    // it is not written back to it.
    if (AllowPreviewRefresh)
        ThumbsIn->SetPercent(value);
    Refresh();
}

void TfrmLevels::edtOutShadowChange()
{
    const int value = edtOutShadow->GetInteger();
    OutShadow[size_t(FChannel)] = uint8_t(value);
    edtOutHigh->SetMinUnsafe(value + 1);
    ThumbsOut->PlaceThumb(ThumbsOut->Thumb1, value);
    Refresh();
}

void TfrmLevels::edtOutHighChange()
{
    const int value = edtOutHigh->GetInteger();
    OutHigh[size_t(FChannel)] = uint8_t(value);
    edtOutShadow->SetMaxUnsfe(value - 1);
    ThumbsOut->PlaceThumb(ThumbsOut->Thumb2, value);
    Refresh();
}

// A marker's left edge in pixels is its level, so x() goes into the box unconverted. Nothing is
// stored here directly: the arrays depend on the box handlers for the new values. The flag keeps
// those handlers from refreshing one by one, and a single refresh follows once all three boxes
// agree.
void TfrmLevels::ThumbsInMoved()
{
    AllowPreviewRefresh = false;
    edtShadow->SetInteger(ThumbsIn->Thumb1->x());
    edtHigh->SetInteger(ThumbsIn->Thumb2->x());
    edtMid->SetInteger(ThumbsIn->Percent());
    AllowPreviewRefresh = true;
    RefreshPreview();
}

// Works as ThumbsInMoved does, for the two ends of the output range.
void TfrmLevels::ThumbsOutMoved()
{
    AllowPreviewRefresh = false;
    edtOutShadow->SetInteger(ThumbsOut->Thumb1->x());
    edtOutHigh->SetInteger(ThumbsOut->Thumb2->x());
    AllowPreviewRefresh = true;
    RefreshPreview();
}

void TfrmLevels::Apply(bool Preview)
{
    // The colour channels share one pass, so a change in any of them sends all three; an untouched
    // channel goes along with its identity values.
    const bool colours = IsLevelModified(1) || IsLevelModified(2) || IsLevelModified(3);
    const bool rgb = IsLevelModified(0);
    if (colours || rgb)
        ForEachTarget(Preview, [&](TVTImage& frame, const TGPBitmap* mask) {
            if (colours)
                TAdjustment::Levels(frame.FBitmap, mask, Levels(Shadow[1], Shadow[2], Shadow[3]),
                                    Levels(High[1], High[2], High[3]), Levels(OutShadow[1], OutShadow[2], OutShadow[3]),
                                    Levels(OutHigh[1], OutHigh[2], OutHigh[3]), GetGamma(Gamma[1]), GetGamma(Gamma[2]),
                                    GetGamma(Gamma[3]));
            // Runs second, on pixels the colour pass has already changed. The same value fills all
            // three colours: a shadow of 20 becomes 0xFF141414.
            if (rgb) {
                const double gamma = GetGamma(Gamma[0]);
                TAdjustment::Levels(frame.FBitmap, mask, Levels(Shadow[0], Shadow[0], Shadow[0]),
                                    Levels(High[0], High[0], High[0]), Levels(OutShadow[0], OutShadow[0], OutShadow[0]),
                                    Levels(OutHigh[0], OutHigh[0], OutHigh[0]), gamma, gamma, gamma);
            }
        });
    // Stays outside the condition: after a refresh has restored the snapshot, the canvas must be
    // redrawn even when the values are back at the identity.
    RedrawImage(TImageCommand::AdjustAll());
}

} // namespace velto
