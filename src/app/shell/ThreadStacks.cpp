/*
 * Dumps the process's threads as text by having each thread unwind itself. DescribeThreads holds
 * RequestLock and walks the thread ids; for each thread but its own, AskedStack publishes the id
 * in Request, sends the signal and waits on the semaphore, while RecordStack fills in the frames
 * on the target thread and posts. Addresses become names only afterwards, on the asking thread,
 * which keeps dladdr, demangling and string allocation out of the handler. The handler must be
 * installed before any signal is sent, since the default action of a real-time signal ends the
 * process.
 */
#include "app/shell/ThreadStacks.h"

#include <cxxabi.h>
#include <dirent.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

namespace zentrel {

namespace {

constexpr int MaxFrames = 64;

// The one request in flight: the thread asked and the stack it recorded.
// The handler needs it at file scope; RequestLock keeps requests apart.
struct TStackRequest {
    // 0 means that no answer is wanted; no thread has that id.
    std::atomic<pid_t> Tid{0};
    void* Frames[MaxFrames] = {};
    // Stored after the frames and before the post, so a successful wait on Done makes both
    // readable.
    std::atomic<int> Depth{0};
    sem_t Done;
};

TStackRequest Request;
std::mutex RequestLock;
std::once_flag Installed;

// A function, not a constant, because glibc works out SIGRTMIN at run time.
int StackSignal() { return SIGRTMIN + 7; }

// The kernel's id, the same number that /proc/self/task lists and tgkill takes; pthread_self would
// match neither.
pid_t ThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// Runs on the asked thread: backtrace (loaded before the first request) and
// sem_post only.
void RecordStack(int) {
    // The signal may land between a failed call and its errno check in the interrupted code, so
    // errno must come back unchanged.
    const int saved = errno;
    // A signal delivered after its request was given up finds 0 or another thread's id here and
    // records nothing.
    if (Request.Tid.load() == ThreadId()) {
        Request.Depth = backtrace(Request.Frames, MaxFrames);
        sem_post(&Request.Done);
    }
    errno = saved;
}

// Gives an empty string when the file cannot be opened, as when the thread ends after it was
// listed.
std::string ReadFirstLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

std::string StateWord(char state) {
    switch (state) {
    case 'R': return "running";
    case 'S': return "sleeping";
    case 'D': return "waiting for a device";
    case 'T': return "stopped";
    case 't': return "stopped by a tracer";
    case 'Z': return "zombie";
    case 'X': return "dead";
    case 'I': return "idle";
    default: return "unknown";
    }
}

// The state letter follows the name, which is in parentheses and may hold
// blanks and parentheses itself.
std::string ThreadState(const std::string& task) {
    const std::string stat = ReadFirstLine(task + "/stat");
    // Searching from the end finds the parenthesis that closes the name: in "42 (a) b) S 1" it is
    // at 8, so the state is at 10.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return "unknown";
    const char state = stat[close + 2];
    return std::string(1, state) + " (" + StateWord(state) + ")";
}

std::string Hex(uintptr_t value) {
    // Room for "0x", two digits per byte and the terminating zero: 19 characters for an 8-byte
    // value.
    char text[2 + 2 * sizeof value + 1];
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(value));
    return text;
}

std::string FunctionName(const char* symbol) {
    int status = 0;
    // The demangled text comes from malloc, hence free as the deleter. A plain C name such as
    // "main" does not demangle and is returned as it is.
    std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(symbol, nullptr, nullptr, &status),
                                                      &std::free);
    return status == 0 && plain ? plain.get() : symbol;
}

std::string FrameLine(int index, void* address) {
    std::string line = "  #" + std::to_string(index) + " " + Hex(reinterpret_cast<uintptr_t>(address));
    Dl_info info{};
    // Each part is added only when dladdr knows it, so a frame may show the bare address, or the
    // address and object file without a function.
    if (dladdr(address, &info) == 0) return line + "\n";
    if (info.dli_sname)
        line += " " + FunctionName(info.dli_sname) + " + " +
                Hex(reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(info.dli_saddr));
    if (info.dli_fname) line += std::string(" (") + info.dli_fname + ")";
    return line + "\n";
}

std::string StackText(void* const* frames, int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += FrameLine(i, frames[i]);
    return text;
}

std::string OwnStack() {
    void* frames[MaxFrames];
    return StackText(frames, backtrace(frames, MaxFrames));
}

timespec Deadline(std::chrono::milliseconds wait) {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    // At 0.7 s past a second, a wait of 1500 ms gives ns = 1200000000: tv_sec grows by 1 + 1 and
    // tv_nsec becomes 200000000, below the one second that sem_timedwait requires.
    const long long ns = t.tv_nsec + static_cast<long long>(wait.count() % 1000) * 1000000;
    t.tv_sec += static_cast<time_t>(wait.count() / 1000 + ns / 1000000000);
    t.tv_nsec = static_cast<long>(ns % 1000000000);
    return t;
}

// Asks thread tid for its stack. An answer that comes after the answer
// time is dropped: the semaphore is drained before the next request.
std::string AskedStack(pid_t tid, std::chrono::milliseconds AnswerTime) {
    while (sem_trywait(&Request.Done) == 0) {
    }
    // Cleared before Tid is set, because from then on the handler may write it.
    Request.Depth = 0;
    Request.Tid = tid;
    std::string text;
    // Aimed at one thread, where kill would let the kernel pick any. It fails when the thread has
    // ended since ThreadIds listed it.
    if (syscall(SYS_tgkill, getpid(), tid, StackSignal()) != 0) {
        text = "  (the thread has ended)\n";
    } else {
        const timespec deadline = Deadline(AnswerTime);
        int waited;
        // The deadline is a point in time, so waiting again after an interruption does not
        // lengthen the wait.
        while ((waited = sem_timedwait(&Request.Done, &deadline)) != 0 && errno == EINTR) {
        }
        // The first two frames are the handler's and the kernel's signal return.
        const int skipped = std::min(2, Request.Depth.load());
        text = waited == 0 ? StackText(Request.Frames + skipped, Request.Depth - skipped)
                           : "  (no stack: the thread did not answer within " +
                                 std::to_string(AnswerTime.count()) + " ms)\n";
    }
    Request.Tid = 0;
    return text;
}

std::vector<pid_t> ThreadIds() {
    std::vector<pid_t> ids;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.') ids.push_back(static_cast<pid_t>(std::atoi(entry->d_name)));
        closedir(tasks);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace

void InstallThreadStackHandler() {
    std::call_once(Installed, [] {
        // The semaphore has to exist before sigaction makes the handler reachable.
        sem_init(&Request.Done, 0, 0);
        // The first backtrace loads the unwinder; afterwards the handler
        // allocates nothing.
        void* frame[1];
        backtrace(frame, 1);
        struct sigaction action {};
        action.sa_handler = RecordStack;
        // Lets many blocking calls in the asked thread resume instead of failing with EINTR.
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(StackSignal(), &action, nullptr);
    });
}

std::string DescribeThreads(std::chrono::milliseconds AnswerTime) {
    InstallThreadStackHandler();
    // Held for the whole dump, which can be long: ten silent threads at 1000 ms each take about
    // ten seconds.
    std::lock_guard<std::mutex> lock(RequestLock);
    const pid_t self = ThreadId();
    std::string text = "Threads of process " + std::to_string(getpid()) + "\n";
    for (const pid_t tid : ThreadIds()) {
        const std::string task = "/proc/self/task/" + std::to_string(tid);
        text += "\nThread " + std::to_string(tid) + " \"" + ReadFirstLine(task + "/comm") + "\" state " +
                ThreadState(task) + (tid == getpid() ? ", main thread" : "") + "\n";
        text += tid == self ? OwnStack() : AskedStack(tid, AnswerTime);
    }
    return text;
}

}  // namespace zentrel
