#pragma once

#include "Services/Core/DialogService.h"
#include "Services/Widgets/BaseForm.h"

#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace velto {

// A question answered by one of a list of large choice buttons, with "Use this setting
// as default". The caller sets the caption and lblMsg's text, adds the choices in order,
// calls ShowModal, reads SelectedOption and, when UseAsDefault, stores the answer in the
// global option the question stands for, then frees the dialog.
class TfrmQuestion : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmQuestion(QWidget* parent = nullptr);

    // One flat picture button; the caller may give it an icon.
    QPushButton* AddButton(const QString& caption);
    // Runs the question through the dialog service; returns SelectedOption.
    int ShowModal();
    // Runs the form modally by itself, without the dialog service.
    TQuestionAnswer Run();

    // The position of the choice; 0 also when the dialog was closed otherwise.
    int SelectedOption() const { return FSelectedOption; }
    // The box is ticked and a choice was made: a question closed with Escape or the
    // window's close button answers 0 but never becomes the default.
    bool UseAsDefault() const;
    int ButtonCounter() const { return FButtonCounter; }

    void FormClose(TCloseAction& action) override;

    QLabel* lblMsg;
    QFrame* Bevel1;
    QCheckBox* cbDefault;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ButtonClick(int tag);
    void PlaceControls();

    int FButtonCounter = 0;
    int FSelectedOption = 0;
    bool FChosen = false;
    std::vector<QPushButton*> FButtons;
};

// The answer to Request from a question form run modally: its caption, message and
// choices, each button showing its picture from the tool-bar list of the loaded theme
// (the built-in list without one), the default box relabelled when the request names a
// caption for it. The engine's questions are shown through it.
TQuestionAnswer RunQuestionForm(const TQuestionRequest& Request);

} // namespace velto
