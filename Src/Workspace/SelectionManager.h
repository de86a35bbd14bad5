#pragma once

#include "Model/VTMultiImage.h"
#include "Workspace/PanelSeams.h"

namespace velto {

class TfrmCanvas;

// The selection commands on the current window's document and its selected frame. Every
// command does nothing without a document window.
class TSelectionManger : public IWindowSelectionManager, public ISelectionManager {
public:
    // Installs itself as the documents' selection manager while it lives.
    TSelectionManger();
    ~TSelectionManger() override;
    TSelectionManger(const TSelectionManger&) = delete;
    TSelectionManger& operator=(const TSelectionManger&) = delete;

    // Merges floating pixels into the frame, brought back to its depth, as one step.
    void DropSelection() override;
    void SelectAll();
    // Select None; the step is recorded only when something was selected.
    void Deselect();
    // A document other than the current window's only loses its own selection, without
    // a step.
    void Deselect(TVTMultiImage& Document) override;
    void InvertSelection();
    // Floating pixels go with their mask and no step; otherwise the selected pixels become
    // transparent as far as they are selected. Without a mask nothing changes.
    void Delete();
    void BringToFront();
    void SendToBack();
    // The selection from the transparency of a picture file fitted to the frame: opaque
    // pixels select, transparent ones do not, levels between select partly; the colour
    // plays no part. One step; a picture that cannot be imported changes nothing.
    void LoadSelection(const QString& FileName);
    // The selection mask as a PNG of black pixels whose alpha is the mask's level. False
    // when nothing was written: without a mask, after a declined overwrite, or on a
    // failure, which is reported.
    bool SaveSelection(const QString& FileName);

private:
    void SetForeground(bool Value);
};

// The program's selection manager while the application context exists.
extern TSelectionManger* SelMngr;

} // namespace velto
