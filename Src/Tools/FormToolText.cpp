/*
 * Runs the text tool's option panel. FormCreate fills the font list, loads the stored options into
 * the controls and then attaches the panel to its subjects; the destructor detaches it and saves
 * the options. Edits of the controls and notifications from the subjects all end in Changed, which
 * calls FOnChange, and the getters give the current values at that moment. Apply and Cancel go out
 * through FOnApply and FOnCancel. The three hooks may be left empty, as each is tested before it
 * is called.
 */
#include "Tools/FormToolText.h"

#include "Services/Widgets/ThemeManager.h"
#include "Workspace/ColorManager.h"
#include "Workspace/NumericEdit.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include <algorithm>
#include <array>

namespace velto {

namespace {

// The form-image entries of the style buttons.
constexpr int ImageBold = 4;
constexpr int ImageItalic = 5;
constexpr int ImageUnderline = 6;
constexpr int ImageStrike = 7;

QToolButton* StyleButton(QWidget* parent, const char* name, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setFixedSize(24, 24);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return button;
}

// The drawing colours and the selected window.
std::array<TSubject*, 2> Subjects()
{
    // Either entry can be null, so the loops that attach and detach test each one before using it.
    return {ColorMngr, SubjectMngr ? SubjectMngr->FWindowSelected.get() : nullptr};
}

} // namespace

TfrmToolText::TfrmToolText(QWidget* parent) : TfrmTransparent(QStringLiteral("frmToolText"), parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    auto add = [&](QWidget* widget) {
        layout->addWidget(widget);
        Components().Add(widget);
    };
    auto* lblText = new QLabel(QStringLiteral("Text"), this);
    lblText->setObjectName(QStringLiteral("lblText"));
    add(lblText);
    edtText = new QLineEdit(this);
    edtText->setObjectName(QStringLiteral("edtText"));
    edtText->setMinimumWidth(160);
    add(edtText);
    cmbFont = new QComboBox(this);
    cmbFont->setObjectName(QStringLiteral("cmbFont"));
    cmbFont->setMaxVisibleItems(15);
    cmbFont->setMinimumWidth(150);
    add(cmbFont);
    cmbSize = new QComboBox(this);
    cmbSize->setObjectName(QStringLiteral("cmbSize"));
    cmbSize->setEditable(true);
    cmbSize->setInsertPolicy(QComboBox::NoInsert);
    // Only digits can be typed.
    cmbSize->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), cmbSize));
    // The three loops give 1 to 15, then 20 to 100 in fives, then 125 to 500 in twenty-fives, 48
    // entries in all. Other sizes can be typed.
    for (int size = 1; size <= 15; ++size)
        cmbSize->addItem(QString::number(size));
    for (int size = 20; size <= 100; size += 5)
        cmbSize->addItem(QString::number(size));
    for (int size = 125; size <= 500; size += 25)
        cmbSize->addItem(QString::number(size));
    cmbSize->setMinimumWidth(cmbSize->fontMetrics().horizontalAdvance(QStringLiteral("5000")) + 36);
    add(cmbSize);
    btnBold = StyleButton(this, "btnBold", QStringLiteral("Bold"));
    btnItalic = StyleButton(this, "btnItalic", QStringLiteral("Italic"));
    btnUnderline = StyleButton(this, "btnUnderline", QStringLiteral("Underline"));
    btnStrike = StyleButton(this, "btnStrike", QStringLiteral("Strikethrough"));
    for (QToolButton* button : {btnBold, btnItalic, btnUnderline, btnStrike})
        add(button);
    auto* lblAngle = new QLabel(QStringLiteral("Angle"), this);
    lblAngle->setObjectName(QStringLiteral("lblAngle"));
    add(lblAngle);
    edtAngle = new TNumericEdit(this);
    edtAngle->setObjectName(QStringLiteral("edtAngle"));
    edtAngle->SetMin(0);
    edtAngle->SetMax(359);
    edtAngle->SetInteger(0);
    edtAngle->setFixedWidth(edtAngle->fontMetrics().horizontalAdvance(QStringLiteral("3600")) + 12);
    add(edtAngle);
    btnApply = new QPushButton(QStringLiteral("Apply"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* button : {btnApply, btnCancel}) {
        // In a dialog, Enter can press an auto-default push button. Here Enter in the text box is
        // handled by returnPressed below instead.
        button->setAutoDefault(false);
        add(button);
    }
    layout->addStretch(1);
    EnableButtons(false);

    // The signals are connected after the lists are filled, so building the panel calls no hook.
    // Loading the options in FormCreate does reach Changed.
    connect(edtText, &QLineEdit::textChanged, this, [this] { Changed(); });
    connect(edtText, &QLineEdit::returnPressed, this, [this] {
        // The line edit emits returnPressed whatever the state of Apply, so this check keeps Enter
        // from applying while the button is disabled.
        if (btnApply->isEnabled() && FOnApply)
            FOnApply();
    });
    connect(cmbFont, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { Changed(); });
    connect(cmbSize, &QComboBox::currentTextChanged, this, [this] { Changed(); });
    for (QToolButton* button : {btnBold, btnItalic, btnUnderline, btnStrike})
        connect(button, &QToolButton::toggled, this, [this] { Changed(); });
    edtAngle->OnChange = [this](QObject*) { Changed(); };
    connect(btnApply, &QPushButton::clicked, this, [this] {
        if (FOnApply)
            FOnApply();
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        if (FOnCancel)
            FOnCancel();
    });
    resize(sizeHint().width(), 38);
}

TfrmToolText::~TfrmToolText()
{
    // Detaching has to happen before the panel is gone; otherwise a subject could keep a pointer
    // to a destroyed observer.
    for (TSubject* subject : Subjects())
        if (subject)
            subject->Detach(this);
    FormDestroy();
}

void TfrmToolText::FormCreate()
{
    TfrmTransparent::FormCreate();
    for (QToolButton* button : {btnBold, btnItalic, btnUnderline, btnStrike})
        button->setText(QString());
    if (!ThemeMngr || !ThemeMngr->Loaded())
        SetImages(TThemeManager::BuiltInList(TThemeList::tlFormImages));
    GetFonts(*cmbFont);
    Setting = std::make_unique<TfrmToolTextSetting>();
    edtText->setText(Setting->Text);
    edtText->setCursorPosition(int(edtText->text().size()));
    const int font = Setting->Font;
    // The index has a meaning only in the filled list, so GetFonts must run first. An index that
    // no longer fits, such as 40 in a list of 30 families, falls back to entry 0.
    cmbFont->setCurrentIndex(font >= 0 && font < cmbFont->count() ? font : 0);
    const QString size = Setting->Size;
    // A stored "10" is found at index 9 and selected. A stored "17" is not in the list, so only
    // the setEditText call below carries it into the box.
    if (const int entry = cmbSize->findText(size); entry >= 0)
        cmbSize->setCurrentIndex(entry);
    cmbSize->setEditText(size);
    btnBold->setChecked(Setting->Bold);
    btnItalic->setChecked(Setting->Italic);
    btnUnderline->setChecked(Setting->Under);
    btnStrike->setChecked(Setting->Strike);
    // The angle is clamped and not wrapped: a stored 360 becomes 359, and -10 becomes 0.
    edtAngle->SetInteger(std::clamp<int>(Setting->Angle, 0, 359));
    // Attaching comes last, so the controls already hold the stored options when a subject first
    // calls UpdateObserver.
    for (TSubject* subject : Subjects())
        if (subject)
            subject->Attach(this);
}

void TfrmToolText::FormDestroy()
{
    if (!Setting)
        return;
    Setting->Text.Set(GetText());
    // currentIndex() is -1 when no entry is selected, and 0 is stored in its place.
    Setting->Font.Set(std::max(0, cmbFont->currentIndex()));
    // The raw text is stored, not the number from GetFontSize, so an empty or oversized entry
    // comes back as typed.
    Setting->Size.Set(cmbSize->currentText());
    Setting->Bold.Set(btnBold->isChecked());
    Setting->Italic.Set(btnItalic->isChecked());
    Setting->Under.Set(btnUnderline->isChecked());
    Setting->Strike.Set(btnStrike->isChecked());
    Setting->Angle.Set(GetAngle());
    Setting->Save();
}

void TfrmToolText::SetImages(const TPngImageList& Images)
{
    btnBold->setIcon(Images.Icon(ImageBold));
    btnItalic->setIcon(Images.Icon(ImageItalic));
    btnUnderline->setIcon(Images.Icon(ImageUnderline));
    btnStrike->setIcon(Images.Icon(ImageStrike));
}

void TfrmToolText::SetTheme()
{
    if (ThemeMngr && ThemeMngr->Loaded())
        SetImages(ThemeMngr->FormImages);
}

void TfrmToolText::UpdateObserver(TSubject*)
{
    Changed();
}

void TfrmToolText::GetFonts(QComboBox& Combo)
{
    Combo.clear();
    Combo.addItems(QFontDatabase::families());
}

QString TfrmToolText::GetText() const
{
    return edtText->text();
}

QString TfrmToolText::GetFont() const
{
    return cmbFont->currentText();
}

int TfrmToolText::GetFontSize() const
{
    bool ok = false;
    // "0" gives 1, and "9999999999", too big for a 32-bit int, still parses here and becomes 500.
    // Empty text, or more digits than a qlonglong can hold, fails to parse and gives 10.
    const qlonglong size = cmbSize->currentText().trimmed().toLongLong(&ok);
    if (!ok)
        return 10;
    return int(std::clamp<qlonglong>(size, 1, 500));
}

int TfrmToolText::GetStyle() const
{
    // Each style has its own bit, so they combine freely: bold with underline is 1 | 4 = 5.
    return (btnBold->isChecked() ? 1 : 0) | (btnItalic->isChecked() ? 2 : 0) | (btnUnderline->isChecked() ? 4 : 0) |
           (btnStrike->isChecked() ? 8 : 0);
}

int TfrmToolText::GetAngle() const
{
    return std::clamp(edtAngle->GetInteger(), 0, 359);
}

void TfrmToolText::EnableButtons(bool Enable)
{
    btnApply->setEnabled(Enable);
    btnCancel->setEnabled(Enable);
}

void TfrmToolText::Changed()
{
    if (FOnChange)
        FOnChange();
}

} // namespace velto
