/*
 * Runs one callback over a range of items on worker threads that sleep between runs. Start stops
 * the earlier run, cuts the items into chunks and wakes workers, which take chunks under Lock
 * until none is left or Aborted is set. The last one out queues the run's end callback and posts a
 * message, which WndProc answers on the window's thread. A waiting run skips the message and
 * reports from its caller.
 */
#include "core/threads/UMultiThread.h"

#include <QAbstractEventDispatcher>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <thread>

#include "core/services/ErrorMessages.h"
#include "core/text/ExceptionText.h"
#include "core/threads/ManualResetEvent.h"
#include "platform/Rounding.h"

namespace zentrel {

// One worker. It waits for its Event, takes chunks until none is handed out,
// then reports itself idle through Ready and waits again.
class TItemThread {
public:
    TItemThread(TMultiThread* aParent, int aNumber) : parent(aParent), Number(aNumber) {
        FThread = std::thread([this] { Execute(); });
    }
    void Terminate() {
        FTerminated = true;
        Event.SetEvent();
    }
    void Join() { FThread.join(); }

    TMultiThread* parent;
    int Number;
    TManualResetEvent Event;
    TManualResetEvent Ready;
    std::atomic<int> Count{0};

private:
    void Execute() {
        for (;;) {
            // The first pass sets Ready before any run, so the Stop inside the first Start has a
            // signal to wait for and does not hang.
            Ready.SetEvent();
            Event.WaitFor();
            // Start wakes a worker only after its Ready was set, so this reset cannot swallow the
            // wake-up of a later run.
            Event.ResetEvent();
            if (FTerminated) return;
            ProcessChunks();
        }
    }
    void ProcessChunks() {
        int index = 0;
        int size = 0;
        while (parent->TakeChunk(index, size)) {
            try {
                parent->ProcessItem(Number, index, size, Count, parent->Aborted);
            } catch (...) {
                parent->RecordFailure(Number, index, size, std::current_exception());
                // TakeChunk counts a worker out when it returns false; after an error it is not
                // asked again, so the worker is counted out here.
                parent->CountOut();
                return;
            }
        }
    }

    std::atomic<bool> FTerminated{false};
    std::thread FThread;
};

TMultiThread::TMultiThread(int aNumberOfThreads)
    : FNumberOfThreads(aNumberOfThreads > 0
                           ? aNumberOfThreads
                           : std::max(1, static_cast<int>(std::thread::hardware_concurrency()))) {
    FWindow = std::make_unique<TMessageWindow>(
        [this](unsigned msg, WPARAM wParam, LPARAM lParam) { return WndProc(msg, wParam, lParam); });
    // Timers need an event loop; without one the pool reports no progress.
    if (QAbstractEventDispatcher::instance() != nullptr) {
        Timer = std::make_unique<QTimer>();
        Timer->setInterval(ProgressIntervalMs);
        QObject::connect(Timer.get(), &QTimer::timeout, [this] { ProgressTick(); });
    }
    for (int i = 0; i < FNumberOfThreads; ++i)
        Threads.push_back(std::make_unique<TItemThread>(this, i));
}

TMultiThread::~TMultiThread() {
    Timer.reset();
    Aborted = true;
    WaitAllIdle();
    for (auto& t : Threads) t->Terminate();
    // The workers use this object until they leave their loop.
    for (auto& t : Threads) t->Join();
}

HWND TMultiThread::Handle() const {
    return FWindow->Handle();
}

std::exception_ptr TMultiThread::Failure() const {
    std::lock_guard guard(Lock);
    return FFailure;
}

TChunks TMultiThread::SplitItems(int Count, int NumberOfThreads, int ChunkSize) {
    TChunks chunks;
    Count = std::max(0, Count);
    if (ChunkSize > 0) {
        // 10 items in chunks of 4 start at 0, 4 and 8, the last with 2 items.
        for (int start = 0; start < Count; start += ChunkSize) {
            chunks.Indices.push_back(start);
            chunks.Sizes.push_back(std::min(ChunkSize, Count - start));
        }
        return chunks;
    }
    // Spreads the remainder over the first shares: 10 items for 4 workers give q 2 and r 2, so
    // sizes 3, 3, 2, 2 from items 0, 3, 6, 8. NumberOfThreads must not be 0.
    const int q = Count / NumberOfThreads;
    const int r = Count % NumberOfThreads;
    int start = 0;
    for (int i = 0; i < NumberOfThreads; ++i) {
        const int size = i < r ? q + 1 : q;
        chunks.Indices.push_back(start);
        chunks.Sizes.push_back(size);
        start += size;
    }
    return chunks;
}

void TMultiThread::Run(int Count, TOnTerminate OnTerminateProc, int ChunkSize) {
    if (!ProcessItem) return;
    Start(Count, std::move(OnTerminateProc), ChunkSize, false);
}

void TMultiThread::Start(int Count, TOnTerminate OnTerminateProc, int ChunkSize, bool waiting) {
    // The earlier run is stopped while its own end callback is stored: its
    // end report goes to that callback, never to this run's.
    Stop();
    std::vector<TItemThread*> woken;
    bool postEnd = false;
    {
        std::lock_guard guard(Lock);
        OnTerminate = std::move(OnTerminateProc);
        RunAndWaitMode = waiting;
        Total = std::max(0, Count);
        FChunks = SplitItems(Total, FNumberOfThreads, ChunkSize);
        CurrentChunk = 0;
        Aborted = false;
        FFailure = nullptr;
        const int chunkCount = static_cast<int>(FChunks.Sizes.size());
        // No more workers wake than there are chunks: 10 items in chunks of 4 wake 3 of 8 workers.
        // With one share per worker, empty shares wake nobody: 2 items on 4 workers wake 2.
        for (int i = 0; i < std::min(FNumberOfThreads, chunkCount); ++i)
            if (ChunkSize > 0 || FChunks.Sizes[i] > 0) woken.push_back(Threads[i].get());
        // Set before a worker wakes, or the first to finish could find no running worker to count
        // out.
        RunningThreads = static_cast<int>(woken.size());
        // A run without items has no worker to report its end.
        postEnd = woken.empty() && !RunAndWaitMode;
        if (postEnd) FEndReceivers.push_back(OnTerminate);
    }
    for (auto& t : Threads) t->Count = 0;
    for (auto* t : woken) {
        // Ready must fall before the wake-up: a WaitAllIdle that follows would otherwise see the
        // old signal and return before the worker had begun.
        t->Ready.ResetEvent();
        t->Event.SetEvent();
    }
    if (postEnd) PostMessage(Handle(), WM_RUNDONE);
    SetTimerEnabled(true);
}

void TMultiThread::RunAndWait(int Count, TOnTerminate OnTerminateProc, int ChunkSize) {
    // Without a callback there is no run, so nothing of an earlier run (its
    // end callback, its error) may be reported again.
    if (!ProcessItem) return;
    Start(Count, std::move(OnTerminateProc), ChunkSize, true);
    WaitAllIdle();
    std::exception_ptr failure;
    TOnTerminate onTerminate;
    {
        // Copied under the lock and used after it, so the receiver may itself call Failure, which
        // takes the same lock.
        std::lock_guard guard(Lock);
        RunAndWaitMode = false;
        failure = FFailure;
        onTerminate = OnTerminate;
    }
    if (onTerminate) onTerminate(!failure);
    if (failure) std::rethrow_exception(failure);
}

void TMultiThread::Process(TOnProcessItem aProcessItem, TOnTerminate OnTerminateProc, int Count,
                           int ChunkSize) {
    ProcessItem = std::move(aProcessItem);
    RunAndWait(Count, std::move(OnTerminateProc), ChunkSize);
}

void TMultiThread::Stop() {
    SetTimerEnabled(false);
    Aborted = true;
    WaitAllIdle();
}

bool TMultiThread::TakeChunk(int& Index, int& Size) {
    {
        std::lock_guard guard(Lock);
        const int chunkCount = static_cast<int>(FChunks.Sizes.size());
        if (CurrentChunk < chunkCount && !Aborted && FChunks.Sizes[CurrentChunk] > 0) {
            Index = FChunks.Indices[CurrentChunk];
            Size = FChunks.Sizes[CurrentChunk];
            ++CurrentChunk;
            return true;
        }
        if (CurrentChunk < chunkCount) ++CurrentChunk;  // an empty chunk is passed over
    }
    CountOut();
    return false;
}

void TMultiThread::CountOut() {
    unsigned message = 0;
    {
        std::lock_guard guard(Lock);
        if (RunningThreads <= 0) return;
        if (--RunningThreads == 0 && !RunAndWaitMode) {
            message = Aborted ? WM_RUNABORTED : WM_RUNDONE;
            // Queued before the message is posted, so WndProc finds it. A later run queues its own
            // only after this worker is idle, which keeps receivers and messages in the same
            // order.
            FEndReceivers.push_back(OnTerminate);
        }
    }
    if (message != 0) PostMessage(Handle(), message);
}

void TMultiThread::RecordFailure(int ThreadNum, int Index, int Size, std::exception_ptr error) {
    {
        std::lock_guard guard(Lock);
        Aborted = true;
        if (FFailure) return;
        FFailure = error;
    }
    ShowError(QStringLiteral("Worker pool: worker %1 failed on items %2 to %3, run stopped: %4")
                       .arg(ThreadNum)
                       .arg(Index)
                       .arg(Index + Size - 1)
                       .arg(ExceptionText(error)));
}

void TMultiThread::WaitAllIdle() {
    // Must not run on a worker inside ProcessItem: that worker's own Ready is set only after the
    // callback has returned.
    for (auto& t : Threads) t->Ready.WaitFor();
}

void TMultiThread::SetTimerEnabled(bool enabled) {
    if (!Timer) return;
    // A QTimer may be started and stopped only from its own thread, so other threads queue the
    // call there.
    if (Timer->thread() == QThread::currentThread()) {
        if (enabled)
            Timer->start();
        else
            Timer->stop();
        return;
    }
    QMetaObject::invokeMethod(
        Timer.get(), [timer = Timer.get(), enabled] { enabled ? timer->start() : timer->stop(); },
        Qt::QueuedConnection);
}

void TMultiThread::ProgressTick() {
    int total = 0;
    {
        std::lock_guard guard(Lock);
        // A run that ends by itself leaves the timer on; the next tick finds no running worker and
        // stops it here.
        if (RunningThreads <= 0) {
            Timer->stop();
            return;
        }
        total = Total;
    }
    if (!OnProgress || total <= 0) return;
    try {
        long long sum = 0;
        for (auto& t : Threads) sum += t->Count;
        // 150 of 600 items counted give 25. The figure depends on ProcessItem advancing Count.
        OnProgress(static_cast<int>(Round(sum * 100.0 / total)));
    } catch (...) {
        // A failing progress receiver must not stop the run.
    }
}

LRESULT TMultiThread::WndProc(unsigned msg, WPARAM, LPARAM) {
    if (msg != WM_RUNDONE && msg != WM_RUNABORTED) return 0;
    TOnTerminate receiver;
    {
        std::lock_guard guard(Lock);
        if (FEndReceivers.empty()) return 0;
        // Taken out under the lock but called without it, since the receiver may start the next
        // run and Start takes the same lock.
        receiver = std::move(FEndReceivers.front());
        FEndReceivers.pop_front();
    }
    if (receiver) receiver(msg == WM_RUNDONE);
    return 0;
}

namespace {

// Not guarded by a lock, so other threads may use SharedPool only between StartSharedPool and
// StopSharedPool.
std::unique_ptr<TMultiThread> GlobalPool;

}  // namespace

TMultiThread* SharedPool() {
    return GlobalPool.get();
}

void StartSharedPool() {
    if (!GlobalPool) GlobalPool = std::make_unique<TMultiThread>(0);
}

void StopSharedPool() {
    GlobalPool.reset();
}

}  // namespace zentrel
