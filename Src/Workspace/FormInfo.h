#pragma once

#include "Model/ObserverBase.h"
#include "Services/Widgets/BaseForm.h"
#include "Workspace/PanelSeams.h"

#include <array>

class QLabel;
class QWidget;

namespace velto {

class TPngImageList;

// The Info panel: the pointer data a tool publishes while it works on the canvas
// (position, the gesture's start, size, angle and length) and the colour under the
// pointer in RGB and HSB. The size, anchor and angle columns show only for tools that
// have them.
class TfrmInfo : public TfrmBaseDockable, public IObserver, public IInfoPanel {
    Q_OBJECT
public:
    explicit TfrmInfo(QWidget* parent = nullptr);
    ~TfrmInfo() override;

    void FormCreate() override;
    void FormDestroy();

    // The coordinate-changed subject only.
    void UpdateObserver(TSubject* Subject) override;
    void ShowWidth(bool Show);
    void ShowAnchor(bool Show);
    void ShowAngle(bool Show);
    void ShowColor(uint32_t Col) override;
    void ClearAll() override;
    void ApplyTheme();

    QLabel* Hue = nullptr;
    QLabel* Sat = nullptr;
    QLabel* Br = nullptr;
    QLabel* R = nullptr;
    QLabel* G = nullptr;
    QLabel* B = nullptr;
    QLabel* Angle = nullptr;
    QLabel* Length = nullptr;
    QLabel* PosX = nullptr;
    QLabel* PosY = nullptr;
    QLabel* AnchorX = nullptr;
    QLabel* AnchorY = nullptr;
    QLabel* Width = nullptr;
    QLabel* Height = nullptr;
    // Image1 ... Image6.
    std::array<QLabel*, 6> Images{};
    // The columns: HSB, RGB, angle, position, anchor, size.
    std::array<QWidget*, 6> Columns{};

private:
    QWidget* AddColumn(int Index, const char* ImageName, const std::vector<std::pair<QString, QLabel**>>& Rows);
    void SetImages(const TPngImageList& List);
    std::array<QLabel*, 14> Values() const;

    bool FAttached = false;
};

// The panel while it exists.
extern TfrmInfo* frmInfo;

} // namespace velto
