#pragma once

#include "Processing/Filters.h"
#include "Processing/Widgets/FormPreviewBase.h"

#include <QString>

#include <array>

class QComboBox;
class QLabel;

namespace velto {

class TNumericEdit;

// "Custom Filter": a 5 x 5 kernel with divisor and offset, typed into 27 boxes, taken
// from a built-in sample, or loaded from and saved to a filter file (".acf"). The kernel
// is always what the boxes show. It opens with the kernel of "Last.acf" in the settings
// folder and writes it back there when it goes, also after Cancel.
class TfrmFilter : public TfrmPreviewBase {
    Q_OBJECT
public:
    static constexpr int CoefficientMax = 999;
    static constexpr int DivideMax = 9999;
    static constexpr int OffsetMax = 9999;

    explicit TfrmFilter(QWidget* parent = nullptr);
    ~TfrmFilter() override;

    void FormCreate() override;
    void Apply(bool Preview) override;

    const TFilterRecord& Kernel() const { return FFilter.Data; }
    // The settings folder's "Last.acf".
    static QString LastFilterFile();
    // A sample's filter type: the list's position, with "Shake" and "Shake Less" listed
    // the other way round to the types.
    static TFilterType SampleType(int Index);

    void LoadFilter(const QString& FileName);
    void SaveFilter(const QString& FileName);

    // Edit1 ... Edit25 in reading order, the centre Edit13.
    std::array<TNumericEdit*, 25> Edits{};
    TNumericEdit* Edit26 = nullptr;
    TNumericEdit* Edit27 = nullptr;
    QLabel* lblDiv = nullptr;
    QLabel* lblOffset = nullptr;
    QLabel* lblSample = nullptr;
    QComboBox* cmbSample = nullptr;
    QPushButton* btnReset = nullptr;
    QPushButton* btnLoad = nullptr;
    QPushButton* btnSave = nullptr;

private:
    // Boxes from the kernel, clamped to their ranges, and the kernel from the boxes.
    void FillEdits();
    void ReadEdits();
    void EditChanged();
    void SampleChosen(int Index);
    void btnResetClick();
    void btnLoadClick();
    void btnSaveClick();

    TFilter FFilter;
    bool FFilling = false;
};

} // namespace velto
