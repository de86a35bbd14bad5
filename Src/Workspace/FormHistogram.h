#pragma once

#include "Model/ObserverBase.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Widgets/BaseForm.h"
#include "Workspace/PanelSeams.h"

#include <array>
#include <cstdint>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QWidget;

namespace velto {

class TGDIImage;
class TGPBitmap;

enum class THistogramType { htRGB, htRed, htGreen, htBlue, htLuminosity };
constexpr int32_t SettingEnumLast(THistogramType)
{
    return int32_t(THistogramType::htLuminosity);
}

class TFrmHistogramSetting : public TSetting {
public:
    TFrmHistogramSetting() : TSetting(QStringLiteral("FormHistogram")) {}

    TSettingProperty<bool> ShowStatistics{this, "ShowStatistics", true};
    TSettingProperty<THistogramType> HistogramType{this, "HistogramType", THistogramType::htRGB};
};

// The statistics of one channel's counts: NaN where there are too few pixels.
struct TChannelInfo {
    int Median = 255;
    double Mean = 0;
    double Dev = 0;
};

// The Histogram panel: the counts of the current window's canvas bitmap (the frame it
// shows, or the composed layers) drawn as one of five histograms, with the median,
// mean, pixel count and standard deviation. It recounts on changes only while its dock
// panel shows.
class TfrmHistogram : public TfrmBaseDockable, public IObserver, public IHistogramPanel {
    Q_OBJECT
public:
    using TCounts = std::array<int32_t, 256>;

    explicit TfrmHistogram(QWidget* parent = nullptr);
    ~TfrmHistogram() override;

    void FormCreate() override;
    void FormDestroy();

    void UpdateObserver(TSubject* Subject) override;
    // Recounts and redraws.
    void RefreshHistogram() override;
    // Draws one histogram into a caller's bitmap; counts afresh first while the dock
    // panel is hidden.
    void HistogramToBitmap(TGPBitmap& Bitmap, THistogramType HistType);
    void CollectStatistics();
    void ClearStatistics();
    void CreateHistogramImage();
    void DisplayHistogram(const TGPBitmap& Bitmap);
    static TChannelInfo CalculateChannelInfo(const TCounts& Counts);
    void DisplayChannelInfo(const TChannelInfo& Info);
    // Bars of Counts scaled by Avg and Max, and their outline.
    static void ChannelToBitmap(TGPBitmap& Bitmap, const TCounts& Counts, int Avg, int Max, uint32_t BarColor,
                                uint32_t LineColor);
    void UpdateCheckedState();
    void SetHistogramType(THistogramType Type);
    void SetShowStatistics(bool Show);

    TFrmHistogramSetting& Setting() const { return *FSetting; }

    TCounts lstR{}, lstG{}, lstB{}, lstLum{}, lstInt{};
    int32_t maxR = 0, maxG = 0, maxB = 0, maxLum = 0, maxInt = 0;
    int32_t avgR = 0, avgG = 0, avgB = 0, avgLum = 0;
    int64_t Pix = 0;
    // How many counts ran, for the panel's own bookkeeping and its tests.
    int CountRuns = 0;

    TGDIImage* imgHist = nullptr;
    QWidget* pnlStat = nullptr;
    QLabel* Median = nullptr;
    QLabel* Mean = nullptr;
    QLabel* Pixels = nullptr;
    QLabel* Dev = nullptr;
    QMenu* popHistogram = nullptr;
    QAction* actStatistics = nullptr;
    QAction* actRGB = nullptr;
    QAction* actRed = nullptr;
    QAction* actGreen = nullptr;
    QAction* actBlue = nullptr;
    QAction* actLuminosity = nullptr;

private:
    const TGPBitmap* CanvasBitmap() const;
    bool DockVisible() const;
    QAction* AddAction(const char* Name, const QString& Caption);

    std::unique_ptr<TFrmHistogramSetting> FSetting;
    bool FAttached = false;
};

// The panel while it exists.
extern TfrmHistogram* frmHistogram;

} // namespace velto
