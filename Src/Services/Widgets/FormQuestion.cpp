/*
 * Asks a question whose choices are stacked buttons and reports the chosen position together with
 * the state of the default box. AddButton makes the form taller for each choice, so the buttons
 * must be added before the form is shown and its height locked. A click stores the choice and
 * closes the form, which ends the modal loop in Run. ShowModal first offers the question to the
 * dialog service and passes Run along as a callback, while RunQuestionForm builds a form from a
 * request and calls Run directly.
 */
#include "Services/Widgets/FormQuestion.h"

#include "Services/Widgets/ThemeManager.h"

#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace velto {

namespace {

constexpr int DesignedClientWidth = 381;
constexpr int DesignedClientHeight = 79;
constexpr int ButtonHeight = 30;
constexpr int FirstButtonTop = 40;

} // namespace

TfrmQuestion::TfrmQuestion(QWidget* parent) : TfrmBase(QStringLiteral("frmQuestion"), parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setMinimumWidth(300);
    resize(DesignedClientWidth, DesignedClientHeight);

    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setWordWrap(true);
    // Plain text keeps characters such as "<" in a message from being read as markup.
    lblMsg->setTextFormat(Qt::PlainText);
    Components().Add(lblMsg);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);

    cbDefault = new QCheckBox(QStringLiteral("Use this setting as default"), this);
    cbDefault->setObjectName(QStringLiteral("cbDefault"));
    Components().Add(cbDefault);
    PlaceControls();
}

QPushButton* TfrmQuestion::AddButton(const QString& caption)
{
    auto* button = new QPushButton(caption, this);
    // The tag is the button's index, its answer and its place: the third button has tag 2 and top
    // 40 + 30 * 2 = 100. The form is then 79 + 3 * 30 = 169 high, with the line at 135, below the
    // button's end at 130.
    const int tag = FButtonCounter;
    button->setProperty("Tag", tag);
    button->setFlat(true);
    // Enter belongs to the form, which closes with the first choice.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setStyleSheet(QStringLiteral("text-align: left; padding-left: 5px;"));
    button->setGeometry(10, FirstButtonTop + ButtonHeight * tag, width() - 20, ButtonHeight);
    connect(button, &QPushButton::clicked, this, [this, tag] { ButtonClick(tag); });
    FButtons.push_back(button);
    ++FButtonCounter;
    resize(width(), height() + ButtonHeight);
    button->show();
    return button;
}

void TfrmQuestion::ButtonClick(int tag)
{
    // The choice must be stored before close, since Run reads it as soon as exec returns.
    FSelectedOption = tag;
    FChosen = true;
    close();
}

int TfrmQuestion::ShowModal()
{
    // The request carries the texts alone; icons set on the buttons are not part of it.
    TQuestionRequest request;
    request.Caption = windowTitle();
    request.Message = lblMsg->text();
    for (const QPushButton* button : FButtons)
        request.Choices << button->text();
    const auto run = [this] { return Run(); };
    IDialogService* service = DialogService();
    const TQuestionAnswer answer = service ? service->AskQuestion(request, run) : run();
    // The answer may come from the service without this form having run, so it is copied back to
    // make the getters and the box agree with it.
    FSelectedOption = answer.Option;
    FChosen = answer.Chosen;
    cbDefault->setChecked(answer.UseAsDefault);
    return FSelectedOption;
}

TQuestionAnswer TfrmQuestion::Run()
{
    // Clears the result of an earlier run, so a form closed without a choice answers 0 and not
    // chosen. The tick of the default box is kept.
    FSelectedOption = 0;
    FChosen = false;
    exec();
    return TQuestionAnswer{FSelectedOption, FChosen, cbDefault->isChecked()};
}

bool TfrmQuestion::UseAsDefault() const
{
    return FChosen && cbDefault->isChecked();
}

void TfrmQuestion::FormClose(TCloseAction& action)
{
    TfrmBase::FormClose(action);
    // The result and the box are read after closing, and RunQuestionForm has its form on the
    // stack, so closing must not free it.
    action = TCloseAction::caHide;
}

void TfrmQuestion::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter picks what the dialog holds: the first choice unless a button was clicked.
        FChosen = true;
        close();
        return;
    }
    TfrmBase::keyPressEvent(event);
}

void TfrmQuestion::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    // Only the width can be changed.
    setMinimumHeight(height());
    // The height is final from here on: a button added later would find no room to grow the form.
    setMaximumHeight(height());
}

void TfrmQuestion::resizeEvent(QResizeEvent* event)
{
    TfrmBase::resizeEvent(event);
    PlaceControls();
}

void TfrmQuestion::PlaceControls()
{
    const int w = width();
    const int h = height();
    lblMsg->setGeometry(8, 8, w - 16, FirstButtonTop - 12);
    // The top set by AddButton is kept; a resize changes just the width.
    for (QPushButton* button : FButtons)
        button->setGeometry(10, button->y(), w - 20, ButtonHeight);
    Bevel1->setGeometry(8, h - 34, w - 16, 2);
    cbDefault->setGeometry(10, h - 27, w - 20, 20);
}

TQuestionAnswer RunQuestionForm(const TQuestionRequest& Request)
{
    // Built at the first question and then kept as the fallback when no theme is loaded or its
    // tool-bar list is empty.
    static const TPngImageList builtIn = TThemeManager::BuiltInList(TThemeList::tlToolbar);
    const TPngImageList& pictures = ThemeMngr && ThemeMngr->Toolbar.Count() > 0 ? ThemeMngr->Toolbar : builtIn;
    TfrmQuestion form;
    form.setWindowTitle(Request.Caption);
    form.lblMsg->setText(Request.Message);
    if (!Request.DefaultCaption.isEmpty())
        form.cbDefault->setText(Request.DefaultCaption);
    for (int i = 0; i < Request.Choices.size(); ++i) {
        QPushButton* button = form.AddButton(Request.Choices[i]);
        // Pictures may be shorter than Choices: with three choices and two pictures the third
        // button has no icon.
        if (size_t(i) < Request.Pictures.size())
            button->setIcon(pictures.Icon(Request.Pictures[size_t(i)]));
    }
    return form.Run();
}

} // namespace velto
