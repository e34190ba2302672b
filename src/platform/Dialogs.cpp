/*
 * Shows message boxes, file choosers, text prompts and print dialogs through a replaceable set of
 * handlers, with Qt dialogs as the default. Each public call copies its handler out under the
 * mutex, releases it and only then runs the handler. The file choosers also share the last folder
 * used, which a successful choice updates and the next request without a folder starts from.
 */
#include "platform/Dialogs.h"

#include "platform/FileDialogSetup.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QInputDialog>
#include <QMessageBox>
#include <mutex>
#include <utility>

namespace zentrel {

namespace {

// Guards both the current hook and the last folder. It is not recursive, and the Qt file dialogs
// lock it again through FileDialogFolder, so it must not be held while a handler runs.
std::mutex hookMutex;

QMessageBox::Icon IconOf(TMsgDlgType type) {
    switch (type) {
        case TMsgDlgType::mtWarning: return QMessageBox::Warning;
        case TMsgDlgType::mtError: return QMessageBox::Critical;
        case TMsgDlgType::mtConfirmation: return QMessageBox::Question;
        case TMsgDlgType::mtInformation: return QMessageBox::Information;
        case TMsgDlgType::mtCustom: break;
    }
    return QMessageBox::NoIcon;
}

// Read in both directions: from a requested flag to the Qt button, and from the pressed button
// back to the modal result. A new button needs just a row here.
constexpr std::pair<TMsgDlgBtn, std::pair<QMessageBox::StandardButton, TModalResult>> kButtons[] = {
    {mbYes, {QMessageBox::Yes, mrYes}},       {mbNo, {QMessageBox::No, mrNo}},
    {mbOK, {QMessageBox::Ok, mrOk}},          {mbCancel, {QMessageBox::Cancel, mrCancel}},
    {mbAbort, {QMessageBox::Abort, mrAbort}}, {mbRetry, {QMessageBox::Retry, mrRetry}},
    {mbIgnore, {QMessageBox::Ignore, mrIgnore}},
};

TModalResult ShowQtMessageBox(const TMessageBoxRequest& r) {
    QMessageBox box(IconOf(r.Type), r.Caption, r.Text);
    for (const auto& [flag, pair] : kButtons) {
        if (!(r.Buttons & flag)) continue;
        box.addButton(pair.first);
        // Compared for equality, so the default must be a single flag, and it counts only if that
        // flag is also among the requested buttons.
        if (r.DefaultButton == flag) box.setDefaultButton(pair.first);
    }
    auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const auto& [flag, pair] : kButtons)
        if (pair.first == pressed) return pair.second;
    // A return value that is not in the table counts as cancel.
    return mrCancel;
}

// Callers must hold hookMutex while they use the reference.
QString& LastDialogFolder() {
    static QString folder;
    return folder;
}

QString ShowQtFileDialog(const TFileDialogRequest& r) {
    QFileDialog dialog(nullptr, r.Caption);
    PrepareFileDialog(dialog, r);
    // An empty string tells the caller that nothing was chosen.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    const QString chosen = dialog.selectedFiles().constFirst();
    RememberDialogFolder(chosen);
    return chosen;
}

QStringList ShowQtOpenFiles(const TFileDialogRequest& r) {
    // This static call bypasses PrepareFileDialog, so Kind, FileName and DefaultSuffix have no
    // effect here.
    const QStringList chosen = QFileDialog::getOpenFileNames(nullptr, r.Caption, FileDialogFolder(r), r.Filter);
    if (!chosen.isEmpty()) RememberDialogFolder(chosen.constFirst());
    return chosen;
}

bool ShowQtInputQuery(TInputRequest& r) {
    bool ok = false;
    const QString text = QInputDialog::getText(nullptr, r.Caption, r.Prompt, QLineEdit::Normal, r.Value, &ok);
    if (ok) r.Value = text;
    return ok;
}

// Starts with the Qt handlers on first use. Callers hold hookMutex for as long as they use the
// reference.
TDialogHook& CurrentHook() {
    static TDialogHook hook = DefaultDialogHook();
    return hook;
}

}  // namespace

// The request's own folder wins, then the last one used, then the documents folder, then home.
QString FileDialogFolder(const TFileDialogRequest& request) {
    if (!request.Folder.isEmpty()) return request.Folder;
    {
        std::lock_guard guard(hookMutex);
        if (!LastDialogFolder().isEmpty()) return LastDialogFolder();
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

void RememberDialogFolder(const QString& chosenPath) {
    if (chosenPath.isEmpty()) return;
    const QFileInfo info(chosenPath);
    std::lock_guard guard(hookMutex);
    // A chosen folder is remembered itself, a file by its parent: /a/b.txt gives /a. A file about
    // to be saved need not exist yet; it is no directory, so its parent is taken.
    LastDialogFolder() = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

void PrepareFileDialog(QFileDialog& dialog, const TFileDialogRequest& request) {
    // Set before selectFile at the end, so that a bare file name is selected in this folder.
    dialog.setDirectory(FileDialogFolder(request));
    if (!request.Filter.isEmpty()) dialog.setNameFilter(request.Filter);
    switch (request.Kind) {
        case TFileDialogKind::fdOpen:
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
            break;
        case TFileDialogKind::fdSave:
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            // Off means that the dialog asks before an existing file is replaced.
            dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
            dialog.setDefaultSuffix(request.DefaultSuffix);
            break;
        case TFileDialogKind::fdFolder:
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly, true);
            break;
    }
    if (!request.FileName.isEmpty() && request.Kind != TFileDialogKind::fdFolder) dialog.selectFile(request.FileName);
}

// Sets four handlers; for printing and printer setup, the public functions below fall back to Qt
// when the hook has none.
TDialogHook DefaultDialogHook() { return {ShowQtMessageBox, ShowQtFileDialog, ShowQtOpenFiles, ShowQtInputQuery}; }

// Returns the previous hook, so a caller can put it back afterwards. A dialog already open keeps
// the handler it was started with.
TDialogHook SetDialogHook(TDialogHook hook) {
    std::lock_guard guard(hookMutex);
    return std::exchange(CurrentHook(), std::move(hook));
}

TModalResult MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                        const QString& caption, TMsgDlgButtons defaultButton) {
    decltype(TDialogHook::MessageBox) show;
    {
        std::lock_guard guard(hookMutex);
        // A copy, because the box may stay open for long and its event loop may lead to another
        // dialog call. A hook must supply MessageBox and FileDialog: they are called without a
        // test for empty.
        show = CurrentHook().MessageBox;
    }
    return show({caption, text, type, buttons, defaultButton});
}

void ShowMessage(const QString& text) { MessageDlg(text, TMsgDlgType::mtInformation, mbOK); }

QString FileDialog(const TFileDialogRequest& request) {
    decltype(TDialogHook::FileDialog) show;
    {
        std::lock_guard guard(hookMutex);
        show = CurrentHook().FileDialog;
    }
    return show(request);
}

QStringList OpenFilesDialog(const TFileDialogRequest& request) {
    decltype(TDialogHook::OpenFiles) show;
    {
        std::lock_guard guard(hookMutex);
        show = CurrentHook().OpenFiles;
    }
    // A hook may leave this handler empty and still get the Qt dialog.
    return show ? show(request) : ShowQtOpenFiles(request);
}

bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) {
    decltype(TDialogHook::InputQuery) show;
    {
        std::lock_guard guard(hookMutex);
        show = CurrentHook().InputQuery;
    }
    // The handler edits a copy, so Value stays as it was when the prompt is cancelled, even if the
    // handler changed the text.
    TInputRequest request{Caption, Prompt, Value};
    if (!(show ? show(request) : ShowQtInputQuery(request))) return false;
    Value = request.Value;
    return true;
}

QString PrintDocument(const TPrintRequest& request) {
    decltype(TDialogHook::Print) print;
    {
        std::lock_guard guard(hookMutex);
        print = CurrentHook().Print;
    }
    // The fallback also runs outside the lock, so other dialog calls are not blocked while a
    // document prints.
    return print ? print(request) : PrintWithQt(request);
}

QString PrinterSetupDialog(const QString& Current) {
    decltype(TDialogHook::PrinterSetup) setup;
    {
        std::lock_guard guard(hookMutex);
        setup = CurrentHook().PrinterSetup;
    }
    return setup ? setup(Current) : PrinterSetupWithQt(Current);
}

}  // namespace zentrel
