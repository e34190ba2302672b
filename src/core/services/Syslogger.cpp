/*
 * Log lines, percentages and status texts take one of two ways. On the thread that built the
 * logger they are delivered directly; on another thread they are stored in a shared member and a
 * window message is posted, which HandleMessage turns into delivery on the main thread. Log lines
 * are queued so none replaces another, while progress and status share one slot each. The
 * process-wide logger sits behind an atomic pointer, and the stopwatch logs through it when it is
 * there.
 */
#include "core/services/Syslogger.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <chrono>

#include "core/services/DefaultIniFile.h"
#include "platform/AnsiCodec.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"

namespace zentrel {

namespace {

std::atomic<TSyslog*> logger{nullptr};

// The user's short date and long time, without a time zone.
QString FormatStamp(const QDateTime& t) {
    const QLocale locale = QLocale::system();
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // In a Qt time format t stands for the zone: "HH:mm:ss t" becomes "HH:mm:ss ", and trimmed()
    // below drops the space left over.
    timeFormat.remove(u't');
    return locale.toString(t.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(t.time(), timeFormat.trimmed());
}

}  // namespace

// FWindow is the last member declared, so it is built after and destroyed before everything its
// handler reaches through the captured this.
TSyslog::TSyslog(const QString& logPath, TLogClock clock)
    : FLogPath(logPath.endsWith(u'/') ? logPath : logPath + u'/'),
      FClock(clock ? std::move(clock) : TLogClock(&QDateTime::currentDateTime)),
      FMainThreadId(std::this_thread::get_id()),
      FWindow(std::make_unique<TMessageWindow>(
          [this](unsigned msg, WPARAM, LPARAM) { return HandleMessage(msg); })) {}

TSyslog::~TSyslog() = default;

QString TSyslog::LogFileName() const {
    return FLogPath + FClock().date().toString("yyyyMMdd") + ".log";
}

void TSyslog::Log(const QString& msg, bool Bizdaty) {
    try {
        // The stamp is taken on the calling thread, so a queued line shows when it was logged, not
        // when it was written.
        const QString line = Bizdaty ? msg : FormatStamp(FClock()) + u' ' + msg;
        if (OnMainThread()) {
            WriteLine(line);
            return;
        }
        {
            std::lock_guard guard(LockLog);
            LogList << line;
        }
        // Posted after the line is in the list, so the handler of this message cannot run too
        // early to find it.
        PostMessage(Handle(), WM_WRITELOG);
    } catch (...) {
        if (OnMainThread()) MessageDlg("Syslog Error!", TMsgDlgType::mtError, mbOK);
    }
}

void TSyslog::Progress(int percent) {
    // Workers test this atomic flag because FOnProgress itself belongs to the main thread and may
    // be reassigned there.
    if (!FHasProgress) return;
    if (!OnMainThread()) {
        // Overwrites a value not yet delivered: after 10, 20 and 30 from a busy worker, a message
        // handled then passes 30.
        fpercent = percent;
        PostMessage(Handle(), WM_PROGRESS);
        return;
    }
    try {
        FOnProgress(percent);
    } catch (...) {
    }
}

void TSyslog::Status(const QString& msg) {
    if (!FHasStatus) return;
    if (!OnMainThread()) {
        {
            std::lock_guard guard(LockStatus);
            mess = msg;
        }
        PostMessage(Handle(), WM_STATUS);
        return;
    }
    try {
        FOnStatus(msg);
    } catch (...) {
    }
}

void TSyslog::SetOnLog(TOnLog handler) { FOnLog = std::move(handler); }

void TSyslog::SetOnProgress(TOnProgress handler) {
    // A worker may see the flag before the handler is assigned; it only posts a message, which the
    // main thread handles after this method has returned.
    FHasProgress = static_cast<bool>(handler);
    FOnProgress = std::move(handler);
}

void TSyslog::SetOnStatus(TOnLog handler) {
    FHasStatus = static_cast<bool>(handler);
    FOnStatus = std::move(handler);
}

LRESULT TSyslog::HandleMessage(unsigned msg) {
    try {
        if (msg == WM_WRITELOG) {
            FlushQueue();
        } else if (msg == WM_PROGRESS) {
            // Tested again because the receiver may have been cleared between the posting and the
            // handling of the message.
            if (FOnProgress) FOnProgress(fpercent);
        } else if (msg == WM_STATUS && FOnStatus) {
            QString text;
            {
                // Copied under the lock so that the receiver runs without it and cannot hold up a
                // worker in Status.
                std::lock_guard guard(LockStatus);
                text = mess;
            }
            FOnStatus(text);
        }
    } catch (...) {
    }
    return 0;
}

// The first message handled writes every line queued so far; later ones
// find the queue empty. The lines are taken out under the lock and written
// after it, so a worker never waits for the disk or for a message box.
void TSyslog::FlushQueue() {
    {
        std::lock_guard guard(LockLog);
        for (const QString& line : LogList) FWriting.push_back(line);
        LogList.clear();
    }
    while (!FWriting.empty()) {
        // Copied and removed before writing, because a message box in WriteLine can re-enter this
        // method; the nested flush then goes on with the next line instead of repeating this one.
        const QString line = FWriting.front();
        FWriting.pop_front();
        // Caught per line, so one failing line does not keep the rest from being written.
        try {
            WriteLine(line);
        } catch (...) {
        }
    }
}

void TSyslog::WriteLine(const QString& line) {
    if (FOnLog) FOnLog(line);
    QString error;
    if (AppendToFile(line, error))
        FFileFailed = false;
    else
        ReportFileFailure(error);
}

bool TSyslog::AppendToFile(const QString& line, QString& error) {
    QDir().mkpath(FLogPath);
    const QString fileName = LogFileName();
    QFile file(fileName);
    // QFile buffers what it is given, so a full disk may show only at flush(); leaving that out
    // would report such a line as written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) ||
        file.write(ToAnsi(line) + "\r\n") < 0 || !file.flush()) {
        error = QString("Cannot open file \"%1\". %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}

// One box per failure spell: the flag is set before the box runs its own
// event loop, in which further lines may be written.
void TSyslog::ReportFileFailure(const QString& error) {
    if (FFileFailed) return;
    FFileFailed = true;
    MessageDlg("Cannot open LOG FILE! " + error, TMsgDlgType::mtError, mbOK);
}

TSyslog& Syslog() {
    TSyslog* current = logger.load();
    if (!current) throw EAssertionFailed("The program log is not started");
    return *current;
}

bool SyslogStarted() { return logger.load() != nullptr; }

void LogIfStarted(const QString& Text) {
    if (SyslogStarted()) Syslog().Log(Text);
}

void StartSyslogger(const QString& logPath, TLogClock clock) {
    delete logger.exchange(new TSyslog(logPath, std::move(clock)));
    // Fetched only once the logger is in place, since the settings module hands the cause out a
    // single time.
    const QString failure = TakeSettingsFailure();
    if (!failure.isEmpty()) Syslog().Log(failure);
}

void StartSyslogger() { StartSyslogger(LogPath()); }

void StopSyslogger() { delete logger.exchange(nullptr); }

TStopWatch::TStopWatch(TTickSource ticks) : FTicks(ticks ? std::move(ticks) : GetTickCount) {}

void TStopWatch::Start(const QString& What) { fWhat.push_back({What, FTicks()}); }

void TStopWatch::Stop() {
    if (fWhat.empty()) return;
    const TEntry entry = fWhat.back();
    // Removed even when no log is running, so nested Start and Stop calls stay paired.
    fWhat.pop_back();
    // Unsigned subtraction survives a counter wrap: a start at 4294967290 and a stop at 10 give 16
    // ms, logged as 0.02.
    const uint32_t elapsed = FTicks() - entry.StartTick;  // modulo 2^32
    if (SyslogStarted())
        Syslog().Log(entry.What + " = " + QString::asprintf("%.2f", elapsed / 1000.0));
}

}  // namespace zentrel
