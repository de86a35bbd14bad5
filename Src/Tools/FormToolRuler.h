#pragma once

#include "Services/Widgets/BaseForm.h"

class QLabel;

namespace velto {

// The ruler's read-out; each value shows "-" while nothing is measured.
class TfrmToolRuler : public TfrmTransparent {
    Q_OBJECT
public:
    explicit TfrmToolRuler(QWidget* parent = nullptr);

    void Clear();

    QLabel* lblX = nullptr;
    QLabel* lblY = nullptr;
    QLabel* lblW = nullptr;
    QLabel* lblH = nullptr;
    QLabel* lblA = nullptr;
    QLabel* lblL = nullptr;
};

} // namespace velto
