#pragma once
// A dialog hook that answers message boxes from a script, in order, and
// records what was asked; a box beyond the script fails the test. The
// failing hook of the test main comes back when the object ends.

#include <QStringList>
#include <deque>

#include "platform/Dialogs.h"

namespace zentrel::test {

class TScriptedDialogs {
public:
    explicit TScriptedDialogs(std::deque<TModalResult> answers = {});
    ~TScriptedDialogs();
    TScriptedDialogs(const TScriptedDialogs&) = delete;
    TScriptedDialogs& operator=(const TScriptedDialogs&) = delete;

    void Answer(TModalResult answer) { FAnswers.push_back(answer); }
    // The texts of the message boxes shown so far.
    const QStringList& Texts() const { return FTexts; }

private:
    std::deque<TModalResult> FAnswers;
    QStringList FTexts;
    TDialogHook FPrevious;
};

}  // namespace zentrel::test
