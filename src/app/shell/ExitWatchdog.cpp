/*
 * Puts a time limit on the shut-down and ends the process by force when it is exceeded.
 * StartExitWatchdog does the preparation on the caller's thread and detaches RunWatchdog, which
 * sleeps, logs, has a further thread write the dump and exits. Those two threads share a
 * TDumpDone, so a dump that itself gets stuck can delay the exit only up to the limit.
 */
#include "app/shell/ExitWatchdog.h"

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/shell/ThreadStacks.h"
#include "core/services/DefaultIniFile.h"

namespace zentrel {

namespace {

// The dump thread's end, which the watchdog waits for at most a limit.
struct TDumpDone {
    std::mutex Lock;
    std::condition_variable Changed;
    // Guarded by Lock. The flag lets the watchdog see a dump that finished before it began to
    // wait, when the notification would be missed.
    bool Done = false;
};

std::string LocalTime(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    // strftime returns 0 when the text does not fit, which gives an empty string.
    return std::string(text, std::strftime(text, sizeof text, format, &local));
}

bool WriteAll(int file, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // write may take only part of the text: if 60 of 100 bytes go out, the next round offers
        // the remaining 40 from offset 60.
        const ssize_t n = write(file, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Creates or replaces the file, owner-only; -1 when it cannot be created.
int CreateFile(const std::string& name, int flags) { return open(name.c_str(), O_WRONLY | O_CREAT | flags, 0600); }

void AppendLine(const std::string& fileName, const std::string& line) {
    const int file = CreateFile(fileName, O_APPEND);
    if (file < 0) return;
    WriteAll(file, line);
    close(file);
}

bool WriteDump(const std::string& fileName) {
    const int file = CreateFile(fileName, O_TRUNC);
    if (file < 0) return false;
    // Only a failure to create the file counts as failure; the result of the writing is not passed
    // on.
    WriteAll(file, DescribeThreads());
    close(file);
    return true;
}

[[noreturn]] void RunWatchdog(int Seconds, const std::string& folder) {
    std::this_thread::sleep_for(std::chrono::seconds(Seconds));
    const std::string dump = folder + "hang_" + LocalTime("%Y%m%d_%H%M%S") + ".txt";
    AppendLine(folder + LocalTime("%Y%m%d") + ".log", LocalTime("%Y-%m-%d %H:%M:%S") +
                                                       " ERROR: Zentrel did not close in " +
                                                       std::to_string(Seconds) + " s, ending it. Dump: " + dump +
                                                       "\r\n");
    auto done = std::make_shared<TDumpDone>();
    std::thread([dump, done] {
        WriteDump(dump);
        std::lock_guard<std::mutex> lock(done->Lock);
        done->Done = true;
        done->Changed.notify_all();
    }).detach();
    {
        std::unique_lock<std::mutex> lock(done->Lock);
        done->Changed.wait_for(lock, DumpWaitLimit, [&] { return done->Done; });
    }
    _exit(1);
}

}  // namespace

void StartExitWatchdog(int Seconds) {
    // Installed before the thread starts, so that it is in place whenever the dump is taken.
    InstallThreadStackHandler();
    const std::string folder = LogPath().toLocal8Bit().toStdString();
    std::thread([Seconds, folder] { RunWatchdog(Seconds, folder); }).detach();
}

bool WriteHangDump(const QString& FileName) { return WriteDump(FileName.toLocal8Bit().toStdString()); }

}  // namespace zentrel
