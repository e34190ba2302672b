#pragma once
// Reporting a problem without stopping, from any thread: ShowError logs
// "ERROR: " + text and queues the line for the error window (TErrorBox);
// ShowWarning and ShowInfo log "Warning: " + text and "Info: " + text only.
// They return at once, never raise and never show a dialog.
//
// StartErrorMessages makes the pending-error list (after the logger starts);
// StopErrorMessages frees it. Without the list errors are only logged, and
// without the logger only queued.

#include <QString>

#include "core/threads/ThreadSafeStringList.h"

namespace zentrel {

void ShowError(const QString& text);
void ShowWarning(const QString& text);
void ShowInfo(const QString& text);

void StartErrorMessages();
void StopErrorMessages();

// Error lines waiting for the error window, oldest first; null while the
// module is not started.
TThreadSafeStringList* PendingErrors();

}  // namespace zentrel
