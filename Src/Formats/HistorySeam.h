#pragma once

#include "Model/History.h"

#include <QString>

namespace velto {

// The undo history of the current document window.
class IUndoSteps {
public:
    virtual ~IUndoSteps() = default;
    // Records one step of the current window's document.
    virtual void AddToHistory(const QString& SectionName, const QString& KeyName, THistoryType HistType) = 0;
};

} // namespace velto
