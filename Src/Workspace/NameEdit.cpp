/*
 * Keeps a file name valid in two stages that share one character table: keyPressEvent swallows
 * refused characters as they are typed, and Change recolours the box for text that arrives
 * otherwise, such as a paste.
 */
#include "Workspace/NameEdit.h"

#include "Model/GDIColors.h"

#include <QKeyEvent>
#include <QPalette>

namespace velto {

TNameEdit::TNameEdit(QWidget* parent) : QLineEdit(parent)
{
    for (char c : {'"', '*', '/', ':', '<', '>', '?', '\\', '|'})
        FNotAllowedChars.set(uchar(c));
    connect(this, &QLineEdit::textChanged, this, [this] { Change(); });
}

bool TNameEdit::IsName(const QString& Text) const
{
    if (Text.isEmpty())
        return false;
    for (QChar c : Text)
        if (IsRefused(c))
            return false;
    return true;
}

void TNameEdit::SetAllowPoint(bool Value)
{
    FAllowPoint = Value;
    // The table holds refusals, hence the negation.
    FNotAllowedChars.set('.', !Value);
}

void TNameEdit::Change()
{
    QPalette colours = palette();
    colours.setColor(QPalette::Base, QColor::fromRgba(IsAllowed() ? TGDIColors::Window() : InvalidColor));
    setPalette(colours);
    RaiseEvent(OnChange, this);
}

void TNameEdit::keyPressEvent(QKeyEvent* event)
{
    // Ctrl and Meta chords pass unchecked because they are commands; what they paste is judged by
    // Change.
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (!command)
        for (QChar c : event->text())
            if (IsRefused(c))
                return;
    QLineEdit::keyPressEvent(event);
}

} // namespace velto
