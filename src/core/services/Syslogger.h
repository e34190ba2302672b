#pragma once
// The program log.
//
// TSyslog writes date-time and message lines to the daily log file
// "<LogPath>/yyyymmdd.log" (Windows-1252 text, CR LF line ends, appended; the
// file is opened and closed for every line). Any thread may call Log,
// Progress and Status. The file and the receivers OnLog, OnProgress and
// OnStatus are only used on the main thread (the thread that made the
// logger): a line from another thread is queued under LockLog and written
// when the main thread handles the logger's message; progress and status
// deliver only the latest value. A line of the main thread is written at once.
//
// A log file that cannot be written is reported once in a message box, not
// once per line, until a write succeeds again; the lines still reach OnLog.
//
// StartSyslogger / StopSyslogger make and free the process-wide logger
// Syslog() on the main thread, after the settings module has started.
//
// TStopWatch measures nested spans of time and logs their length.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Messages.h"
#include "platform/TickCount.h"

namespace zentrel {

using TOnLog = std::function<void(const QString& msg)>;
using TOnProgress = std::function<void(int percent)>;
// The wall clock the logger reads; tests inject one to cross midnight.
using TLogClock = std::function<QDateTime()>;

class TSyslog {
public:
    // Messages of the hidden window.
    static constexpr unsigned WM_WRITELOG = WM_USER;
    static constexpr unsigned WM_PROGRESS = WM_USER + 100;
    static constexpr unsigned WM_STATUS = WM_USER + 101;

    // Made on the main thread; the clock defaults to the local time.
    explicit TSyslog(const QString& logPath, TLogClock clock = {});
    ~TSyslog();  // lines still queued are not written
    TSyslog(const TSyslog&) = delete;
    TSyslog& operator=(const TSyslog&) = delete;

    void Log(const QString& msg, bool Bizdaty = false);
    void Progress(int percent);
    void Status(const QString& msg);

    // Set and cleared by the receiver, on the main thread; an empty function clears.
    void SetOnLog(TOnLog handler);
    void SetOnProgress(TOnProgress handler);
    void SetOnStatus(TOnLog handler);

    QString LogPath() const { return FLogPath; }
    // The file a line written now goes to.
    QString LogFileName() const;
    HWND Handle() const { return FWindow->Handle(); }
    std::thread::id MainThread_ID() const { return FMainThreadId; }

private:
    LRESULT HandleMessage(unsigned msg);
    void FlushQueue();
    void WriteLine(const QString& line);
    bool AppendToFile(const QString& line, QString& error);
    void ReportFileFailure(const QString& error);
    bool OnMainThread() const { return std::this_thread::get_id() == FMainThreadId; }

    const QString FLogPath;
    const TLogClock FClock;
    const std::thread::id FMainThreadId;
    std::mutex LockLog;
    std::mutex LockStatus;
    QStringList LogList;
    std::atomic<int> fpercent{0};
    QString mess;
    // Main thread only: lines taken from LogList and not yet written. A
    // message box shown while writing runs the event loop, so a second flush
    // can start inside the first; both drain this one queue in order.
    std::deque<QString> FWriting;
    bool FFileFailed = false;
    TOnLog FOnLog;
    TOnProgress FOnProgress;
    TOnLog FOnStatus;
    std::atomic<bool> FHasProgress{false};
    std::atomic<bool> FHasStatus{false};
    std::unique_ptr<TMessageWindow> FWindow;
};

// The process-wide logger; raises EAssertionFailed while it is not started.
TSyslog& Syslog();
bool SyslogStarted();
// Logs Text once the log is started; before that (tools and tests that run
// without a log) it does nothing.
void LogIfStarted(const QString& Text);
// Logs a cause that the settings module kept from before the log ran.
void StartSyslogger(const QString& logPath, TLogClock clock = {});
void StartSyslogger();  // in the settings module's LogPath
void StopSyslogger();

// The tick source defaults to the wrapping millisecond counter GetTickCount.
class TStopWatch {
public:
    explicit TStopWatch(TTickSource ticks = {});
    void Start(const QString& What);
    // Logs "<What> = <seconds>" of the last started measurement through
    // Syslog(); does nothing without a running measurement.
    void Stop();

private:
    struct TEntry {
        QString What;
        uint32_t StartTick;
    };
    TTickSource FTicks;
    std::vector<TEntry> fWhat;
};

}  // namespace zentrel
