#pragma once

#include "Platform/GPBitmap.h"
#include "Processing/Widgets/FormPreviewBase.h"

#include <array>
#include <cstdint>

class QComboBox;
class QGroupBox;
class QLabel;

namespace velto {

class TGDIImage;
class TGDIThreeThumbsSilder;
class TGDITwoThumbsSilder;
class TNumericEdit;

// "Levels": per channel (RGB together, red, green, blue) the input shadow and
// highlight, a mid-tone in percent and the output range. The colour channels are mapped
// first and the RGB values then map their result. The input markers lie under the
// histogram of the channel being edited; the boxes and the markers show the same values
// and keep shadow below highlight. Every opening starts at the identity.
class TfrmLevels : public TfrmPreviewBase {
    Q_OBJECT
public:
    static constexpr int Channels = 4;

    explicit TfrmLevels(QWidget* parent = nullptr);
    ~TfrmLevels() override;

    void Apply(bool Preview) override;
    // The exponent of a mid-tone percent: 1 at 50, up to 7.99 at 0, down to 0.1 at 100;
    // a mid-tone below 50 darkens.
    static double GetGamma(int Value);
    // Any of the channel's five values away from 0, 255, 50, 0, 255.
    bool IsLevelModified(int Index) const;
    int Channel() const { return FChannel; }

    std::array<uint8_t, Channels> Shadow{};
    std::array<uint8_t, Channels> High{};
    std::array<uint8_t, Channels> Gamma{};
    std::array<uint8_t, Channels> OutShadow{};
    std::array<uint8_t, Channels> OutHigh{};
    // The histogram of each channel at the size of imgHist, made at the first show.
    std::array<TGPBitmap, Channels> HistBmp;

    QLabel* lblChannel = nullptr;
    QComboBox* cmbChannel = nullptr;
    QGroupBox* grpInput = nullptr;
    QGroupBox* grpOutput = nullptr;
    TGDIImage* imgHist = nullptr;
    TNumericEdit* edtShadow = nullptr;
    TNumericEdit* edtMid = nullptr;
    QLabel* lblMidUnit = nullptr;
    TNumericEdit* edtHigh = nullptr;
    TNumericEdit* edtOutShadow = nullptr;
    TNumericEdit* edtOutHigh = nullptr;
    TGDIThreeThumbsSilder* ThumbsIn = nullptr;
    TGDITwoThumbsSilder* ThumbsOut = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void cmbChannelChange();
    // The boxes, the markers and the histogram of the current channel.
    void LoadChannel();
    void DisplayHistogram();
    void edtShadowChange();
    void edtMidChange();
    void edtHighChange();
    void edtOutShadowChange();
    void edtOutHighChange();
    void ThumbsInMoved();
    void ThumbsOutMoved();
    void Refresh();

    int FChannel = 0;
    bool AllowPreviewRefresh = true;
    bool FActivated = false;
};

} // namespace velto
