#pragma once
// The one wait of the main thread for work done on other threads (a stage's
// end of move, above all): it waits at most Timeout, and meanwhile goes on
// delivering the main thread's posted events and timers in short slices, so
// that the windows keep answering their messages (a two-sided stage's other
// side asking for the shared zone gets its WM_CLEARREDZONE answered while
// this side waits). User input stays queued, so no click starts new work
// inside the wait.
//
// Re-entrancy: a handler run inside the wait may itself wait the same way
// (the waits nest, each bounded by its own Timeout); it must not free the
// object the outer wait waits on, and a window being closed is closed only
// after the wait returns, since closing is user input or a posted close that
// the window answers by setting its Closing flag first.
// Off the main thread, or without an application object, it is a plain wait.

#include <chrono>

#include "core/threads/ManualResetEvent.h"

namespace zentrel {

bool WaitAnsweringMessages(TManualResetEvent& Event, std::chrono::milliseconds Timeout);

}  // namespace zentrel
