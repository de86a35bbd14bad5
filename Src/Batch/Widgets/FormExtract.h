#pragma once

#include "MainWindow/FormDialog.h"
#include "Model/CommonTypes.h"

#include <memory>

class QComboBox;
class QLabel;

namespace velto {

class TGDIList;
class TMultiImageExrtactor;
class TResourceListFiller;

// "Extract": the icons, or the cursors, of a program, library or Macintosh file as
// thumbnails; Extract (OK) takes the selected ones, "Edit Library" (Abort) asks for the
// resource editor. The dialog owns neither extractor; its fillers are stopped before it
// closes, so the opener may use the extractors once ShowModal returns.
class TfrmExtract : public TfrmDialog {
    Q_OBJECT
public:
    TfrmExtract();
    ~TfrmExtract() override;

    void SetAllowEdit(bool Value);
    bool AllowEdit() const { return FAllowEdit; }
    void SetCurExtractor(TMultiImageExrtactor* Value) { FCurExtractor = Value; }
    TMultiImageExrtactor* CurExtractor() const { return FCurExtractor; }
    void ShowResTypeSelector();
    void HideResTypeSelector();
    // Lists the groups of the kind chosen, captions at once and thumbnails as they come.
    void FillList();
    void CloseFillers();
    // mrOk, mrAbort or mrCancel.
    int ShowModal();

    TGDIList* lstRes;
    QLabel* pnlEmpty;
    QLabel* lblType;
    QComboBox* cmbType;
    QPushButton* btnExtract;
    QPushButton* btnEdit;

    TMultiImageExrtactor* FExtractor = nullptr;
    std::unique_ptr<TResourceListFiller> Filler;
    std::unique_ptr<TResourceListFiller> CurFiller;
    TResType FResType = rtIcon;

    void FormClose(TCloseAction& action) override;
    // The work of the first activation is done.
    bool FirstActivationDone() const { return FActivationDone; }

protected:
    bool KeepsReturn(QWidget* Focus) const override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FirstActivation();
    void TypeChanged(int Index);
    void PressExtract();

    TMultiImageExrtactor* FCurExtractor = nullptr;
    bool FAllowEdit = false;
    bool FActivated = false;
    bool FActivationDone = false;
};

// The Extract dialog while it is shown; none otherwise.
extern TfrmExtract* frmExtract;

} // namespace velto
