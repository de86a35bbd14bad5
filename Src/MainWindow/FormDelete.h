#pragma once

#include "MainWindow/FormDialog.h"

#include <vector>

class QGroupBox;
class QLabel;
class QPushButton;

namespace velto {

class TGDIList;
class TVTMultiImage;

// "Delete Images": the frames of a document to pick from, none selected at first; the
// caller deletes the selected ones after "Delete".
class TfrmDelete : public TfrmDialog {
    Q_OBJECT
public:
    TfrmDelete();

    void FillFrames(const TVTMultiImage& Doc);
    // The selected frames' indexes, ascending.
    std::vector<int> SelectedFrames() const;
    void btnAllClick();

    QLabel* lblText;
    QGroupBox* grpFrame;
    TGDIList* lstFrames;
    QPushButton* btnAll;
};

} // namespace velto
