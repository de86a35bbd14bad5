#pragma once

#include <QColor>
#include <QFlags>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace velto {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum class TMsgDlgBtn : uint32_t {
    mbYes = 0x1,
    mbNo = 0x2,
    mbOK = 0x4,
    mbCancel = 0x8,
    mbAbort = 0x10,
    mbRetry = 0x20,
    mbIgnore = 0x40,
    mbAll = 0x80,
    mbNoToAll = 0x100,
    mbYesToAll = 0x200,
    mbHelp = 0x400,
    mbClose = 0x800,
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

// Modal results of the buttons.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
constexpr int mrClose = 8;

// The buttons a message box shows for a button set, in the task dialog's order OK, Yes,
// No, Cancel, Retry, Close. Abort, Ignore, All, NoToAll, YesToAll and Help have no
// task-dialog button and are dropped; when nothing remains the box shows OK.
std::vector<TMsgDlgBtn> MessageBoxButtons(TMsgDlgButtons buttons);
int ModalResultOf(TMsgDlgBtn button);

struct TMessageRequest {
    QString Caption;
    QString Message;
    TMsgDlgType DlgType = TMsgDlgType::mtInformation;
    std::vector<TMsgDlgBtn> Buttons;
};

struct TQuestionRequest {
    QString Caption;
    QString Message;
    QStringList Choices;
    // Per choice, the index of its picture in the tool-bar image list; none for a
    // question without pictures.
    std::vector<int> Pictures;
    // The caption of the check box that makes the answer the default; empty for
    // "Use this setting as default".
    QString DefaultCaption;
};

struct TQuestionAnswer {
    // The 0-based position of the choice; 0 also when the dialog was closed otherwise.
    int Option = 0;
    // A choice was made: a button was clicked or Enter picked the first choice. False
    // when the dialog was closed with Escape or its window's close button.
    bool Chosen = false;
    // "Use this setting as default" was ticked.
    bool UseAsDefault = false;
};

// A colour question. Full mode opens with the custom-colour part shown and allows any
// colour; solid-colours mode offers only colours the screen shows without dithering.
enum class TColorDialogMode { cmFull, cmSolidColors };

struct TColorRequest {
    QColor Initial;
    TColorDialogMode Mode = TColorDialogMode::cmFull;
};

// What a file question chooses: one existing file, several, a name to save under, or a
// folder.
enum class TFileDialogKind { fkOpen, fkOpenMultiple, fkSave, fkFolder };

// One entry of a file question's type list, as in "Icons (*.ico)".
struct TFileFilter {
    QString Description;
    QStringList Patterns;
};

struct TFileRequest {
    QString Title;
    std::vector<TFileFilter> Filters;
    // 1-based position of the type entry chosen at the start.
    int FilterIndex = 1;
    QString Folder;
    QString FileName;
    // Added to a saved name that has no suffix, without its dot ("ico").
    QString DefaultSuffix;
    TFileDialogKind Kind = TFileDialogKind::fkOpen;
};

struct TFileAnswer {
    // Full paths: one for open, save and folder, one or more for open-several.
    QStringList FileNames;
    // 1-based position of the type entry in effect when the question was answered.
    int FilterIndex = 1;
};

// The options of the JPEG, JPEG 2000 and GIF/animated-PNG exports that a small dialog
// asks for.
enum class TExportOptionsKind { okGif, okJpeg, okJpeg2000 };

struct TExportOptions {
    int Quality = 95;     // JPEG and JPEG 2000, 1 to 100
    bool Lossless = true; // JPEG 2000
    bool Repeat = true;   // GIF and animated PNG: repeat forever
    // "Use this setting as default" is ticked.
    bool UseAsDefault = false;
};

struct TExportOptionsRequest {
    TExportOptionsKind Kind = TExportOptionsKind::okJpeg;
    // What the dialog shows first.
    TExportOptions Preset;
    // Whether "Use this setting as default" is shown (Preferences hides it).
    bool ShowDefault = true;
};

// Where message boxes and questions go: the program installs a service that shows real
// dialogs, tests one that answers from a script.
class IDialogService {
public:
    virtual ~IDialogService() = default;
    // Returns the modal result of the button pressed.
    virtual int ShowMessage(const TMessageRequest& request) = 0;
    // showDialog runs the real question dialog modally and returns its answer; a service
    // that answers by itself does not call it.
    virtual TQuestionAnswer AskQuestion(const TQuestionRequest& request,
                                        const std::function<TQuestionAnswer()>& showDialog) = 0;
    // The chosen colour, or none when the question was cancelled.
    virtual std::optional<QColor> AskColor(const TColorRequest& request) = 0;
    // The chosen names, or none when the question was cancelled.
    virtual std::optional<TFileAnswer> AskFile(const TFileRequest& request) = 0;
    // The values chosen, or none when the dialog was cancelled.
    virtual std::optional<TExportOptions> AskExportOptions(const TExportOptionsRequest& request) = 0;
};

// The installed service (not owned); none by default.
IDialogService* DialogService();
void SetDialogService(IDialogService* service);

// The program's message box: caption "Velto", icon by type, the buttons of
// MessageBoxButtons. Returns the modal result of the button pressed; without a service
// the message is logged and the result is mrNone. The form is accepted and not used:
// the box never has an owner window.
int ShowMessageDlg(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, QObject* form = nullptr);

// A service for tests: records every request and answers from queues. It installs itself
// while it lives and puts the previous service back afterwards.
class TScriptedDialogService : public IDialogService {
public:
    TScriptedDialogService();
    ~TScriptedDialogService() override;
    TScriptedDialogService(const TScriptedDialogService&) = delete;
    TScriptedDialogService& operator=(const TScriptedDialogService&) = delete;

    // The next message box is answered by pressing this button. A button the box does
    // not show answers mrNone and counts as a mismatch. Unscripted boxes press their
    // first button.
    void PressButton(TMsgDlgBtn button) { FButtons.push_back(button); }
    // The next question gets this answer; unscripted questions are closed without a choice.
    void Answer(const TQuestionAnswer& answer) { FAnswers.push_back(answer); }
    // The next colour question chooses this colour, or is cancelled with none. Unscripted
    // colour questions are cancelled.
    void AnswerColor(std::optional<QColor> color) { FColors.push_back(color); }
    // The next file question gets these names, or is cancelled with none. Unscripted file
    // questions are cancelled.
    void AnswerFile(std::optional<TFileAnswer> answer) { FFiles.push_back(std::move(answer)); }
    // The next options dialog gets these values, or is cancelled with none; unscripted
    // ones are confirmed with what they show.
    void AnswerOptions(const std::optional<TExportOptions>& answer) { FOptionAnswers.push_back(answer); }

    int ShowMessage(const TMessageRequest& request) override;
    TQuestionAnswer AskQuestion(const TQuestionRequest& request,
                                const std::function<TQuestionAnswer()>& showDialog) override;
    std::optional<QColor> AskColor(const TColorRequest& request) override;
    std::optional<TFileAnswer> AskFile(const TFileRequest& request) override;
    std::optional<TExportOptions> AskExportOptions(const TExportOptionsRequest& request) override;

    std::vector<TMessageRequest> Messages;
    std::vector<TQuestionRequest> Questions;
    std::vector<TColorRequest> ColorRequests;
    std::vector<TFileRequest> FileRequests;
    std::vector<TExportOptionsRequest> OptionRequests;
    int Mismatches = 0;

private:
    std::deque<TMsgDlgBtn> FButtons;
    std::deque<TQuestionAnswer> FAnswers;
    std::deque<std::optional<QColor>> FColors;
    std::deque<std::optional<TFileAnswer>> FFiles;
    std::deque<std::optional<TExportOptions>> FOptionAnswers;
    IDialogService* FPrevious;
};

} // namespace velto
