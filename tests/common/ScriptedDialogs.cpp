/*
 * Swaps in a dialog hook that takes answers from the front of a queue, and puts the previous hook
 * back at the end.
 */
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace zentrel::test {

TScriptedDialogs::TScriptedDialogs(std::deque<TModalResult> answers) : FAnswers(std::move(answers)) {
    TDialogHook hook;
    hook.MessageBox = [this](const TMessageBoxRequest& r) {
        FTexts.append(r.Text);
        if (FAnswers.empty()) {
            ADD_FAILURE() << "message box beyond the script: " << r.Text.toStdString();
            return mrCancel;
        }
        const TModalResult answer = FAnswers.front();
        FAnswers.pop_front();
        return answer;
    };
    hook.FileDialog = [](const TFileDialogRequest& r) {
        ADD_FAILURE() << "unexpected file dialog: " << r.Caption.toStdString();
        return QString();
    };
    // The hook captures this object, so nested scripts must end in reverse order to restore the
    // right one.
    FPrevious = SetDialogHook(hook);
}

TScriptedDialogs::~TScriptedDialogs() { SetDialogHook(FPrevious); }

}  // namespace zentrel::test
