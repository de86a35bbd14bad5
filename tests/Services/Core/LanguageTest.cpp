/*
 * Checks how texts from a language file reach messages, forms and menus, using in-memory
 * components and menu items instead of real widgets. A typical test writes a small file with
 * WriteLanguage, hands its path to FLang, applies the language to a tree of fakes and compares the
 * captions and items left in them. SetFileName has to come before the lookups, because without a
 * file they yield the caller's default. The fakes own their children and hand out raw pointers, so
 * a tree must outlive the walk over it.
 */
#include "Services/Core/Language.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace velto {

namespace {

// A component in memory: texts by property, items, owned components.
class TFakeComponent : public TLanguageComponent, public ILanguageChanged {
public:
    TFakeComponent(QString name, TComponentKind kind = TComponentKind::ckOther) : FName(std::move(name)), FKind(kind) {}

    QString Name() const override { return FName; }
    TComponentKind Kind() const override { return FKind; }
    // Tells a property that is missing from one that is present but empty: With(tpTitle, "") makes
    // this true, while Text() gives an empty string in both cases.
    bool HasText(TTextProperty property) const override { return FTexts.count(property) != 0; }
    QString Text(TTextProperty property) const override
    {
        const auto it = FTexts.find(property);
        return it == FTexts.end() ? QString() : it->second;
    }
    void SetText(TTextProperty property, const QString& text) override { FTexts[property] = text; }
    QStringList Items() const override { return FItems; }
    void SetItems(const QStringList& items) override { FItems = items; }
    // The returned pointers do not own the children. They stay good as long as this component
    // keeps them in FChildren.
    std::vector<TLanguageComponent*> Components() const override
    {
        std::vector<TLanguageComponent*> list;
        for (const auto& child : FChildren)
            list.push_back(child.get());
        return list;
    }
    // Returns null unless the test has set FListens, so a plain fake is not told of the change.
    // The cast is needed because a const method has to hand out a listener that can be changed.
    ILanguageChanged* LanguageChanged() const override
    {
        return FListens ? const_cast<TFakeComponent*>(this) : nullptr;
    }
    // Keeps the caption as it stands at the moment of the call. A test can then tell whether the
    // notice came after the caption was translated: an early call would have stored the old text.
    void OnLanguageChanged() override { FChangedAt = FCaptionWhenChanged = Text(TTextProperty::tpCaption); }

    // The child sits behind a unique_ptr, so the returned reference stays valid when later calls
    // make the vector grow. Tests rely on this when they keep a reference such as label or combo
    // and go on adding.
    TFakeComponent& Add(QString name, TComponentKind kind = TComponentKind::ckOther)
    {
        FChildren.push_back(std::make_unique<TFakeComponent>(std::move(name), kind));
        return *FChildren.back();
    }
    // Returns the component itself so that several properties can be set in one chain after Add().
    TFakeComponent& With(TTextProperty property, const QString& text)
    {
        FTexts[property] = text;
        return *this;
    }

    QString FName;
    TComponentKind FKind;
    std::map<TTextProperty, QString> FTexts;
    QStringList FItems;
    std::vector<std::unique_ptr<TFakeComponent>> FChildren;
    // Off by default; a test must switch it on before the walk if it wants FCaptionWhenChanged
    // filled.
    bool FListens = false;
    QString FChangedAt;
    QString FCaptionWhenChanged;
};

// A menu entry that owns its sub-items. As with the components, references returned by Add()
// survive later additions, so a test can build a deep menu and still look at its upper entries.
class TFakeMenuItem : public TLanguageMenuItem {
public:
    explicit TFakeMenuItem(QString caption) : FCaption(std::move(caption)) {}
    QString Caption() const override { return FCaption; }
    void SetCaption(const QString& caption) override { FCaption = caption; }
    std::vector<TLanguageMenuItem*> SubItems() const override
    {
        std::vector<TLanguageMenuItem*> list;
        for (const auto& item : FSubItems)
            list.push_back(item.get());
        return list;
    }
    TFakeMenuItem& Add(QString caption)
    {
        FSubItems.push_back(std::make_unique<TFakeMenuItem>(std::move(caption)));
        return *FSubItems.back();
    }
    QString FCaption;
    std::vector<std::unique_ptr<TFakeMenuItem>> FSubItems;
};

// A component that also offers menu bars, each a list of top-level items. Its Add() takes a bar
// number and hides the Add() of the base class, so child components cannot be added through this
// type by the plain name.
class TFakeActionManager : public TFakeComponent {
public:
    TFakeActionManager() : TFakeComponent("ActionManager1", TComponentKind::ckActionManager) {}
    // Builds lists of raw pointers in the order of FBars. Bar and item order matter, since the
    // menu keys are numbered along the way.
    std::vector<std::vector<TLanguageMenuItem*>> ActionBars() const override
    {
        std::vector<std::vector<TLanguageMenuItem*>> bars;
        for (const auto& bar : FBars) {
            bars.emplace_back();
            for (const auto& item : bar)
                bars.back().push_back(item.get());
        }
        return bars;
    }
    TFakeMenuItem& Add(size_t bar, QString caption)
    {
        // Grows the list up to the wanted bar and never shrinks it: with one bar present, Add(1,
        // ...) makes two, and Add(0, ...) afterwards leaves both. Items already handed out stay
        // where they are, because growth moves their owning pointers and not the items.
        FBars.resize(std::max(FBars.size(), bar + 1));
        FBars[bar].push_back(std::make_unique<TFakeMenuItem>(std::move(caption)));
        return *FBars[bar].back();
    }
    std::vector<std::vector<std::unique_ptr<TFakeMenuItem>>> FBars;
};

QString WriteLanguage(const QByteArray& text)
{
    const QString path = test::NewTempFolder() + "/Test.lng";
    test::WriteAll(path, text);
    return path;
}

// The test framework builds a new fixture for each test, so FLang starts without a file every
// time, and no texts carry over from one test to the next through it.
class Language : public ::testing::Test {
protected:
    void TearDown() override { FLang.SetFileName(QString()); }
    TLanguage FLang;
};

} // namespace

// No file name is set, so a message comes back as the default passed in and the walk leaves the
// captions alone. The author has a fallback of its own, since GetAuthor() takes no default.
TEST_F(Language, WithoutAFileEverythingIsTheDefault)
{
    EXPECT_EQ(FLang.ReadMessage("msgErrorOpen", "Cannot open file %s!"), "Cannot open file %s!");
    TFakeComponent form("frmTest");
    form.With(TTextProperty::tpCaption, "Test");
    form.Add("btnOK").With(TTextProperty::tpCaption, "OK");
    FLang.ApplyLanguageToForm(form);
    EXPECT_EQ(form.Text(TTextProperty::tpCaption), "Test");
    EXPECT_EQ(form.FChildren[0]->Text(TTextProperty::tpCaption), "OK");
    EXPECT_EQ(FLang.GetAuthor(), "Anonymous");
}

TEST_F(Language, MessagesAndLookUpRules)
{
    // The literals are split after the escaped bytes because a hex escape takes in every hex digit
    // that follows. Joined, the "f" of "ffnet" would become part of the escape.
    FLang.SetFileName(WriteLanguage("[MSG]\nmsgErrorOpen=Datei %s kann nicht ge\xC3\xB6"
                                    "ffnet werden! %s\n"
                                    "msgEmpty=\n.msgHidden=secret\n[frmMain]\nactOpen.Caption=\xC3\x96"
                                    "ffnen\n"));
    // The text holds "%s" twice and the inserted name holds it once. Just the first one is
    // replaced, and the inserted text is not searched again, so "a%sb.ico" arrives whole and the
    // last "%s" stays.
    const QString text = FLang.ReadMessage("msgErrorOpen", "Cannot open file %s!");
    EXPECT_EQ(ReplacePlaceholder(text, "%s", "a%sb.ico"), QString::fromUtf8("Datei a%sb.ico kann nicht ge\xC3\xB6"
                                                                            "ffnet werden! %s"));
    // Names are matched without regard to case. A key with an empty value counts as found and
    // gives an empty text, whereas a name that starts with a dot gives the default even though the
    // file has such a line.
    EXPECT_EQ(FLang.ReadMessage("MSGERROROPEN", "x"), text);
    EXPECT_EQ(FLang.ReadMessage("msgEmpty", "default"), "");
    EXPECT_EQ(FLang.ReadMessage(".msgHidden", "default"), "default");
    EXPECT_EQ(FLang.ReadMessage("", "default"), "default");
    EXPECT_EQ(FLang.Read("", "actOpen.Caption", "default"), "default");
    EXPECT_EQ(FLang.Read("frmMain", "actOpen.Caption", "Open"), QString::fromUtf8("\xC3\x96"
                                                                                  "ffnen"));
    // Without the placeholder the text comes back unchanged. With it, the first match alone is
    // replaced, so the second "%i1" below is still there.
    EXPECT_EQ(ReplacePlaceholder("%s1 and %s", "%i1", "x"), "%s1 and %s");
    EXPECT_EQ(ReplacePlaceholder("%i1 of %i2, %i1", "%i1", "3"), "3 of %i2, %i1");

    // Changing to a file that does not exist must also drop the texts of the former one, or the
    // German message would still be found here.
    FLang.SetFileName(test::NewTempFolder() + "/Missing.lng");
    EXPECT_EQ(FLang.ReadMessage("msgErrorOpen", "Cannot open file %s!"), "Cannot open file %s!");
}

TEST_F(Language, GeneralSection)
{
    struct Case {
        const char* web;
        const char* expected;
    };
    const Case cases[] = {{"-", ""},
                          {"example.org", "http://example.org"},
                          {"see http://x.org", "see http://x.org"},
                          {"", ""},
                          {"https://x.org", "https://x.org"}};
    for (const Case& c : cases) {
        FLang.SetFileName(WriteLanguage(QByteArray("[General]\nAuthor=\nLanguageName=German\n"
                                                   "LocalizedLanguageName=Deutsch\nVersion=2.5\nWebAddress=") +
                                        c.web + "\n"));
        EXPECT_EQ(FLang.GetWebAddress(), c.expected) << c.web;
        // The file has "Author=" with nothing after it, and that counts as no author. This differs
        // from ReadMessage, where an empty value wins over the default.
        EXPECT_EQ(FLang.GetAuthor(), "Anonymous");
        EXPECT_EQ(FLang.GetLanguageName(), "German");
        EXPECT_EQ(FLang.GetLocalizedLanguageName(), "Deutsch");
        EXPECT_EQ(FLang.GetVersion(), "2.5");
    }
}

TEST_F(Language, TranslatesAFormByComponentName)
{
    // The section is named after the form and the keys after the components. The same key in
    // [Other] carries a different text, so a lookup in the wrong section would show up as "Wrong".
    FLang.SetFileName(WriteLanguage("[frmTest]\nfrmTest.Caption=Pr\xC3\xBC"
                                    "fung\nbtnOK.Caption=Gut\n"
                                    "btnOK.Hint=\nlblInfo.Hint=Hinweis\nlblInfo.Title=Titel\ncbMode.Item0=Eins\n"
                                    "cbMode.Item2=\nsldRGB.Item1=Rot\nsldRGB.Item3=Blau\n"
                                    "[MSG]\nmsgColor.Item1=Wei\xC3\x9F\n[Other]\nbtnOK.Caption=Wrong\n"));
    TFakeComponent form("frmTest", TComponentKind::ckForm);
    form.With(TTextProperty::tpCaption, "Test");
    form.FListens = true;
    form.Add("btnOK").With(TTextProperty::tpCaption, "OK").With(TTextProperty::tpHint, "Accept");
    TFakeComponent& label = form.Add("lblInfo").With(TTextProperty::tpCaption, "Info");
    // The title exists but is empty. The file has a text for it, yet the walk must leave it empty.
    label.With(TTextProperty::tpTitle, "");
    TFakeComponent& combo = form.Add("cbMode", TComponentKind::ckItemList);
    combo.FItems = {"One", "Two", "Three"};
    // Colour boxes take their items from the msgColor keys in [MSG], not from keys with their own
    // name in the form's section.
    TFakeComponent& colors = form.Add("cbColor", TComponentKind::ckColorBox);
    colors.FItems = {"Black", "White"};
    TFakeComponent& slider = form.Add("sldRGB", TComponentKind::ckColorSlider);
    slider.FItems = {"R", "G", "B"};
    form.Add("").With(TTextProperty::tpCaption, "nameless");

    FLang.ApplyLanguageToForm(form);
    EXPECT_EQ(form.Text(TTextProperty::tpCaption), QString::fromUtf8("Pr\xC3\xBC"
                                                                     "fung"));
    EXPECT_EQ(form.FCaptionWhenChanged, QString::fromUtf8("Pr\xC3\xBC"
                                                          "fung"));
    EXPECT_EQ(form.FChildren[0]->Text(TTextProperty::tpCaption), "Gut");
    // An empty value never blanks a caption or hint, but it does blank an item.
    EXPECT_EQ(form.FChildren[0]->Text(TTextProperty::tpHint), "Accept");
    EXPECT_EQ(label.Text(TTextProperty::tpCaption), "Info");
    EXPECT_EQ(label.Text(TTextProperty::tpTitle), "");
    // Item lists are numbered from 0. Item0 becomes "Eins", Item1 has no line and stays "Two", and
    // Item2 is present but empty and so blanks "Three".
    EXPECT_EQ(combo.FItems, QStringList({"Eins", "Two", ""}));
    EXPECT_EQ(colors.FItems, QStringList({"Black", QString::fromUtf8("Wei\xC3\x9F")}));
    // Colour sliders are numbered from 1 instead: Item1 changes "R", Item3 changes "B", and "G"
    // stays because there is no Item2.
    EXPECT_EQ(slider.FItems, QStringList({"Rot", "G", "Blau"}));

    TFakeComponent canvas("frmCanvas1", TComponentKind::ckForm);
    canvas.Add("btnOK").With(TTextProperty::tpCaption, "OK");
    // The section passed in takes the place of the form's name. The file has no section for
    // frmCanvas1, so the text can come from [Other] alone.
    FLang.ApplyLanguageToForm(canvas, "Other");
    EXPECT_EQ(canvas.FChildren[0]->Text(TTextProperty::tpCaption), "Wrong");
}

TEST_F(Language, ColourBoxesOnTwoFormsShareTheMessageNames)
{
    // Neither form has a section in this file. Both boxes are translated all the same, since their
    // keys do not depend on the form.
    FLang.SetFileName(WriteLanguage("[MSG]\nmsgColor.Item0=Schwarz\n"));
    TFakeComponent application("Application");
    for (const char* name : {"frmA", "frmB"}) {
        TFakeComponent& form = application.Add(name, TComponentKind::ckForm);
        form.Add("cbColor", TComponentKind::ckColorBox).FItems = {"Black"};
    }
    FLang.ApplyLanguage(application);
    for (const auto& form : application.FChildren)
        EXPECT_EQ(form->FChildren[0]->FItems, QStringList({"Schwarz"}));
}

TEST_F(Language, ApplicationWalkSwitchesSectionsAtForms)
{
    // The walk begins in [APP] and moves to the section of a form when it reaches one. It does not
    // move back: "later" comes after frmMain and is looked up in [frmMain], giving "Main later"
    // and not "App later".
    FLang.SetFileName(WriteLanguage("[APP]\nfirst.Caption=App first\nlater.Caption=App later\n"
                                    "[frmMain]\nfrmMain.Caption=Haupt\nlater.Caption=Main later\n"
                                    "btnA.Caption=Knopf\nbar.Caption=Bar\n"));
    TFakeComponent application("Application");
    application.Add("first").With(TTextProperty::tpCaption, "first");
    TFakeComponent& form = application.Add("frmMain", TComponentKind::ckForm);
    form.With(TTextProperty::tpCaption, "Main");
    form.FListens = true;
    form.Add("btnA").With(TTextProperty::tpCaption, "A");
    // An action bar is passed over together with what it owns. The file has texts for both "bar"
    // and "btnA", so unchanged captions show that the walk did not go in.
    TFakeComponent& bar = form.Add("bar", TComponentKind::ckActionBar);
    bar.With(TTextProperty::tpCaption, "bar");
    bar.Add("btnA").With(TTextProperty::tpCaption, "A");
    application.Add("later").With(TTextProperty::tpCaption, "later");

    FLang.ApplyLanguage(application);
    EXPECT_EQ(application.FChildren[0]->Text(TTextProperty::tpCaption), "App first");
    EXPECT_EQ(form.Text(TTextProperty::tpCaption), "Haupt");
    EXPECT_EQ(form.FChildren[0]->Text(TTextProperty::tpCaption), "Knopf");
    EXPECT_EQ(form.FCaptionWhenChanged, "Haupt");
    EXPECT_EQ(bar.Text(TTextProperty::tpCaption), "bar");
    EXPECT_EQ(bar.FChildren[0]->Text(TTextProperty::tpCaption), "A");
    EXPECT_EQ(application.FChildren[2]->Text(TTextProperty::tpCaption), "Main later");
}

TEST_F(Language, MenuNumberingCountsEnteredLists)
{
    // A key is the count of lists entered so far, a dash and the index in the current list. The
    // count does not go back on leaving a list: bar 0 is list 1, File opens 2, Recent opens 3, so
    // Edit at index 1 is "3-1". Edit then opens 4, and bar 1 is 5, which makes View "5-0".
    FLang.SetFileName(WriteLanguage("[Menu]\n1-0.Menu=Datei\n2-1.Menu=Zuletzt\n3-1.Menu=Bearbeiten\n"
                                    "5-0.Menu=Ansicht\n4-0.Menu=Wrong\n"));
    TFakeComponent form("frmMain", TComponentKind::ckForm);
    auto manager = std::make_unique<TFakeActionManager>();
    // The reference is taken before the pointer is moved into the form. The object itself stays in
    // place, so it remains valid. Add() of the form would not do, as it builds a plain component
    // without bars.
    TFakeActionManager& actions = *manager;
    form.FChildren.push_back(std::move(manager));
    TFakeMenuItem& file = actions.Add(0, "File");
    file.Add("New");
    file.Add("Recent").Add("one.ico");
    TFakeMenuItem& edit = actions.Add(0, "Edit");
    edit.Add("Undo");
    TFakeMenuItem& view = actions.Add(1, "View");
    view.Add("Zoom");

    FLang.ApplyLanguageToForm(form);
    EXPECT_EQ(file.FCaption, "Datei");
    EXPECT_EQ(file.FSubItems[1]->FCaption, "Zuletzt");
    EXPECT_EQ(edit.FCaption, "Bearbeiten");
    // By the count this item would be "4-0", and the file has a text for that key, but an entry
    // without sub-items keeps its caption.
    EXPECT_EQ(edit.FSubItems[0]->FCaption, "Undo");
    EXPECT_EQ(view.FCaption, "Ansicht");
    // Six lists were entered: two bars and the sub-items of File, Recent, Edit and View.
    EXPECT_EQ(FLang.RecursiveLevel(), 6);
}

} // namespace velto
