#pragma once

#include "Services/Widgets/ComponentRegistry.h"

#include <QDialog>
#include <QIcon>
#include <QMenu>
#include <QPointer>

#include <memory>

namespace velto {

enum class TCloseAction { caNone, caHide, caFree, caMinimize };

// The main window: dialogs use it as their popup parent. None until it exists.
QWidget* MainForm();
void SetMainForm(QWidget* form);

// The icon dialogs take while a theme is loaded; null otherwise. Set by the theme manager.
QIcon ThemeFormIcon();
void SetThemeFormIcon(const QIcon& icon);

// The base of the program's dialogs and document windows: the system menu as its only
// border icon, client size 426 x 271, Tahoma 8 points, shown over the centre of the main
// window. FormCreate runs once the whole form exists (see CreateForm): it translates the
// form by its object name, makes the main window its popup parent and, when a theme is
// loaded, gives it the theme's form icon. Closing runs FormClose; its default action
// frees the form.
class TfrmBase : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBase(const QString& name, QWidget* parent = nullptr);
    ~TfrmBase() override;

    // The components the language walk translates, in creation order.
    TComponentRegistry& Components() { return FComponents; }
    TLanguageComponent& LanguageComponent() { return FLanguageComponent; }

    // The creation handler; CreateForm calls it after the constructors have run, so that
    // overrides and registered components are in place.
    virtual void FormCreate();
    virtual void FormClose(TCloseAction& action);

    bool WasCreated() const { return FCreated; }

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Forms that keep their designed position instead of centring over the main window.
    bool FCentreOnMainForm = true;

private:
    TComponentRegistry FComponents;
    TFormComponent FLanguageComponent;
    bool FCreated = false;
    bool FPlaced = false;
};

// The base of the dock panels: closing hides instead of freeing. A panel's pop-up menu
// is its dock panel's header menu; setting or clearing it tells the panel.
class TfrmBaseDockable : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmBaseDockable(const QString& name, QWidget* parent = nullptr);
    void FormClose(TCloseAction& action) override;

    QMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(QMenu* Menu);

signals:
    void PopupMenuChanged(QMenu* Menu);

private:
    QPointer<QMenu> FPopupMenu;
};

// The base of the tool option panels: after the base creation, SetTheme loads the
// panel's theme images.
class TfrmTransparent : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmTransparent(const QString& name, QWidget* parent = nullptr);
    void FormCreate() override;
    virtual void SetTheme() {}
};

// Creates a form and runs its creation handler once it is fully constructed.
template <class TForm, class... TArgs> TForm* CreateForm(TArgs&&... args)
{
    auto* form = new TForm(std::forward<TArgs>(args)...);
    form->FormCreate();
    return form;
}

} // namespace velto
