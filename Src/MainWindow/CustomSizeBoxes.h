#pragma once

#include <QObject>

#include <functional>

class QCheckBox;
class QGridLayout;
class QLabel;
class QWidget;

namespace velto {

class TComponentRegistry;
class TNumericEdit;

// The "Custom:" part of a size group: "Width:" and "Height:" number boxes from 1 to a
// maximum and the "Square" box that keeps them equal. A change of a box that is not
// empty reports its value; with "Square" on the other box follows first, and turning
// "Square" on copies the width into the height.
class TCustomSizeBoxes : public QObject {
    Q_OBJECT
public:
    TCustomSizeBoxes(QWidget* Group, TComponentRegistry& Components, int Maximum, int DesignValue);

    // Boxes, labels and "Square" together.
    void SetEnabled(bool Value);
    // Lays the parts out in two rows of Grid from Row on, starting at Column.
    void Place(QGridLayout& Grid, int Row, int Column);

    void edtWidthChange();
    void edtHeightChange();
    void cbSquareClick();

    std::function<void(int)> OnWidth;
    std::function<void(int)> OnHeight;

    QLabel* lblWidth;
    TNumericEdit* edtWidth;
    QLabel* lblHeight;
    TNumericEdit* edtHeight;
    QCheckBox* cbSquare;
};

} // namespace velto
