/*
 * Runs posted tasks one at a time on a single thread, in the order they came. Post and the thread
 * share a queue and two counters under FLock; FWake tells the thread of work or shut-down, and
 * FIdle tells waiters that a task has ended. The sender object lives between StartAlarmSender and
 * StopAlarmSender, which also bracket libcurl's global set-up.
 */
#include "app/alarms/AlarmSender.h"

#include <curl/curl.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "core/services/Syslogger.h"
#include "platform/Exceptions.h"

namespace zentrel {

namespace {

class TAlarmSender {
public:
    TAlarmSender() : FThread([this] { Run(); }) {}

    ~TAlarmSender() {
        qsizetype dropped = 0;
        {
            // FStopping is set under the lock so that the thread cannot miss it between testing
            // its condition and going to sleep. The running task has already left the queue, so it
            // is not counted as dropped.
            std::lock_guard lock(FLock);
            dropped = qsizetype(FQueue.size());
            FQueue.clear();
            FStopping = true;
        }
        FWake.notify_all();
        // Joined with the lock released, because the thread takes it again after its task.
        FThread.join();
        if (dropped > 0) LogIfStarted(QStringLiteral("%1 alarm e-mail task(s) dropped at shut-down").arg(dropped));
    }

    void Post(TAlarmTask task) {
        {
            std::lock_guard lock(FLock);
            FQueue.push_back(std::move(task));
            ++FPosted;
        }
        FWake.notify_all();
    }

    bool WaitUntilIdle(std::chrono::milliseconds timeout) {
        std::unique_lock lock(FLock);
        // Tasks posted later do not lengthen the wait: with 5 posted and 3 done it ends at the
        // fifth, even if a sixth arrives. A task must not call this, as it would wait for its own
        // end until the time-out.
        const uint64_t target = FPosted;
        return FIdle.wait_for(lock, timeout, [&] { return FDone >= target; });
    }

private:
    void Run() {
        std::unique_lock lock(FLock);
        for (;;) {
            FWake.wait(lock, [&] { return FStopping || !FQueue.empty(); });
            if (FStopping) return;
            TAlarmTask task = std::move(FQueue.front());
            FQueue.pop_front();
            // Unlocked while the task runs, so that others can post meanwhile.
            lock.unlock();
            RunTask(task);
            lock.lock();
            ++FDone;
            FIdle.notify_all();
        }
    }

    void RunTask(const TAlarmTask& task) {
        try {
            task(FStopping);
        } catch (const std::exception& e) {
            LogIfStarted("Alarm e-mail task failed: " + QString::fromUtf8(e.what()));
        }
    }

    std::mutex FLock;
    std::condition_variable FWake;
    std::condition_variable FIdle;
    std::deque<TAlarmTask> FQueue;
    uint64_t FPosted = 0;
    uint64_t FDone = 0;
    std::atomic<bool> FStopping{false};
    std::thread FThread;  // last: it starts once the members above exist
};

std::unique_ptr<TAlarmSender> Sender;

TAlarmSender& TheSender() {
    if (!Sender) throw EAssertionFailed(QStringLiteral("The alarm sender is not started"));
    return *Sender;
}

}  // namespace

void StartAlarmSender() {
    // A second start does nothing, which keeps libcurl's global init and cleanup paired.
    if (Sender) return;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    Sender = std::make_unique<TAlarmSender>();
}

void StopAlarmSender() {
    if (!Sender) return;
    // Joins the thread first, since a running transfer still uses libcurl.
    Sender.reset();
    curl_global_cleanup();
}

bool AlarmSenderStarted() { return Sender != nullptr; }

void PostAlarmTask(TAlarmTask Task) { TheSender().Post(std::move(Task)); }

bool WaitForAlarmSender(std::chrono::milliseconds Timeout) { return TheSender().WaitUntilIdle(Timeout); }

}  // namespace zentrel
