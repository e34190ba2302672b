#pragma once
// The single-instance check of a start (docs/instance-channel.md): a copy
// of the program whose hidden main window answers is asked to come to the
// front and this start ends; a copy that does not answer is offered to be
// ended (HungInstances.h). A start that goes on listens on the instance
// channel, so that the next start finds it. Main thread.

#include <QString>

#include "platform/Messages.h"

namespace zentrel {

// How long the probe of a found window waits for its answer.
constexpr int kProbeTimeoutMs = 3000;
// How long a start waits for another start to reach its message loop.
constexpr int kStartLockWaitMs = 20000;

// The hidden main window ("TStealth") of a running copy of this user, 0 for
// none (no copy, or one that does not answer within the probe's time).
HWND FindStealthWindow();
// True when the found window answers WM_NULL within kProbeTimeoutMs.
bool WindowResponds(HWND window);
// Asks the running copy to restore itself and come to the front.
void PostRestoreToInstance(HWND window);
// The window of a running copy that the check found, 0 when none.
HWND FoundWindow();

// Steps 1 to 4 of the check, then the channel; false when this start is to
// end with exit code 0 (a running copy was asked to come forward, or the
// operator kept a copy that does not answer).
bool RunSingleInstanceCheck();
// Lets the start lock go: called when the message loop runs, with the
// hidden main window there to be found by the next start.
void ReleaseStartLock();
// Stops listening and lets the start lock go; the log must still run.
void EndSingleInstanceCheck();

// The program's name for the socket and the lock ("zentrel").
QString InstanceProgramName();

}  // namespace zentrel
