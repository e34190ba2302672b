#pragma once
// A dialog hook for runs without an operator (scripted runs of the whole
// program, as its start-up tests make them): each message box is written to
// standard error as "dialog: CAPTION: TEXT" (line breaks as blanks) and
// answered with the next of the given answers (Yes, No, OK, Cancel, Abort,
// Retry, Ignore); once they are used up, Cancel. File dialogs and input
// boxes are cancelled, printing prints nothing.

#include <QStringList>

#include "platform/Dialogs.h"

namespace zentrel {

TDialogHook ScriptedDialogHook(const QStringList& answers);

}  // namespace zentrel
