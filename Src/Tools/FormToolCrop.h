#pragma once

#include "Model/ObserverBase.h"
#include "Platform/Geometry.h"
#include "Services/Widgets/BaseForm.h"

#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;

namespace velto {

class TNumericEdit;
class TfrmCanvas;

// The crop tool's panel: the rectangle as Left, Top, Width and Height, Crop and Reset.
// It follows the current window and frame: any change there starts the rectangle anew.
class TfrmToolCrop : public TfrmTransparent, public IObserver {
    Q_OBJECT
public:
    explicit TfrmToolCrop(QWidget* parent = nullptr);
    ~TfrmToolCrop() override;

    void FormCreate() override;
    // Stops following the windows: a released tool must not be called back.
    void FormDestroy();
    void UpdateObserver(TSubject* Subject) override;

    // Shows the rectangle, limits the boxes to the frame and reports the change once.
    void SetRect(const TGPRect& Rect);
    // The boxes' maxima from the frame's size; a box keeps its maximum where the new one
    // would not lie above its minimum.
    void SetMax();
    void SetActive();
    TGPRect BoxRect() const;

    QLabel* lblLeft = nullptr;
    TNumericEdit* edtLeft = nullptr;
    QLabel* lblTop = nullptr;
    TNumericEdit* edtTop = nullptr;
    QLabel* lblWidth = nullptr;
    TNumericEdit* edtWidth = nullptr;
    QLabel* lblHeight = nullptr;
    TNumericEdit* edtHeight = nullptr;
    QPushButton* btnCrop = nullptr;
    QPushButton* btnReset = nullptr;

    QPointer<TfrmCanvas> Win;
    bool AllowChange = true;
    std::function<void()> FOnCancel;
    std::function<void()> FOnCrop;
    std::function<void()> FOnChange;
    std::function<void()> FOnInit;

private:
    void BoxChanged();

    bool FAttached = false;
    bool FReportChanges = true;
};

} // namespace velto
