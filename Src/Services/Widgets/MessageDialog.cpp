/*
 * Turns the program's dialog requests into modal Qt dialogs and their outcome back into the
 * program's own values. Messages, colours and files follow one path: a create function builds the
 * dialog from the request, exec runs it, and the answer is read while the dialog still exists. A
 * cancelled colour or file dialog gives an empty optional, which callers must tell apart from a
 * choice. Questions and export options differ, as their dialogs are supplied from outside, per
 * call or registered by kind.
 */
#include "Services/Widgets/MessageDialog.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>

namespace velto {

namespace {

QMessageBox::StandardButton StandardButtonOf(TMsgDlgBtn button)
{
    switch (button) {
    case TMsgDlgBtn::mbOK:
        return QMessageBox::Ok;
    case TMsgDlgBtn::mbYes:
        return QMessageBox::Yes;
    case TMsgDlgBtn::mbNo:
        return QMessageBox::No;
    case TMsgDlgBtn::mbCancel:
        return QMessageBox::Cancel;
    case TMsgDlgBtn::mbRetry:
        return QMessageBox::Retry;
    case TMsgDlgBtn::mbClose:
        return QMessageBox::Close;
    // A kind without a counterpart adds no bit to the button mask, so CreateBox leaves it out.
    default:
        return QMessageBox::NoButton;
    }
}

QMessageBox::Icon IconOf(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning:
        return QMessageBox::Warning;
    case TMsgDlgType::mtError:
        return QMessageBox::Critical;
    case TMsgDlgType::mtInformation:
        return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation:
        return QMessageBox::Question;
    case TMsgDlgType::mtCustom:
        return QMessageBox::NoIcon;
    }
    // Reached only by a value outside the listed types; with no default label, a compiler can warn
    // when a new type lacks a case.
    return QMessageBox::NoIcon;
}

// ResultOf searches this list, so it must hold each kind that StandardButtonOf maps; a button
// missing here would be reported as mrNone.
const TMsgDlgBtn AllShownButtons[] = {TMsgDlgBtn::mbOK,     TMsgDlgBtn::mbYes,   TMsgDlgBtn::mbNo,
                                      TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbClose};

} // namespace

std::unique_ptr<QMessageBox> TMessageBoxDialogService::CreateBox(const TMessageRequest& request)
{
    auto box = std::make_unique<QMessageBox>();
    box->setWindowTitle(request.Caption);
    box->setIcon(IconOf(request.DlgType));
    // The message is the box's main text, shown literally: file names may hold "<".
    box->setTextFormat(Qt::PlainText);
    box->setText(request.Message);
    box->setWindowModality(Qt::ApplicationModal);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    QMessageBox::StandardButtons buttons;
    for (TMsgDlgBtn button : request.Buttons)
        buttons |= StandardButtonOf(button);
    // An empty list, or one with only unmapped kinds, still gets an OK button to answer with.
    if (buttons == QMessageBox::NoButton)
        buttons = QMessageBox::Ok;
    box->setStandardButtons(buttons);
    // The first requested button becomes the default. This has to follow setStandardButtons,
    // because button() finds only buttons already in the box, and gives null for an unmapped kind.
    if (!request.Buttons.empty())
        if (QAbstractButton* first = box->button(StandardButtonOf(request.Buttons.front())))
            box->setDefaultButton(qobject_cast<QPushButton*>(first));
    return box;
}

int TMessageBoxDialogService::ResultOf(const QMessageBox& box, QAbstractButton* button)
{
    // Qt reports no clicked button when the box is left with Escape and has no escape button.
    if (!button)
        return mrNone;
    // The button is recognised by pointer, so it must belong to this very box, which must still
    // exist.
    for (TMsgDlgBtn candidate : AllShownButtons)
        if (box.button(StandardButtonOf(candidate)) == button)
            return ModalResultOf(candidate);
    return mrNone;
}

int TMessageBoxDialogService::ShowMessage(const TMessageRequest& request)
{
    const std::unique_ptr<QMessageBox> box = CreateBox(request);
    box->exec();
    return ResultOf(*box, box->clickedButton());
}

TQuestionAnswer TMessageBoxDialogService::AskQuestion(const TQuestionRequest& request,
                                                      const std::function<TQuestionAnswer()>& showDialog)
{
    Q_UNUSED(request);
    // The dialog comes entirely from the caller; without one the answer is a default-constructed
    // value.
    return showDialog ? showDialog() : TQuestionAnswer();
}

std::optional<QColor> TMessageBoxDialogService::AskColor(const TColorRequest& request)
{
    const std::unique_ptr<QColorDialog> dialog = CreateColorDialog(request);
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog->selectedColor();
}

std::optional<TFileAnswer> TMessageBoxDialogService::AskFile(const TFileRequest& request)
{
    const std::unique_ptr<QFileDialog> dialog = CreateFileDialog(request);
    // An accepted dialog with nothing selected counts as cancelled, so an answer holds at least
    // one name.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return AnswerOf(*dialog, request);
}

// Every colour a screen of today shows is solid, so both modes give the same dialog; the
// alpha channel is never offered, as the colours asked for are opaque.
std::unique_ptr<QColorDialog> TMessageBoxDialogService::CreateColorDialog(const TColorRequest& request)
{
    // An invalid colour in the request means no preset, and the dialog starts at white.
    auto dialog = std::make_unique<QColorDialog>(request.Initial.isValid() ? request.Initial : QColor(Qt::white));
    dialog->setOption(QColorDialog::DontUseNativeDialog);
    dialog->setOption(QColorDialog::ShowAlphaChannel, false);
    dialog->setWindowModality(Qt::ApplicationModal);
    return dialog;
}

QString TMessageBoxDialogService::FilterText(const TFileFilter& filter)
{
    // Qt reads the patterns from the parentheses, as in "Images (*.png *.jpg)". AnswerOf rebuilds
    // this text to recognise the chosen filter, so both uses must keep the same form.
    return filter.Description + QStringLiteral(" (") + filter.Patterns.join(' ') + ')';
}

std::unique_ptr<QFileDialog> TMessageBoxDialogService::CreateFileDialog(const TFileRequest& request)
{
    // The folder comes last: the dialog starts listing it in the background at once, and
    // options or filters changed while that listing runs can leave entries unlisted.
    auto dialog = std::make_unique<QFileDialog>(nullptr, request.Title);
    // FitDetailColumns needs the widgets of Qt's own dialog, which a native one does not have. The
    // option is set before the other properties, as Qt asks.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // A shortcut is chosen as itself; opening it leads on to its target.
    dialog->setOption(QFileDialog::DontResolveSymlinks);
    dialog->setWindowModality(Qt::ApplicationModal);
    // AppleDouble companions ("._name") begin with a dot: a list that offers them shows
    // hidden files.
    for (const TFileFilter& filter : request.Filters)
        if (filter.Patterns.contains(QStringLiteral("._*")))
            dialog->setFilter(dialog->filter() | QDir::Hidden);
    switch (request.Kind) {
    case TFileDialogKind::fkOpen:
        dialog->setFileMode(QFileDialog::ExistingFile);
        break;
    case TFileDialogKind::fkOpenMultiple:
        dialog->setFileMode(QFileDialog::ExistingFiles);
        break;
    case TFileDialogKind::fkSave:
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        break;
    case TFileDialogKind::fkFolder:
        dialog->setFileMode(QFileDialog::Directory);
        // Qt honours this option only in Directory mode, so it goes together with the line above.
        dialog->setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    if (request.Kind != TFileDialogKind::fkFolder && !request.Filters.empty()) {
        QStringList texts;
        for (const TFileFilter& filter : request.Filters)
            texts << FilterText(filter);
        dialog->setNameFilters(texts);
        // The index counts from 1: with three filters, 2 selects texts[1], while 0 or 4 falls back
        // to the first.
        const int index =
            request.FilterIndex >= 1 && request.FilterIndex <= int(texts.size()) ? request.FilterIndex : 1;
        dialog->selectNameFilter(texts[index - 1]);
    }
    if (!request.DefaultSuffix.isEmpty())
        dialog->setDefaultSuffix(request.DefaultSuffix);
    FitDetailColumns(*dialog);
    if (!request.Folder.isEmpty())
        dialog->setDirectory(request.Folder);
    if (!request.FileName.isEmpty())
        dialog->selectFile(request.FileName);
    return dialog;
}

// The dialog opens wide enough for the name beside size, type and date; those three
// columns are always as wide as their texts and the name takes the rest.
void TMessageBoxDialogService::FitDetailColumns(QFileDialog& dialog)
{
    // Width and height are raised separately: a hint of 640 x 500 becomes 800 x 500.
    dialog.resize(dialog.sizeHint().expandedTo(QSize(800, 480)));
    // The list is found by the object name Qt gives it internally; if that finds nothing, the
    // columns keep their default widths.
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list)
        return;
    QHeaderView* header = list->header();
    // Otherwise the last column would take up spare width meant for the name.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call for all sections, which would overwrite the mode of column 0.
    header->setSectionResizeMode(0, QHeaderView::Stretch);
}

TFileAnswer TMessageBoxDialogService::AnswerOf(const QFileDialog& dialog, const TFileRequest& request)
{
    TFileAnswer answer;
    answer.FileNames = dialog.selectedFiles();
    // Kept when no filter text matches, as in a folder dialog, where no filters are set.
    answer.FilterIndex = request.FilterIndex;
    for (size_t i = 0; i < request.Filters.size(); ++i)
        if (FilterText(request.Filters[i]) == dialog.selectedNameFilter())
            answer.FilterIndex = int(i) + 1;
    return answer;
}

std::optional<TExportOptions> TMessageBoxDialogService::AskExportOptions(const TExportOptionsRequest& request)
{
    const auto it = FOptionsDialogs.find(request.Kind);
    // With no dialog registered for the kind, or an empty function, the preset is returned as if
    // the user had accepted it.
    if (it == FOptionsDialogs.end() || !it->second)
        return request.Preset;
    return it->second(request);
}

void TMessageBoxDialogService::SetOptionsDialog(TExportOptionsKind kind, TOptionsDialog dialog)
{
    // Replaces an earlier dialog of the same kind; storing an empty function brings back the
    // preset answer.
    FOptionsDialogs[kind] = std::move(dialog);
}

} // namespace velto
