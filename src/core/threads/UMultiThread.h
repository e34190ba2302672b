#pragma once
// The worker pool: long-lived worker threads that run one callback over the
// item indices 0 .. Count - 1, split into contiguous chunks that the workers
// take in order, whichever asks first.
//
// Threads:
// - The pool is created and destroyed on one thread, its owner. Its hidden
//   window and its 500 ms progress timer belong to that thread: OnTerminate
//   after Run and OnProgress are called there, while it runs its event loop.
//   A pool made on a thread without an event loop reports neither and is used
//   with RunAndWait only.
// - Run, RunAndWait and Process may be called from any thread, one run at a
//   time; Stop and Aborted may be used from any thread.
// - ProcessItem runs on the workers, concurrently on different chunks, with
//   the same callback object; it must protect any shared state it writes.
//
// A callback that raises an error stops the run: the first error is kept
// (Failure), logged, no further chunk is handed out, the run ends as aborted
// and RunAndWait raises the error again in its caller.

#include <atomic>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/services/Syslogger.h"  // TOnProgress
#include "platform/Messages.h"

class QTimer;

namespace zentrel {

// Processes items Index .. Index + Size - 1 on worker ThreadNum, advances
// Count by the items done and may leave early once Aborted is set.
using TOnProcessItem = std::function<void(int ThreadNum, int Index, int Size,
                                          std::atomic<int>& Count, std::atomic<bool>& Aborted)>;
// Called when a run ends: true when it ran to its end, false when aborted.
using TOnTerminate = std::function<void(bool Done)>;

// The chunks of one run: first item and item count of each.
struct TChunks {
    std::vector<int> Indices;
    std::vector<int> Sizes;
};

class TItemThread;

class TMultiThread {
public:
    static constexpr unsigned WM_RUNDONE = WM_USER;         // 1024, both parameters 0
    static constexpr unsigned WM_RUNABORTED = WM_USER + 1;  // 1025, both parameters 0
    static constexpr int ProgressIntervalMs = 500;

    // aNumberOfThreads 0 gives one worker per logical processor.
    explicit TMultiThread(int aNumberOfThreads = 0);
    // Aborts a running run, waits until every worker is idle, then ends and
    // joins the workers.
    ~TMultiThread();
    TMultiThread(const TMultiThread&) = delete;
    TMultiThread& operator=(const TMultiThread&) = delete;

    // Starts a run and returns at once; does nothing while ProcessItem is unset.
    // ChunkSize 0 gives one share per worker, else chunks of ChunkSize items.
    // A run still going is stopped first; its end (aborted) still reaches
    // its own end callback, not this run's.
    void Run(int Count, TOnTerminate OnTerminateProc = nullptr, int ChunkSize = 0);
    // Runs and waits until every worker is idle, then calls OnTerminate with
    // true (also after Stop). When a callback raised an error, OnTerminate
    // gets false and the error is raised again here. Returns at once, calling
    // nothing, while ProcessItem is unset.
    void RunAndWait(int Count, TOnTerminate OnTerminateProc = nullptr, int ChunkSize = 0);
    void Process(TOnProcessItem aProcessItem, TOnTerminate OnTerminateProc, int Count,
                 int ChunkSize = 0);
    // Hands out no further chunk and waits until every worker is idle.
    void Stop();

    // How a run of Count items is cut for NumberOfThreads workers.
    static TChunks SplitItems(int Count, int NumberOfThreads, int ChunkSize);

    int NumberOfThreads() const { return FNumberOfThreads; }
    HWND Handle() const;
    // The first error raised by ProcessItem in the current or last run.
    std::exception_ptr Failure() const;

    TOnProcessItem ProcessItem;
    TOnProgress OnProgress;
    std::atomic<bool> Aborted{false};

private:
    friend class TItemThread;

    // Stops the earlier run, then starts this one; waiting runs report their
    // end to their caller, the others through the hidden window.
    void Start(int Count, TOnTerminate OnTerminateProc, int ChunkSize, bool waiting);
    bool TakeChunk(int& Index, int& Size);
    void CountOut();
    void RecordFailure(int ThreadNum, int Index, int Size, std::exception_ptr error);
    void WaitAllIdle();
    void SetTimerEnabled(bool enabled);
    void ProgressTick();
    LRESULT WndProc(unsigned msg, WPARAM wParam, LPARAM lParam);

    int FNumberOfThreads;
    std::vector<std::unique_ptr<TItemThread>> Threads;
    std::unique_ptr<TMessageWindow> FWindow;
    std::unique_ptr<QTimer> Timer;
    mutable std::mutex Lock;  // guards the chunk hand-out, RunningThreads, the failure and the end callbacks
    TOnTerminate OnTerminate;
    // The end callback of each run whose end message is posted and not yet
    // handled, in posting order: a run's end reaches its own callback even
    // when a later run has started meanwhile.
    std::deque<TOnTerminate> FEndReceivers;
    TChunks FChunks;
    int CurrentChunk = 0;
    int RunningThreads = 0;
    int Total = 0;
    bool RunAndWaitMode = false;
    std::exception_ptr FFailure;
};

// The program-wide pool of the plate model: one worker per logical processor,
// made by StartSharedPool at start-up and freed by StopSharedPool at exit,
// both on the main thread; null before and after.
TMultiThread* SharedPool();
void StartSharedPool();
void StopSharedPool();

}  // namespace zentrel
