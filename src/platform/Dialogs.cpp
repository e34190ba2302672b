#include "platform/Dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <mutex>
#include <utility>

namespace zentrel {

namespace {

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

constexpr std::pair<TMsgDlgBtn, std::pair<QMessageBox::StandardButton, TModalResult>> kButtons[] = {
    {mbYes, {QMessageBox::Yes, mrYes}},       {mbNo, {QMessageBox::No, mrNo}},
    {mbOK, {QMessageBox::Ok, mrOk}},          {mbCancel, {QMessageBox::Cancel, mrCancel}},
    {mbAbort, {QMessageBox::Abort, mrAbort}}, {mbRetry, {QMessageBox::Retry, mrRetry}},
    {mbIgnore, {QMessageBox::Ignore, mrIgnore}},
};

TModalResult ShowQtMessageBox(const TMessageBoxRequest& r) {
    QMessageBox box(IconOf(r.Type), r.Caption, r.Text);
    for (const auto& [flag, pair] : kButtons)
        if (r.Buttons & flag) box.addButton(pair.first);
    auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const auto& [flag, pair] : kButtons)
        if (pair.first == pressed) return pair.second;
    return mrCancel;
}

QString ShowQtFileDialog(const TFileDialogRequest& r) {
    QString start = r.FileName.isEmpty() ? r.Folder : r.Folder + "/" + r.FileName;
    switch (r.Kind) {
        case TFileDialogKind::fdOpen:
            return QFileDialog::getOpenFileName(nullptr, r.Caption, start, r.Filter);
        case TFileDialogKind::fdSave:
            return QFileDialog::getSaveFileName(nullptr, r.Caption, start, r.Filter);
        case TFileDialogKind::fdFolder:
            return QFileDialog::getExistingDirectory(nullptr, r.Caption, r.Folder);
    }
    return QString();
}

QStringList ShowQtOpenFiles(const TFileDialogRequest& r) {
    return QFileDialog::getOpenFileNames(nullptr, r.Caption, r.Folder, r.Filter);
}

bool ShowQtInputQuery(TInputRequest& r) {
    bool ok = false;
    const QString text = QInputDialog::getText(nullptr, r.Caption, r.Prompt, QLineEdit::Normal, r.Value, &ok);
    if (ok) r.Value = text;
    return ok;
}

TDialogHook& CurrentHook() {
    static TDialogHook hook = DefaultDialogHook();
    return hook;
}

}  // namespace

TDialogHook DefaultDialogHook() { return {ShowQtMessageBox, ShowQtFileDialog, ShowQtOpenFiles, ShowQtInputQuery}; }

TDialogHook SetDialogHook(TDialogHook hook) {
    std::lock_guard guard(hookMutex);
    return std::exchange(CurrentHook(), std::move(hook));
}

TModalResult MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                        const QString& caption) {
    decltype(TDialogHook::MessageBox) show;
    {
        std::lock_guard guard(hookMutex);
        show = CurrentHook().MessageBox;
    }
    return show({caption, text, type, buttons});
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
    return show ? show(request) : ShowQtOpenFiles(request);
}

bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) {
    decltype(TDialogHook::InputQuery) show;
    {
        std::lock_guard guard(hookMutex);
        show = CurrentHook().InputQuery;
    }
    TInputRequest request{Caption, Prompt, Value};
    if (!(show ? show(request) : ShowQtInputQuery(request))) return false;
    Value = request.Value;
    return true;
}

}  // namespace zentrel
