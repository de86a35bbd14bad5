#pragma once

#include "Workspace/ControlEvents.h"

#include <QLineEdit>

#include <bitset>

namespace velto {

// A one-line box for a file name: the characters a file name cannot hold are refused
// while typing, and the box's base colour turns reddish while its text is no valid
// name (empty, or holding one of those characters after a paste).
class TNameEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNameEdit(QWidget* parent = nullptr);

    // The base colour of a box whose text is no valid name, as ARGB.
    static constexpr uint32_t InvalidColor = 0xFFFF6464;

    bool IsAllowed() const { return IsName(text()); }
    // False for an empty text and one holding a refused character; characters above
    // U+00FF are always allowed.
    bool IsName(const QString& Text) const;

    bool GetAllowPoint() const { return FAllowPoint; }
    void SetAllowPoint(bool Value);

    TNotifyEvent OnChange;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Change();
    bool IsRefused(QChar c) const { return c.unicode() <= 255 && FNotAllowedChars[c.unicode()]; }

    bool FAllowPoint = true;
    std::bitset<256> FNotAllowedChars;
};

} // namespace velto
