/*
 * Runs the update statements on a separate thread with a connection of its own. Execute wraps
 * Apply and signals the end; failures gather in the shared TUpdateProgress under its lock, while
 * the window is told by posted messages which row is starting.
 */
#include "database/updates/UpdateThread.h"

#include "database/connection/MysqlCustom.h"
#include "database/connection/SafeSql.h"
#include "platform/AnsiCodec.h"
#include "platform/Exceptions.h"

namespace zentrel {

void TUpdateProgress::AddFailure(TUpdateFailure failure) {
    std::lock_guard lock(Lock);
    Failures.push_back(std::move(failure));
}

TUpdateFailures TUpdateProgress::TakeFailures() {
    std::lock_guard lock(Lock);
    return std::exchange(Failures, {});
}

TUpdateThread::TUpdateThread(TUpdateTarget Target, TUpdateStatements Mat, std::shared_ptr<TUpdateProgress> Done,
                             HWND Window)
    : FTarget(std::move(Target)), FMat(std::move(Mat)), FDone(std::move(Done)), FWindow(Window) {
    // Started in the body, once the members Execute reads are initialised.
    FThread = std::thread([this] { Execute(); });
}

TUpdateThread::~TUpdateThread() {
    if (FThread.joinable()) FThread.join();
}

void TUpdateThread::Execute() {
    try {
        Apply();
    } catch (const std::exception& e) {
        // An exception leaving the thread function would terminate the program.
        FDone->AddFailure({QByteArray(), QString::fromUtf8(e.what())});
    }
    // Set before the event, so a waiter woken by it finds Done true and the failures complete.
    FDone->Done = true;
    FDone->Finished.SetEvent();
}

void TUpdateThread::Apply() {
    TMysqlCustom connection;
    if (!connection.Connect(QStringLiteral("Nick"), FromAnsi(FTarget.Host), FromAnsi(FTarget.User),
                            FromAnsi(FTarget.Password), FTarget.Port) ||
        !connection.MysqlQuery("use " + SqlIdentifier(FTarget.Dbname))) {
        FDone->AddFailure({QByteArray(), connection.LastErrorStr});
        return;
    }
    for (size_t i = 0; i < FMat.size(); ++i) {
        if (FMat[i].Clauses.isEmpty()) continue;
        PostMessage(FWindow, WM_UPDATEROW, static_cast<WPARAM>(i), 0);
        // A failed table is recorded and the following ones still run.
        if (!connection.MysqlQuery(UpdateStatement(FMat[i]))) {
            FDone->AddFailure({FMat[i].Table, connection.LastErrorStr});
        }
    }
}

}  // namespace zentrel
