#pragma once

#include "MainWindow/FormDialog.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Core/Timer.h"

#include <QCursor>
#include <QImage>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace velto {

// The cursor test's options, section "FormTest": the drawing area's background and the
// pen, as $00BBGGRR colours.
class TFrmTestSetting : public TSetting {
public:
    TFrmTestSetting() : TSetting(QStringLiteral("FormTest")) {}

    TSettingProperty<int32_t> BGColor{this, "BGColor", 0x00FFFFFF};
    TSettingProperty<int32_t> FGColor{this, "FGColor", 0x00000000};
};

// One frame of a cursor as the pointer shows it, and how long (ms).
struct TTestCursorFrame {
    QCursor Cursor;
    int Duration = 0;
};

// The cursor frames a cursor or animated-cursor file gives the pointer: a static
// cursor's frame closest to 32 x 32, an animated cursor's frames in order, each shown
// for its display time and at least 16 ms. None for a file that does not load.
std::vector<TTestCursorFrame> LoadTestCursor(const QString& FileName);

// The drawing area: a press paints its pixel black and starts a stroke, a drag draws
// lines in the pen colour, a double click asks for the background.
class TTestImage : public QWidget {
    Q_OBJECT
public:
    explicit TTestImage(QWidget* parent = nullptr);

    const QImage& Picture() const { return FPicture; }
    // The whole area in the background; later lines in the pen colour.
    void Fill(QColor Background, QColor Pen);

signals:
    void DoubleClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QImage FPicture;
    QColor FBackground = Qt::white;
    QColor FPen = Qt::black;
    QPoint oldPt;
    QPoint curPt;
    bool down = false;
};

// "Cursor Test": the cursor being edited as the real pointer over a drawing area and a
// set of ordinary controls; an animated cursor plays.
class TfrmTest : public TfrmDialog {
    Q_OBJECT
public:
    TfrmTest();
    ~TfrmTest() override;

    void FormCreate() override;
    // The cursor file, set before showing.
    void SetFileName(const QString& Value) { FFileName = Value; }

    void SetCursor();
    void SetImageColor();
    void Image1DblClick();
    // The cursor frame shown now, -1 without a loaded cursor.
    int CurrentFrame() const { return FFrame; }
    const std::vector<TTestCursorFrame>& Frames() const { return FFrames; }
    // The widgets that carry the test cursor.
    std::vector<QWidget*> CursorWidgets() const;

    QGroupBox* grpDraw;
    TTestImage* Image1;
    QGroupBox* grpControl;
    QPushButton* Button1;
    QLineEdit* Edit1;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QCheckBox* CheckBox1;
    QComboBox* ComboBox1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowFrame(int Index);
    void FormDestroy();

    std::unique_ptr<TFrmTestSetting> Setting;
    QString FFileName;
    std::vector<TTestCursorFrame> FFrames;
    int FFrame = -1;
    TTimer FAnimation;
};

} // namespace velto
