/*
 * Turns the answer words into a queue of results up front, from which the message box handler
 * takes one per call, while the other handlers return an empty or false result at once.
 */
#include "app/shell/ScriptedDialogHook.h"

#include <cstdio>
#include <deque>
#include <map>
#include <memory>

namespace zentrel {

namespace {

// Case and outer blanks do not matter: " Yes " gives mrYes. An unknown word such as "maybe"
// becomes mrCancel and still uses up its place in the queue.
TModalResult AnswerOf(const QString& word) {
    static const std::map<QString, TModalResult> answers{{"yes", mrYes},     {"no", mrNo},       {"ok", mrOk},
                                                         {"cancel", mrCancel}, {"abort", mrAbort}, {"retry", mrRetry},
                                                         {"ignore", mrIgnore}};
    const auto it = answers.find(word.trimmed().toLower());
    return it == answers.end() ? mrCancel : it->second;
}

}  // namespace

TDialogHook ScriptedDialogHook(const QStringList& answers) {
    // Shared, because copies of the hook copy the lambda: they all draw from this one queue, which
    // lives as long as the last copy.
    auto queue = std::make_shared<std::deque<TModalResult>>();
    for (const QString& word : answers) queue->push_back(AnswerOf(word));
    TDialogHook hook;
    hook.MessageBox = [queue](const TMessageBoxRequest& request) {
        QString text = request.Text;
        text.replace(u'\r', u' ').replace(u'\n', u' ');
        std::fprintf(stderr, "dialog: %s: %s\n", qPrintable(request.Caption), qPrintable(text));
        std::fflush(stderr);
        if (queue->empty()) return mrCancel;
        const TModalResult answer = queue->front();
        queue->pop_front();
        return answer;
    };
    hook.FileDialog = [](const TFileDialogRequest&) { return QString(); };
    hook.OpenFiles = [](const TFileDialogRequest&) { return QStringList(); };
    hook.InputQuery = [](TInputRequest&) { return false; };
    hook.Print = [](const TPrintRequest&) { return QString(); };
    hook.PrinterSetup = [](const QString&) { return QString(); };
    return hook;
}

}  // namespace zentrel
