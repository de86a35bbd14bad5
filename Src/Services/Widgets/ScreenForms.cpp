/*
 * Tracks registered top-level forms in order of last focus, together with the component registry
 * and last focused widget of each. Application focus changes drive the order: the new widget is
 * traced up its parents to a registered form, which then moves to the front. Forms leave the list
 * through Remove or on their own destruction. The list object connects to the application when
 * first asked for, so QApplication must exist by then.
 */
#include "Services/Widgets/ScreenForms.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>

namespace velto {

TScreenForms::TScreenForms()
{
    connect(qApp, &QApplication::focusChanged, this, &TScreenForms::FocusChanged);
}

TScreenForms::~TScreenForms() = default;

TScreenForms& ScreenForms()
{
    static TScreenForms* forms = new TScreenForms;
    return *forms;
}

void TScreenForms::Add(QWidget* Form, TComponentRegistry* Components)
{
    if (!Form || Contains(Form))
        return;
    FForms.push_back({Form, Components, nullptr});
    // By the time this signal arrives the form is only a bare QObject, so entries are matched by
    // address alone.
    connect(Form, &QObject::destroyed, this, [this](QObject* gone) {
        std::erase_if(FForms, [gone](const TEntry& entry) { return entry.Form == gone; });
    });
}

void TScreenForms::Remove(QWidget* Form)
{
    std::erase_if(FForms, [Form](const TEntry& entry) { return entry.Form == Form; });
    // Without this, adding the same form again would leave two handlers on its destruction. The
    // form must still be alive here.
    if (Form)
        disconnect(Form, &QObject::destroyed, this, nullptr);
}

bool TScreenForms::Contains(const QObject* Form) const
{
    return std::any_of(FForms.begin(), FForms.end(), [Form](const TEntry& entry) { return entry.Form == Form; });
}

TComponentRegistry* TScreenForms::ComponentsOf(const QObject* Form) const
{
    for (const TEntry& entry : FForms)
        if (entry.Form == Form)
            return entry.Components;
    return nullptr;
}

QWidget* TScreenForms::ActiveControl(const QObject* Form) const
{
    for (const TEntry& entry : FForms)
        if (entry.Form == Form)
            return entry.ActiveControl;
    return nullptr;
}

QWidget* TScreenForms::FormOf(const QObject* Object) const
{
    // The parent chain is the outer loop, so a registered form nested in another one wins over the
    // outer form.
    for (const QObject* current = Object; current; current = current->parent())
        for (const TEntry& entry : FForms)
            if (entry.Form == current)
                return entry.Form;
    return nullptr;
}

void TScreenForms::FocusChanged(QWidget*, QWidget* Now)
{
    // Now is null when the focus leaves the application; no form is found and the order stays.
    QWidget* form = FormOf(Now);
    if (!form)
        return;
    const auto found =
        std::find_if(FForms.begin(), FForms.end(), [form](const TEntry& entry) { return entry.Form == form; });
    // Set before the rotation, after which this iterator points at a different entry. With A, B, C
    // and C focused, the order becomes C, A, B.
    found->ActiveControl = Now;
    std::rotate(FForms.begin(), found, found + 1);
}

bool TScreenForms::IsModal()
{
    return QApplication::activeModalWidget() || QApplication::activePopupWidget();
}

bool TScreenForms::IsEditControl(const QWidget* Control)
{
    return qobject_cast<const QLineEdit*>(Control) || qobject_cast<const QAbstractSpinBox*>(Control) ||
           qobject_cast<const QComboBox*>(Control) || qobject_cast<const QTextEdit*>(Control) ||
           qobject_cast<const QPlainTextEdit*>(Control);
}

} // namespace velto
