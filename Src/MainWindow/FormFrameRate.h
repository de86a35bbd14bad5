#pragma once

#include "MainWindow/FormDialog.h"

#include <vector>

class QGroupBox;
class QLabel;
class QPushButton;

namespace velto {

class TGDIList;
class TNumericEdit;
class TVTMultiImage;

// "Frame Rate": the display time of each frame of an animated cursor, in seconds. A
// value typed into the box goes to every selected frame, times below 0.02 taken as
// 0.02 while the box keeps what was typed.
class TfrmFrameRate : public TfrmDialog {
    Q_OBJECT
public:
    // The shortest display time a frame keeps.
    static constexpr double MinimumRate = 0.02;

    TfrmFrameRate();

    // Each frame's time into Frames and the list; StartFrame selected (the first frame
    // when StartFrame is outside the document).
    void FillFrames(const TVTMultiImage& Ani, int StartFrame);
    // Writes Frames back when the document still has as many frames.
    void ApplyFrames(TVTMultiImage& Ani) const;

    void edtRateChange();
    void ItemClicked();
    void btnAllClick();

    QLabel* lblFrameRate;
    TNumericEdit* edtRate;
    QGroupBox* grpFrame;
    TGDIList* lstFrames;
    QPushButton* btnAll;
    std::vector<double> Frames;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString Caption(int Index, double Rate) const;
    bool FFilling = false;
};

} // namespace velto
