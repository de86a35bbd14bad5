/*
 * Looks texts up in an INI file and walks a tree of components, giving each one the text found
 * under its section and name. Look-ups pass through Read, which hands back the caller's default
 * when there is no file or no entry; the walk passes the designed text as that default.
 * SetFileName has to come before a walk that is to show a new language. Menu captions use numbered
 * keys instead of names, built from a counter that one action manager's bars share.
 */
#include "Services/Core/Language.h"

#include <QCursor>
#include <QGuiApplication>

namespace velto {

TLanguage Lang;

namespace {

// Built during start-up, so look-ups belong after static initialisation has ended.
const QString MessageSection = QStringLiteral("MSG");
const QString GeneralSection = QStringLiteral("General");
const QString MenuSection = QStringLiteral("Menu");

QString PropertySuffix(TTextProperty property)
{
    switch (property) {
    case TTextProperty::tpCaption:
        return QStringLiteral(".Caption");
    case TTextProperty::tpHint:
        return QStringLiteral(".Hint");
    case TTextProperty::tpTitle:
        return QStringLiteral(".Title");
    }
    // Reached only by a value outside the enumeration; without a default branch a compiler can
    // warn when a property is added.
    return {};
}

// The busy cursor while a whole application is translated.
class TBusyCursor {
public:
    TBusyCursor()
    {
        // There is no cursor to set without a GUI application. Override cursors form a stack, so
        // each one set here needs the one restore in the destructor.
        if (qGuiApp)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TBusyCursor()
    {
        if (qGuiApp)
            QGuiApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor a second time.
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

} // namespace

TLanguage::TLanguage() = default;
TLanguage::~TLanguage() = default;

void TLanguage::SetFileName(const QString& fileName)
{
    FFileName = fileName;
    // An empty name leaves this null, which Read takes as no file. Any other name is read afresh,
    // even when it is the same as before.
    FINIFile.reset();
    if (!fileName.isEmpty())
        FINIFile = std::make_unique<TIniFile>(fileName);
}

// An entry that is present but empty comes back empty, not as the default, so callers that need a
// text test for that themselves.
QString TLanguage::Read(const QString& section, const QString& key, const QString& defaultValue) const
{
    // Keys beginning with "." are never looked up, so a file can keep disabled entries.
    if (!FINIFile || section.isEmpty() || key.isEmpty() || key.startsWith(QLatin1Char('.')))
        return defaultValue;
    return FINIFile->ReadString(section, key, defaultValue);
}

QString TLanguage::ReadMessage(const QString& key, const QString& defaultValue) const
{
    return Read(MessageSection, key, defaultValue);
}

QString TLanguage::GetAuthor() const
{
    // The empty default lets a missing entry and an empty one lead to the same fallback.
    const QString author = Read(GeneralSection, QStringLiteral("Author"), QString());
    return author.isEmpty() ? QStringLiteral("Anonymous") : author;
}

QString TLanguage::GetLanguageName() const
{
    return Read(GeneralSection, QStringLiteral("LanguageName"), QString());
}

QString TLanguage::GetLocalizedLanguageName() const
{
    return Read(GeneralSection, QStringLiteral("LocalizedLanguageName"), QString());
}

QString TLanguage::GetVersion() const
{
    return Read(GeneralSection, QStringLiteral("Version"), QString());
}

QString TLanguage::GetWebAddress() const
{
    const QString address = Read(GeneralSection, QStringLiteral("WebAddress"), QString());
    if (address.isEmpty() || address == QLatin1String("-"))
        return QString();
    // A secure address already names its scheme; "http://" in front would break it.
    if (address.contains(QLatin1String("http://")) || address.contains(QLatin1String("https://")))
        return address;
    return QStringLiteral("http://") + address;
}

void TLanguage::ApplyLanguageToForm(TLanguageComponent& form, const QString& section)
{
    // Without a file the form is left untouched. ApplyLanguage has no such test: its look-ups then
    // give the defaults, which puts the designed texts back.
    if (FFileName.isEmpty())
        return;
    const QString formSection = section.isEmpty() ? form.Name() : section;
    // The walk below covers only what the form owns, so the form's own caption is set here. Its
    // key uses the form's name even when another section was given.
    if (form.HasText(TTextProperty::tpCaption)) {
        const QString caption = Read(formSection, form.Name() + PropertySuffix(TTextProperty::tpCaption),
                                     form.DesignedText(TTextProperty::tpCaption));
        if (!caption.isEmpty())
            form.SetText(TTextProperty::tpCaption, caption);
    }
    // False keeps the section for the form's direct components, even for one that is a form
    // itself. Deeper levels switch again, as the recursion passes true.
    TranslateComponents(formSection, form, false);
}

void TLanguage::ApplyLanguage(TLanguageComponent& application)
{
    TBusyCursor busy;
    TranslateComponents(QStringLiteral("APP"), application, true);
}

// The section is this call's own copy and changes during the loop. If an application owns A, the
// form F and then B, A is read from "APP" but B from "F", since the section stays switched until
// the next form. The caller's section is not affected.
void TLanguage::TranslateComponents(QString section, TLanguageComponent& owner, bool switchSections)
{
    for (TLanguageComponent* component : owner.Components()) {
        if (!component)
            continue;
        const TComponentKind kind = component->Kind();
        if (switchSections && kind == TComponentKind::ckForm)
            section = component->Name();
        if (kind == TComponentKind::ckActionBar)
            continue;
        if (kind == TComponentKind::ckActionManager) {
            // The manager's own texts and components are passed over; only its item lists are
            // translated.
            TranslateActionBars(*component);
            continue;
        }
        TranslateComponent(section, *component);
        TranslateComponents(section, *component, true);
    }
    // Comes after the loop, so the listener finds the components' new texts in place. Forms met
    // deeper in the walk are told at the end of their own call.
    if (owner.Kind() == TComponentKind::ckForm)
        if (ILanguageChanged* listener = owner.LanguageChanged())
            listener->OnLanguageChanged();
}

void TLanguage::TranslateComponent(const QString& section, TLanguageComponent& component)
{
    const QString name = component.Name();
    switch (component.Kind()) {
    case TComponentKind::ckColorBox: {
        QStringList items = component.DesignedItems();
        // Colour names are shared by all colour boxes, so the key holds no component name;
        // numbering starts at 0.
        for (qsizetype i = 0; i < items.size(); ++i)
            items[i] = ReadMessage(QStringLiteral("msgColor.Item") + QString::number(i), items[i]);
        component.SetItems(items);
        break;
    }
    case TComponentKind::ckItemList: {
        QStringList items = component.DesignedItems();
        // The second item of a list named Box is read from "Box.Item1". Without a name the key
        // would begin with ".", which Read refuses, so the designed items remain.
        for (qsizetype i = 0; i < items.size(); ++i)
            items[i] = Read(section, name + QStringLiteral(".Item") + QString::number(i), items[i]);
        component.SetItems(items);
        break;
    }
    case TComponentKind::ckColorSlider: {
        QStringList items = component.DesignedItems();
        // Numbering starts at 1 here, so item 0 is read from ".Item1"; items after the third keep
        // their designed text.
        for (qsizetype i = 0; i < items.size() && i < 3; ++i)
            items[i] = Read(section, name + QStringLiteral(".Item") + QString::number(i + 1), items[i]);
        component.SetItems(items);
        break;
    }
    default:
        break;
    }
    // Tested only after the items, so a colour box without a name still gets its colours.
    if (name.isEmpty())
        return;
    for (TTextProperty property : {TTextProperty::tpCaption, TTextProperty::tpHint, TTextProperty::tpTitle}) {
        if (!component.HasText(property))
            continue;
        const QString designed = component.DesignedText(property);
        // A file cannot add a text where the program designed none.
        if (designed.isEmpty())
            continue;
        const QString text = Read(section, name + PropertySuffix(property), designed);
        // An empty entry in the file leaves the text now shown as it is.
        if (!text.isEmpty())
            component.SetText(property, text);
    }
}

void TLanguage::TranslateActionBars(TLanguageComponent& manager)
{
    // Reset for each manager but not for each bar, so the numbers run on from one bar to the next.
    FRecursiveLevel = 0;
    for (const std::vector<TLanguageMenuItem*>& bar : manager.ActionBars())
        TranslateItemList(bar);
}

void TLanguage::TranslateItemList(const std::vector<TLanguageMenuItem*>& items)
{
    // The number in a key counts the item lists entered so far, sub-lists of earlier
    // items included; it is never lowered, so it is not the depth of the item.
    ++FRecursiveLevel;
    for (size_t i = 0; i < items.size(); ++i) {
        TLanguageMenuItem* item = items[i];
        if (!item)
            continue;
        const std::vector<TLanguageMenuItem*> subItems = item->SubItems();
        // Only items that open a sub-list get a caption here. Others, and null ones, still count
        // in the position i.
        if (subItems.empty())
            continue;
        // Made before the sub-list is entered, as that raises the number. Three items that each
        // open a flat list get "1-0.Menu", "2-1.Menu" and "3-2.Menu"; the third sub-list is number
        // 4, so the first such item of the next bar gets "5-0.Menu" if it stands at position 0.
        const QString key =
            QString::number(FRecursiveLevel) + QLatin1Char('-') + QString::number(i) + QStringLiteral(".Menu");
        const QString caption = Read(MenuSection, key, item->DesignedCaption());
        if (!caption.isEmpty())
            item->SetCaption(caption);
        TranslateItemList(subItems);
    }
}

// The match is plain text, so "%s" is also found at the start of "%s1"; with both in one text,
// replace "%s1" first.
QString ReplacePlaceholder(const QString& text, const QString& placeholder, const QString& value)
{
    const qsizetype at = text.indexOf(placeholder, 0, Qt::CaseSensitive);
    // An empty placeholder is found at position 0 and would put the value in front of the text.
    if (placeholder.isEmpty() || at < 0)
        return text;
    QString result = text;
    // Replacing by position changes this one place: "%s of %s" with "A" gives "A of %s", ready for
    // a second call.
    result.replace(at, placeholder.size(), value);
    return result;
}

} // namespace velto
