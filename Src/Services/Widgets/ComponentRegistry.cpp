/*
 * Wraps Qt widgets and actions in adapters through which their texts can be read and replaced
 * without knowing the widget class. A registry owns the adapters and hands them out in the order
 * they were added, while the Qt objects themselves are held by weak pointers and may die first.
 * Before an adapter overwrites a text it stores the present one as a dynamic property on the Qt
 * object, so the Designed... methods can still return it after later changes. Form adapters pass
 * on their registry's components, and one application-wide object merges its own components with
 * the forms.
 */
#include "Services/Widgets/ComponentRegistry.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTextDocument>
#include <QToolBar>
#include <QVariant>

#include <algorithm>

namespace velto {

namespace {

const char* const PlainHintProperty = "veltoPlainHint";

// Qt shows a tool tip that looks like markup as rich text; such a text is escaped and
// marked as rich so that it shows literally. The plain text is kept beside it.
QString ToolTipOf(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

QString ToolTipFor(QObject* object, const QString& text)
{
    // Stores the raw text, since the tool tip itself may hold the escaped form: "<b>Save</b>" is
    // shown through "<qt>&lt;b&gt;Save&lt;/b&gt;</qt>", and PlainToolTip needs the original to
    // undo that.
    object->setProperty(PlainHintProperty, text);
    return ToolTipOf(text);
}

QString PlainToolTip(const QObject* object, const QString& toolTip)
{
    const QString plain = object->property(PlainHintProperty).toString();
    // The stored text counts only while it still produces the tool tip now shown. If other code
    // has set a tool tip directly since, the property is stale and the actual tool tip is
    // returned.
    if (!plain.isNull() && ToolTipOf(plain) == toolTip)
        return plain;
    return toolTip;
}

// A text the language walk replaces keeps its built-in version beside it, the walk's
// fallback for a language file without its key.
const char* DesignedProperty(TTextProperty property)
{
    switch (property) {
    case TTextProperty::tpCaption:
        return "veltoDesignedCaption";
    case TTextProperty::tpHint:
        return "veltoDesignedHint";
    case TTextProperty::tpTitle:
        break;
    }
    return "veltoDesignedTitle";
}
const char* const DesignedItemsProperty = "veltoDesignedItems";

QString DesignedOr(const QObject* object, const char* property, const QString& current)
{
    // Validity, not emptiness, decides: a text that was empty by design is stored as a valid empty
    // string and is returned as such, while an object without the property falls back to the
    // current text.
    const QVariant designed = object ? object->property(property) : QVariant();
    return designed.isValid() ? designed.toString() : current;
}

void KeepDesigned(QObject* object, const char* property, const QString& current)
{
    // Only the first call stores anything. A second language change would otherwise record the
    // first translation as the built-in text.
    if (object && !object->property(property).isValid())
        object->setProperty(property, current);
}

// Caption is the visible text (a group box's title), Hint the tool tip. Components with
// a Title come through AddComponent.
class TObjectComponent : public TLanguageComponent {
public:
    explicit TObjectComponent(QObject* object) : FObject(object) {}

    QString Name() const override { return FObject ? FObject->objectName() : QString(); }
    TComponentKind Kind() const override
    {
        // A bar reports its own kind here, apart from its actions, which TActionManagerComponent
        // exposes as menu items.
        if (qobject_cast<QMenuBar*>(FObject) || qobject_cast<QToolBar*>(FObject))
            return TComponentKind::ckActionBar;
        if (qobject_cast<QComboBox*>(FObject) || qobject_cast<QListWidget*>(FObject))
            return TComponentKind::ckItemList;
        return TComponentKind::ckOther;
    }
    bool HasText(TTextProperty property) const override
    {
        if (!FObject)
            return false;
        switch (property) {
        case TTextProperty::tpCaption:
            return qobject_cast<QLabel*>(FObject) || qobject_cast<QAbstractButton*>(FObject) ||
                   qobject_cast<QAction*>(FObject) || qobject_cast<QGroupBox*>(FObject);
        case TTextProperty::tpHint:
            return qobject_cast<QWidget*>(FObject) || qobject_cast<QAction*>(FObject);
        case TTextProperty::tpTitle:
            return false;
        }
        return false;
    }
    QString DesignedText(TTextProperty property) const override
    {
        // Until SetText has run for this property nothing is stored, and the text now shown is the
        // built-in one.
        return DesignedOr(FObject, DesignedProperty(property), Text(property));
    }
    QString Text(TTextProperty property) const override
    {
        switch (property) {
        case TTextProperty::tpCaption:
            if (auto* label = qobject_cast<QLabel*>(FObject))
                return label->text();
            if (auto* button = qobject_cast<QAbstractButton*>(FObject))
                return button->text();
            if (auto* action = qobject_cast<QAction*>(FObject))
                return action->text();
            if (auto* box = qobject_cast<QGroupBox*>(FObject))
                return box->title();
            break;
        case TTextProperty::tpHint:
            if (auto* widget = qobject_cast<QWidget*>(FObject))
                return PlainToolTip(widget, widget->toolTip());
            if (auto* action = qobject_cast<QAction*>(FObject))
                return PlainToolTip(action, action->toolTip());
            break;
        case TTextProperty::tpTitle:
            break;
        }
        return {};
    }
    void SetText(TTextProperty property, const QString& text) override
    {
        // Must come before the switch: once the new text is set, the old one can no longer be read
        // back from the object.
        KeepDesigned(FObject, DesignedProperty(property), Text(property));
        switch (property) {
        case TTextProperty::tpCaption:
            if (auto* label = qobject_cast<QLabel*>(FObject)) {
                // A language file is data: its texts are never interpreted as markup.
                label->setTextFormat(Qt::PlainText);
                label->setText(text);
            } else if (auto* button = qobject_cast<QAbstractButton*>(FObject))
                button->setText(text);
            else if (auto* action = qobject_cast<QAction*>(FObject))
                action->setText(text);
            else if (auto* box = qobject_cast<QGroupBox*>(FObject))
                box->setTitle(text);
            break;
        case TTextProperty::tpHint:
            if (auto* widget = qobject_cast<QWidget*>(FObject))
                widget->setToolTip(ToolTipFor(widget, text));
            else if (auto* action = qobject_cast<QAction*>(FObject))
                action->setToolTip(ToolTipFor(action, text));
            break;
        case TTextProperty::tpTitle:
            break;
        }
    }
    QStringList DesignedItems() const override
    {
        // The stored list is used only if it fits the current length. With 3 stored texts and 4
        // items now, the 4 current texts are returned, so an index into the result matches an
        // index into the box.
        const QVariant designed = FObject ? FObject->property(DesignedItemsProperty) : QVariant();
        const QStringList current = Items();
        // A list that changed its length since holds other items now.
        if (designed.isValid() && designed.toStringList().size() == current.size())
            return designed.toStringList();
        return current;
    }
    QStringList Items() const override
    {
        QStringList items;
        if (auto* combo = qobject_cast<QComboBox*>(FObject))
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
        else if (auto* list = qobject_cast<QListWidget*>(FObject))
            for (int i = 0; i < list->count(); ++i)
                items << list->item(i)->text();
        return items;
    }
    void SetItems(const QStringList& items) override
    {
        const QStringList current = Items();
        // A missing property reads as an empty list, so the first call on a filled box stores its
        // items. Later calls leave the stored list alone while the length is the same; a changed
        // length stores the current items anew.
        if (FObject && FObject->property(DesignedItemsProperty).toStringList().size() != current.size())
            FObject->setProperty(DesignedItemsProperty, current);
        if (auto* combo = qobject_cast<QComboBox*>(FObject)) {
            // Texts are replaced in place up to the shorter of the two lengths, so the number of
            // items, their data and the selection stay as they are. Surplus texts are ignored and
            // surplus items keep theirs.
            for (int i = 0; i < combo->count() && i < items.size(); ++i)
                combo->setItemText(i, items[i]);
        } else if (auto* list = qobject_cast<QListWidget*>(FObject)) {
            for (int i = 0; i < list->count() && i < items.size(); ++i)
                list->item(i)->setText(items[i]);
        }
    }

protected:
    // Becomes null when Qt deletes the object, while the adapter lives on in the registry. The
    // methods then return empty texts and lists, and the setters do nothing.
    QPointer<QObject> FObject;
};

class TColorBoxComponent : public TObjectComponent {
public:
    using TObjectComponent::TObjectComponent;
    // Only the kind differs; the entries are read and replaced by the inherited combo box code.
    TComponentKind Kind() const override { return TComponentKind::ckColorBox; }
};

// One action of a bar or menu; it has sub-items when it opens a menu.
class TActionItem : public TLanguageMenuItem {
public:
    explicit TActionItem(QAction* action) : FAction(action) {}
    QString Caption() const override { return FAction ? FAction->text() : QString(); }
    // The qualifier is needed: without it the name would find this member, which takes no
    // argument, and not the free function.
    QString DesignedCaption() const override { return velto::DesignedCaption(FAction); }
    void SetCaption(const QString& caption) override
    {
        if (!FAction)
            return;
        KeepDesigned(FAction, DesignedProperty(TTextProperty::tpCaption), FAction->text());
        FAction->setText(caption);
    }
    std::vector<TLanguageMenuItem*> SubItems() const override
    {
        // The returned pointers belong to FSubItems, so each call ends the life of the items
        // handed out by the previous one. Callers must not keep them across a second call on the
        // same item.
        FSubItems.clear();
        std::vector<TLanguageMenuItem*> list;
        if (FAction && FAction->menu())
            for (QAction* action : FAction->menu()->actions()) {
                // Held through unique_ptr so that the addresses already put into the list stay
                // valid when the vector grows.
                FSubItems.push_back(std::make_unique<TActionItem>(action));
                list.push_back(FSubItems.back().get());
            }
        return list;
    }

private:
    QPointer<QAction> FAction;
    mutable std::vector<std::unique_ptr<TActionItem>> FSubItems;
};

class TActionManagerComponent : public TLanguageComponent {
public:
    TActionManagerComponent(const QString& name, const std::vector<QWidget*>& bars) : FName(name)
    {
        for (QWidget* bar : bars)
            FBars.emplace_back(bar);
    }
    QString Name() const override { return FName; }
    TComponentKind Kind() const override { return TComponentKind::ckActionManager; }
    std::vector<std::vector<TLanguageMenuItem*>> ActionBars() const override
    {
        // As in SubItems, a new call destroys the items of the last one, together with the
        // sub-items those own.
        FItems.clear();
        std::vector<std::vector<TLanguageMenuItem*>> bars;
        for (const QPointer<QWidget>& bar : FBars) {
            // A deleted bar leaves no empty place, so the bars after it move up by one in the
            // result.
            if (!bar)
                continue;
            bars.emplace_back();
            for (QAction* action : bar->actions()) {
                FItems.push_back(std::make_unique<TActionItem>(action));
                bars.back().push_back(FItems.back().get());
            }
        }
        return bars;
    }

private:
    QString FName;
    std::vector<QPointer<QWidget>> FBars;
    mutable std::vector<std::unique_ptr<TActionItem>> FItems;
};

} // namespace

TComponentRegistry::TComponentRegistry() = default;
TComponentRegistry::~TComponentRegistry() = default;

void TComponentRegistry::Add(QObject* object)
{
    if (!object)
        return;
    FComponents.push_back(std::make_unique<TObjectComponent>(object));
    // A second, weak list kept beside the adapters, because Objects returns the Qt objects and an
    // adapter does not give its object away. Colour boxes, action managers and ready-made
    // components are not entered in it.
    FObjects.emplace_back(object);
}

std::vector<QObject*> TComponentRegistry::Objects() const
{
    std::vector<QObject*> objects;
    for (const QPointer<QObject>& object : FObjects)
        if (object)
            objects.push_back(object.data());
    return objects;
}

void TComponentRegistry::AddColorBox(QComboBox* box)
{
    if (box)
        FComponents.push_back(std::make_unique<TColorBoxComponent>(box));
}

void TComponentRegistry::AddActionManager(const QString& name, const std::vector<QWidget*>& bars)
{
    FComponents.push_back(std::make_unique<TActionManagerComponent>(name, bars));
}

void TComponentRegistry::AddComponent(std::unique_ptr<TLanguageComponent> component)
{
    // Takes ownership; a null pointer is dropped so that users of Components need not test for
    // one.
    if (component)
        FComponents.push_back(std::move(component));
}

std::vector<TLanguageComponent*> TComponentRegistry::Components() const
{
    // The pointers are borrowed and stay valid as long as the registry, even if more components
    // are added. An adapter is listed even when its Qt object is gone.
    std::vector<TLanguageComponent*> list;
    for (const auto& component : FComponents)
        list.push_back(component.get());
    return list;
}

// Neither argument is owned. The form may be deleted first, as it is watched by a QPointer, but
// the registry is a plain pointer and must live as long as Components can be called.
TFormComponent::TFormComponent(QWidget* form, const TComponentRegistry* registry) : FForm(form), FRegistry(registry) {}

QString TFormComponent::Name() const
{
    return FForm ? FForm->objectName() : QString();
}

bool TFormComponent::HasText(TTextProperty property) const
{
    return FForm && property == TTextProperty::tpCaption;
}

QString TFormComponent::Text(TTextProperty property) const
{
    return FForm && property == TTextProperty::tpCaption ? FForm->windowTitle() : QString();
}

QString TFormComponent::DesignedText(TTextProperty property) const
{
    return FForm ? DesignedOr(FForm, DesignedProperty(property), Text(property)) : QString();
}

void TFormComponent::SetText(TTextProperty property, const QString& text)
{
    if (!FForm || property != TTextProperty::tpCaption)
        return;
    // The window title is kept under the caption property, the same one DesignedText asks for.
    KeepDesigned(FForm, DesignedProperty(property), FForm->windowTitle());
    FForm->setWindowTitle(text);
}

std::vector<TLanguageComponent*> TFormComponent::Components() const
{
    return FForm && FRegistry ? FRegistry->Components() : std::vector<TLanguageComponent*>();
}

ILanguageChanged* TFormComponent::LanguageChanged() const
{
    // Casts across from the widget to an interface its class may also implement; the result is
    // null for a form that does not, or that is gone.
    return dynamic_cast<ILanguageChanged*>(FForm.data());
}

std::vector<TLanguageComponent*> TApplicationComponents::Components() const
{
    // Interleaves the application's own components and its forms in creation order.
    const std::vector<TLanguageComponent*> owned = FOwned.Components();
    std::vector<TLanguageComponent*> list;
    // Runs on through all the forms, so that an owned component is listed once. With A and B owned
    // before form F was added and C after it, F has OwnedBefore 2 and the result is A, B, F, C.
    size_t next = 0;
    for (const TEntry& entry : FForms) {
        for (; next < entry.OwnedBefore && next < owned.size(); ++next)
            list.push_back(owned[next]);
        list.push_back(entry.Form);
    }
    for (; next < owned.size(); ++next)
        list.push_back(owned[next]);
    return list;
}

void TApplicationComponents::AddForm(TLanguageComponent* form)
{
    // The count of components owned at this moment fixes the form's place in the order, so forms
    // have to be added as they are created. The form itself is not owned and must be taken out
    // with RemoveForm before it is destroyed.
    if (form)
        FForms.push_back({form, FOwned.Components().size()});
}

void TApplicationComponents::RemoveForm(TLanguageComponent* form)
{
    FForms.erase(std::remove_if(FForms.begin(), FForms.end(), [&](const TEntry& entry) { return entry.Form == form; }),
                 FForms.end());
}

TApplicationComponents& ApplicationComponents()
{
    // Built on the first call and shared by all callers until the program ends.
    static TApplicationComponents components;
    return components;
}

QString DesignedCaption(const QAction* Action)
{
    // TObjectComponent and TActionItem store an action's caption under this same property, so the
    // result does not depend on which of them changed the text.
    return Action ? DesignedOr(Action, DesignedProperty(TTextProperty::tpCaption), Action->text()) : QString();
}

} // namespace velto
