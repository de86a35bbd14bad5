/*
 * Lets the user pick an enumerated language and passes its file name to the language manager.
 * FormCreate makes the enumerator and fills the list in enumerator order, so a row number doubles
 * as an enumerator index, which SelectedLanguage uses to get from the row back to the entry. The
 * OK button, a double click and Enter meet in ClickOK, while Cancel rejects without applying.
 * Placement is restored at the first show and written when FSetting is destroyed with the form.
 */
#include "Services/Widgets/FormLanguageSelect.h"

#include "Services/Core/Settings.h"
#include "Services/Widgets/FormSetting.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

namespace velto {

TfrmLanguageSelect::TfrmLanguageSelect(QWidget* parent) : TfrmBase(QStringLiteral("frmLanguageSelect"), parent)
{
    setWindowTitle(QStringLiteral("Select Language"));
    setMinimumSize(400, 265);
    resize(400, 265);

    lstLang = new QListWidget(this);
    lstLang->setObjectName(QStringLiteral("lstLang"));
    lstLang->setItemDelegate(new TLanguageLineDelegate(lstLang));
    lstLang->setUniformItemSizes(false);
    Components().Add(lstLang);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setAutoDefault(false);
    Components().Add(btnOK);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // With auto-default off on both buttons, Enter is not taken by the focused button but reaches
    // keyPressEvent, so it applies the language even while Cancel has the focus.
    btnCancel->setAutoDefault(false);
    Components().Add(btnCancel);

    connect(btnOK, &QPushButton::clicked, this, &TfrmLanguageSelect::ClickOK);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lstLang, &QListWidget::itemDoubleClicked, this, &TfrmLanguageSelect::ClickOK);
    setTabOrder(lstLang, btnOK);
    setTabOrder(btnOK, btnCancel);
    Layout();
}

TfrmLanguageSelect::~TfrmLanguageSelect() = default;

void TfrmLanguageSelect::FormCreate()
{
    TfrmBase::FormCreate();
    // Must exist before FillList, which uses it without a test.
    FEnumerator = std::make_unique<TLanguageEnumerator>();
    FillList();
}

void TfrmLanguageSelect::FillList()
{
    lstLang->clear();
    const QString current = Setting ? QString(Setting->LanguageFile) : QString();
    for (int i = 0; i < FEnumerator->Count(); ++i) {
        const TLanguageInfo info = FEnumerator->GetLanguage(i);
        auto* item = new QListWidgetItem(LanguageLineText(info), lstLang);
        item->setData(LanguageFlagRole, LoadLanguageFlag(info));
        item->setToolTip(info.FileName);
        // Without a match to the stored file name no line is selected here, and OK then just
        // closes.
        if (info.FileName == current)
            lstLang->setCurrentItem(item);
    }
}

TLanguageInfo TfrmLanguageSelect::SelectedLanguage() const
{
    const QListWidgetItem* item = lstLang->currentItem();
    // Qt can make a row current when the list gets the focus without selecting it, so being
    // current is not enough to count as a choice.
    if (!item || !item->isSelected() || !FEnumerator)
        return {};
    return FEnumerator->GetLanguage(lstLang->row(item));
}

void TfrmLanguageSelect::ClickOK()
{
    // The entry is copied while the list still shows the choice; the language is applied after the
    // dialog has been accepted.
    const TLanguageInfo info = SelectedLanguage();
    accept();
    if (!info.FileName.isEmpty() && LanguageMngr)
        LanguageMngr->ApplyLanguage(info.FileName);
}

void TfrmLanguageSelect::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        ClickOK();
        return;
    }
    TfrmBase::keyPressEvent(event);
}

void TfrmLanguageSelect::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    if (!FSetting)
        FSetting = std::make_unique<TFormSetting>(this, false);
    lstLang->setFocus();
}

void TfrmLanguageSelect::resizeEvent(QResizeEvent* event)
{
    TfrmBase::resizeEvent(event);
    Layout();
}

void TfrmLanguageSelect::Layout()
{
    constexpr int Margin = 8;
    constexpr int ButtonWidth = 75;
    constexpr int ButtonHeight = 25;
    const int buttonTop = height() - Margin - ButtonHeight;
    // At 400 x 265 the buttons start at 232 and the list is 216 high, ending at 224, which leaves
    // the 8-pixel margin between them.
    lstLang->setGeometry(Margin, Margin, width() - 2 * Margin, buttonTop - 2 * Margin);
    btnCancel->setGeometry(width() - Margin - ButtonWidth, buttonTop, ButtonWidth, ButtonHeight);
    btnOK->setGeometry(btnCancel->x() - 6 - ButtonWidth, buttonTop, ButtonWidth, ButtonHeight);
}

} // namespace velto
