#pragma once
// The worker of a schema-update run: on a connection of its own it selects
// the database and sends the "alter table" statement of every row, telling
// the update window which row it is on by posting message 1024 with the
// row's index. A failed statement is recorded with the server's error and
// the next row follows; a thread that cannot connect or select the database
// records that and applies nothing. Its last act is setting Done.
//
// Threads: the thread shares only TUpdateProgress with the window; the
// window reads the failures after Done is set. The owner joins the thread
// on destruction.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "core/threads/ManualResetEvent.h"
#include "database/updates/SchemaUpdates.h"
#include "platform/Messages.h"

namespace zentrel {

// The private message of the update window: wParam is the row being applied.
inline constexpr unsigned WM_UPDATEROW = WM_USER;  // 1024

struct TUpdateProgress {
    std::atomic<bool> Done{false};
    // Set together with Done, for whoever waits for the end of the run.
    TManualResetEvent Finished;
    std::mutex Lock;
    TUpdateFailures Failures;

    void AddFailure(TUpdateFailure failure);
    TUpdateFailures TakeFailures();
};

struct TUpdateTarget {
    QByteArray Host;
    QByteArray Dbname;
    QByteArray User;
    QByteArray Password;
    int Port = 0;
};

class TUpdateThread {
public:
    // Starts at once.
    TUpdateThread(TUpdateTarget Target, TUpdateStatements Mat, std::shared_ptr<TUpdateProgress> Done,
                  HWND Window);
    ~TUpdateThread();
    TUpdateThread(const TUpdateThread&) = delete;
    TUpdateThread& operator=(const TUpdateThread&) = delete;

private:
    void Execute();
    void Apply();

    TUpdateTarget FTarget;
    TUpdateStatements FMat;
    std::shared_ptr<TUpdateProgress> FDone;
    HWND FWindow;
    std::thread FThread;
};

}  // namespace zentrel
