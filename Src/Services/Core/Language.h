#pragma once

#include "Services/Core/IniFile.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace velto {

// Implemented by forms that build texts in code; called after the form's components
// were translated.
class ILanguageChanged {
public:
    virtual ~ILanguageChanged() = default;
    virtual void OnLanguageChanged() = 0;
};

enum class TTextProperty { tpCaption, tpHint, tpTitle };

// How the translation walk treats a component.
enum class TComponentKind {
    ckOther,
    ckForm,          // switches the section to its name in an application walk
    ckActionBar,     // main-menu and tool bars: skipped with everything below them
    ckActionManager, // its action bars get the "Menu" numbering
    ckColorBox,      // items from "msgColor.Item<i>" in "MSG"
    ckItemList,      // combo and list boxes: items from "<Name>.Item<i>"
    ckColorSlider,   // three channel captions from "<Name>.Item1" to "<Name>.Item3"
};

// One item of an action bar's item list.
class TLanguageMenuItem {
public:
    virtual ~TLanguageMenuItem() = default;
    virtual QString Caption() const = 0;
    // The caption the program itself gave the item: what a file without its key shows.
    virtual QString DesignedCaption() const { return Caption(); }
    virtual void SetCaption(const QString& caption) = 0;
    virtual std::vector<TLanguageMenuItem*> SubItems() const = 0;
};

// A component as the translation walk sees it: its name, kind and texts, and the
// components it owns in the order they were created. The widgets layer wraps forms,
// controls and actions in these through an explicit registry.
class TLanguageComponent {
public:
    virtual ~TLanguageComponent() = default;
    virtual QString Name() const = 0;
    virtual TComponentKind Kind() const { return TComponentKind::ckOther; }
    virtual bool HasText(TTextProperty) const { return false; }
    virtual QString Text(TTextProperty) const { return {}; }
    // The program's own text, before any language changed it: the walk's fallback, so a
    // file without a key shows the built-in text whichever language was shown before.
    virtual QString DesignedText(TTextProperty property) const { return Text(property); }
    // Translated texts are always plain text.
    virtual void SetText(TTextProperty, const QString&) {}
    virtual QStringList Items() const { return {}; }
    virtual QStringList DesignedItems() const { return Items(); }
    // Keeps the selected index.
    virtual void SetItems(const QStringList&) {}
    virtual std::vector<TLanguageComponent*> Components() const { return {}; }
    // For an action manager: the item list of each of its action bars, in bar order.
    virtual std::vector<std::vector<TLanguageMenuItem*>> ActionBars() const { return {}; }
    virtual ILanguageChanged* LanguageChanged() const { return nullptr; }
};

// The current language file: message look-up with English defaults and translation of
// forms by component name. Without a file every look-up gives its default and forms keep
// their designed texts.
class TLanguage {
public:
    TLanguage();
    ~TLanguage();
    TLanguage(const TLanguage&) = delete;
    TLanguage& operator=(const TLanguage&) = delete;

    const QString& FileName() const { return FFileName; }
    // Opens the file as UTF-8 INI; a missing file gives an empty image. An empty name
    // closes the current file.
    void SetFileName(const QString& fileName);

    QString ReadMessage(const QString& key, const QString& defaultValue) const;
    QString Read(const QString& section, const QString& key, const QString& defaultValue) const;

    // Section empty means the form's name.
    void ApplyLanguageToForm(TLanguageComponent& form, const QString& section = QString());
    // Translates everything the application owns, starting with section "APP".
    void ApplyLanguage(TLanguageComponent& application);

    QString GetAuthor() const;
    QString GetLanguageName() const;
    QString GetLocalizedLanguageName() const;
    QString GetVersion() const;
    QString GetWebAddress() const;

    int RecursiveLevel() const { return FRecursiveLevel; }

private:
    void TranslateComponents(QString section, TLanguageComponent& owner, bool switchSections);
    void TranslateComponent(const QString& section, TLanguageComponent& component);
    void TranslateActionBars(TLanguageComponent& manager);
    void TranslateItemList(const std::vector<TLanguageMenuItem*>& items);

    QString FFileName;
    std::unique_ptr<TIniFile> FINIFile;
    int FRecursiveLevel = 0;
};

// The program's language object; it exists with no file from the start.
extern TLanguage Lang;

// Puts value in place of the first occurrence of placeholder ("%s", "%s1", "%i1",
// "%i2"), case-sensitively; the value is plain text and never scanned again.
QString ReplacePlaceholder(const QString& text, const QString& placeholder, const QString& value);

} // namespace velto
