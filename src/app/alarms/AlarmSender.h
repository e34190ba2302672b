#pragma once
// The alarm sender: one thread of its own with a queue, on which the alarm
// e-mails go out one task after the other. Alarms do not run on the shared
// worker pool: its next run would stop the run going, so a second alarm, or
// a feature extraction, would cut the first short.
//
// StartAlarmSender initialises libcurl and starts the thread (main thread,
// at module start); StopAlarmSender (at module end) drops the tasks not yet
// begun (logging how many), makes a running transfer end at its next check
// (within about a second) and joins the thread.
//
// Threads: Post and WaitUntilIdle from any thread; a task runs on the
// sender's thread and gets the stop flag to hand to its transfers.

#include <atomic>
#include <chrono>
#include <functional>

namespace zentrel {

using TAlarmTask = std::function<void(const std::atomic<bool>& Stopping)>;

void StartAlarmSender();
void StopAlarmSender();
bool AlarmSenderStarted();

// Queues the task; it runs after the tasks posted before it. An error that
// leaves the task is logged. Raises EAssertionFailed before the start.
void PostAlarmTask(TAlarmTask Task);

// Waits until every task posted so far has ended; false when the time-out
// passed first. For the module's users that must see an alarm out (tests).
bool WaitForAlarmSender(std::chrono::milliseconds Timeout);

}  // namespace zentrel
