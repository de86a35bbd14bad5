#pragma once

#include "Services/Core/Language.h"

#include <QPointer>

#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QObject;
class QWidget;

namespace velto {

// The translatable components a form owns, in the order the form created them: the
// order the language walk visits them in. Qt's child lists do not keep that order
// reliably, so forms register their components here as they create them. Removed or
// deleted components are skipped.
class TComponentRegistry {
public:
    TComponentRegistry();
    ~TComponentRegistry();
    TComponentRegistry(const TComponentRegistry&) = delete;
    TComponentRegistry& operator=(const TComponentRegistry&) = delete;

    // Labels, buttons, group boxes, actions, combo and list boxes, menu and tool bars
    // (skipped by the walk) and other widgets (hint only), by their object name.
    void Add(QObject* object);
    // A combo box of colour names, translated from "msgColor.Item<i>".
    void AddColorBox(QComboBox* box);
    // Menu bars, tool bars or menus whose items get the "Menu" numbering, as one action
    // manager named name.
    void AddActionManager(const QString& name, const std::vector<QWidget*>& bars);
    // Any other translatable component.
    void AddComponent(std::unique_ptr<TLanguageComponent> component);

    std::vector<TLanguageComponent*> Components() const;
    // The objects given to Add, in order; deleted ones are left out.
    std::vector<QObject*> Objects() const;

private:
    std::vector<std::unique_ptr<TLanguageComponent>> FComponents;
    std::vector<QPointer<QObject>> FObjects;
};

// A top-level widget with its registry, as the language walk sees a form.
class TFormComponent : public TLanguageComponent {
public:
    TFormComponent(QWidget* form, const TComponentRegistry* registry);

    QString Name() const override;
    TComponentKind Kind() const override { return TComponentKind::ckForm; }
    bool HasText(TTextProperty property) const override;
    QString Text(TTextProperty property) const override;
    QString DesignedText(TTextProperty property) const override;
    void SetText(TTextProperty property, const QString& text) override;
    std::vector<TLanguageComponent*> Components() const override;
    ILanguageChanged* LanguageChanged() const override;

private:
    QPointer<QWidget> FForm;
    const TComponentRegistry* FRegistry;
};

// What the application owns, in creation order: components created before the first
// form (section "APP"), then the forms as they are created.
class TApplicationComponents : public TLanguageComponent {
public:
    QString Name() const override { return QStringLiteral("Application"); }
    std::vector<TLanguageComponent*> Components() const override;

    void AddForm(TLanguageComponent* form);
    void RemoveForm(TLanguageComponent* form);
    TComponentRegistry& Owned() { return FOwned; }

private:
    struct TEntry {
        TLanguageComponent* Form;
        size_t OwnedBefore;
    };
    TComponentRegistry FOwned;
    std::vector<TEntry> FForms;
};

TApplicationComponents& ApplicationComponents();

// The caption the program gave the action, whatever language is shown now.
QString DesignedCaption(const QAction* Action);

} // namespace velto
