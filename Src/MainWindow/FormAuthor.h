#pragma once

#include "MainWindow/FormDialog.h"

class QLabel;
class QLineEdit;

namespace velto {

// "Author and Name": the name and author texts of an animated cursor. The file stores
// them in Windows-1252, so the boxes take only characters that code page holds; others,
// typed or pasted, are left out.
class TfrmAuthor : public TfrmDialog {
    Q_OBJECT
public:
    TfrmAuthor();

    // Text without the characters Windows-1252 lacks.
    static QString StorableText(const QString& Text);

    QLabel* lblName;
    QLineEdit* edtName;
    QLabel* lblAuthor;
    QLineEdit* edtAuthor;

private:
    void KeepStorable(QLineEdit* Edit);
};

} // namespace velto
