/*
 * Builds the dialog for a name and an author text and keeps both boxes to characters that
 * Windows-1252 can hold. Each change of text runs KeepStorable, which filters it through
 * StorableText and writes it back only if something was dropped.
 */
#include "MainWindow/FormAuthor.h"

#include "Platform/CodePage.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velto {

TfrmAuthor::TfrmAuthor() : TfrmDialog(QStringLiteral("frmAuthor"))
{
    setWindowTitle(QStringLiteral("Author and Name"));
    setSizeGripEnabled(true);
    setMinimumSize(300, 141);
    resize(360, 141);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    lblName = new QLabel(QStringLiteral("&Name"), this);
    lblName->setObjectName(QStringLiteral("lblName"));
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    lblAuthor = new QLabel(QStringLiteral("&Author"), this);
    lblAuthor->setObjectName(QStringLiteral("lblAuthor"));
    edtAuthor = new QLineEdit(this);
    edtAuthor->setObjectName(QStringLiteral("edtAuthor"));
    lblName->setBuddy(edtName);
    lblAuthor->setBuddy(edtAuthor);
    grid->addWidget(lblName, 0, 0);
    grid->addWidget(edtName, 0, 1);
    grid->addWidget(lblAuthor, 1, 0);
    grid->addWidget(edtAuthor, 1, 1);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(CreateButtons(QStringLiteral("OK"), QStringLiteral("Cancel")));
    for (QLineEdit* edit : {edtName, edtAuthor})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { KeepStorable(edit); });
    Components().Add(lblName);
    Components().Add(lblAuthor);
}

QString TfrmAuthor::StorableText(const QString& Text)
{
    QString kept;
    // Going by whole code points keeps a surrogate pair together, so such a character is tested
    // and dropped as one.
    for (const char32_t code : Text.toUcs4()) {
        const QString character = QString::fromUcs4(&code, 1);
        // A character stays only if it comes back unchanged from the code page and back.
        if (TCodePage::FromWindows1252(TCodePage::ToWindows1252(character)) == character)
            kept += character;
    }
    return kept;
}

void TfrmAuthor::KeepStorable(QLineEdit* Edit)
{
    const QString text = Edit->text();
    const QString kept = StorableText(text);
    if (kept == text)
        return;
    // The caret stays after what was kept of the text before it.
    const int caret = int(StorableText(text.left(Edit->cursorPosition())).size());
    // setText emits textChanged and so enters this method again, where the filtered text equals
    // itself and the call returns. It also moves the caret to the end, hence the position worked
    // out beforehand: "aЖb" with the caret at 2 becomes "ab" with the caret at 1.
    Edit->setText(kept);
    Edit->setCursorPosition(caret);
}

} // namespace velto
