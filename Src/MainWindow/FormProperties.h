#pragma once

#include "Services/Widgets/BaseForm.h"
#include "Workspace/GDIList.h"

#include <memory>

class QGroupBox;
class QLabel;
class QPushButton;

namespace velto {

class TFormSetting;
class TVTImage;

// A thumbnail of frame FIdx of the current document window's document, fitted into the
// item without enlarging and centred over the checkerboard.
class TGDIListItemImage : public TGDIListItem {
public:
    explicit TGDIListItemImage(int Index) : FIdx(Index) {}

    void BitmapRedraw() override;
    void DrawText(TGPGraphics& Canvas, float X, float Y) override;
    int GetLargeSize() override { return 75; }
    int Index() const { return FIdx; }

private:
    int FIdx;
};

// "Properties": the current document's file (name, folder and size) and, per frame, its
// depth, dimensions and size as a bitmap. Read afresh on every activation; closing frees
// the dialog and clears frmProperties.
class TfrmProperties : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmProperties(QWidget* parent = nullptr);
    ~TfrmProperties() override;

    void FormActivate();
    void FormClose(TCloseAction& action) override;
    // mrCancel, whichever way it closes.
    int ShowModal();

    // The frame's three lines: depth, dimensions and its size as bitmap pixels with
    // the palette.
    static QString FrameCaption(const TVTImage& Frame);

    QGroupBox* grpFile;
    QLabel* lblName;
    QLabel* lblLocation;
    QLabel* lblSize;
    QLabel* lblNo;
    QLabel* Name;
    QLabel* Location;
    QLabel* Size;
    QLabel* Number;
    QGroupBox* grpImages;
    TGDIList* lstImages;
    QPushButton* btnOK;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<TFormSetting> SizeSetting;
};

// The Properties dialog while one exists; none otherwise.
extern TfrmProperties* frmProperties;

} // namespace velto
