#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace velto {

class TComponentRegistry;

// The program's forms, most recently focused first: the main window and every form
// registered at its creation. The form holding a newly focused widget moves to the front
// and keeps that widget as its active control after the focus leaves it.
class TScreenForms : public QObject {
    Q_OBJECT
public:
    struct TEntry {
        QWidget* Form;
        TComponentRegistry* Components;
        QPointer<QWidget> ActiveControl;
    };

    TScreenForms();
    ~TScreenForms() override;

    // Registers a form behind the others; its components are what it owns, in creation
    // order. A destroyed form leaves the list.
    void Add(QWidget* Form, TComponentRegistry* Components);
    void Remove(QWidget* Form);
    const std::vector<TEntry>& Forms() const { return FForms; }
    bool Contains(const QObject* Form) const;
    TComponentRegistry* ComponentsOf(const QObject* Form) const;
    // The nearest registered form that holds Object (itself included); null when none does.
    QWidget* FormOf(const QObject* Object) const;
    QWidget* ActiveControl(const QObject* Form) const;

    // A modal window is active, or a pop-up menu or combo list is open.
    static bool IsModal();
    // Line edits (number and name boxes among them), spin boxes, combo boxes and text
    // editors: the controls that take typed keys.
    static bool IsEditControl(const QWidget* Control);

private:
    void FocusChanged(QWidget* Old, QWidget* Now);

    std::vector<TEntry> FForms;
};

// The one list of the program's forms.
TScreenForms& ScreenForms();

} // namespace velto
