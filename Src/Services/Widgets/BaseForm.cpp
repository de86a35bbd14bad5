/*
 * Carries a form from construction to closing. The constructor sets the look and adds the form to
 * the screen's list, FormCreate later translates it and gives it parent and icon, and closeEvent
 * carries out whatever FormClose answers. The main form and the theme icon are shared by all forms
 * and are read in FormCreate, so they have to be set before a form is created to reach it.
 */
#include "Services/Widgets/BaseForm.h"

#include "Services/Widgets/ScreenForms.h"

#include <QCloseEvent>
#include <QPointer>
#include <QScreen>

namespace velto {

namespace {

QPointer<QWidget>& MainFormPointer()
{
    // QPointer turns null by itself when the main window is destroyed, so MainForm does not return
    // a dangling pointer.
    static QPointer<QWidget> form;
    return form;
}

QIcon& FormIcon()
{
    static QIcon icon;
    return icon;
}

} // namespace

QIcon ThemeFormIcon()
{
    return FormIcon();
}

void SetThemeFormIcon(const QIcon& icon)
{
    FormIcon() = icon;
}

QWidget* MainForm()
{
    return MainFormPointer().data();
}

void SetMainForm(QWidget* form)
{
    MainFormPointer() = form;
}

TfrmBase::TfrmBase(const QString& name, QWidget* parent) : QDialog(parent), FLanguageComponent(this, &FComponents)
{
    setObjectName(name);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont designed(QStringLiteral("Tahoma"));
    designed.setPointSize(8);
    designed.setStyleHint(QFont::SansSerif);
    setFont(designed);
    resize(426, 271);
    ScreenForms().Add(this, &FComponents);
}

TfrmBase::~TfrmBase()
{
    ScreenForms().Remove(this);
    ApplicationComponents().RemoveForm(&FLanguageComponent);
}

void TfrmBase::FormCreate()
{
    if (FCreated)
        return;
    FCreated = true;
    ApplicationComponents().AddForm(&FLanguageComponent);
    Lang.ApplyLanguageToForm(FLanguageComponent, objectName());
    // Passing the flags again keeps the form a window of its own; setParent without them would
    // embed it in the main window.
    if (QWidget* main = MainForm(); main && main != this && !parentWidget())
        setParent(main, windowFlags());
    const QIcon icon = ThemeFormIcon();
    if (!icon.isNull())
        setWindowIcon(icon);
}

void TfrmBase::FormClose(TCloseAction& action)
{
    action = TCloseAction::caFree;
}

void TfrmBase::done(int result)
{
    // Accepting or rejecting closes through FormClose like any other close.
    setResult(result);
    // When FormClose answers caNone the dialog stays open, although the result is already set.
    close();
}

void TfrmBase::closeEvent(QCloseEvent* event)
{
    TCloseAction action = TCloseAction::caHide;
    FormClose(action);
    switch (action) {
    case TCloseAction::caNone:
        event->ignore();
        return;
    case TCloseAction::caMinimize:
        event->ignore();
        showMinimized();
        return;
    case TCloseAction::caFree:
        // Deleting from inside the close handler is deferred by Qt.
        setAttribute(Qt::WA_DeleteOnClose);
        break;
    case TCloseAction::caHide:
        break;
    }
    event->accept();
    // The qualified call bypasses the override above, which would call close() again.
    QDialog::done(result());
}

void TfrmBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!FCentreOnMainForm || FPlaced || event->spontaneous())
        return;
    FPlaced = true;
    QRect area;
    if (QWidget* main = MainForm(); main && main != this && main->isVisible())
        area = main->frameGeometry();
    else if (QScreen* screen = this->screen())
        area = screen->availableGeometry();
    // On a 1920 x 1080 area the centre is (959, 539), so a 426 x 271 form moves to (746, 404).
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
}

TfrmBaseDockable::TfrmBaseDockable(const QString& name, QWidget* parent) : TfrmBase(name, parent)
{
    FCentreOnMainForm = false;
}

void TfrmBaseDockable::FormClose(TCloseAction& action)
{
    TfrmBase::FormClose(action);
    action = TCloseAction::caHide;
}

void TfrmBaseDockable::SetPopupMenu(QMenu* Menu)
{
    // A deleted menu has already cleared the pointer, so setting null afterwards emits nothing.
    if (FPopupMenu == Menu)
        return;
    FPopupMenu = Menu;
    emit PopupMenuChanged(Menu);
}

TfrmTransparent::TfrmTransparent(const QString& name, QWidget* parent) : TfrmBase(name, parent)
{
    // The panels sit inside the main window's tool-properties bar where the tool puts
    // them.
    FCentreOnMainForm = false;
}

void TfrmTransparent::FormCreate()
{
    TfrmBase::FormCreate();
    // Runs here and not in the constructor, so that the override of the derived panel is reached.
    SetTheme();
}

} // namespace velto
