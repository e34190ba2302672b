#pragma once
// The task runner: the modal dialog "Executor" runs one procedure on a thread
// of its own, shows its progress and lets the operator abort it.
//
// Threads: the dialog lives on the main thread. MainProc runs on a task
// thread; the progress callback it receives may be called from any thread
// and posts 1026 to the dialog; the task thread posts 1025 when MainProc
// returns (wParam 0) or raised an error (wParam 1). Execute returns only
// after the task thread has ended.
//
// "Abort" sets Aborted of the shared worker pool, so that a task running on
// it gets no further chunk; the dialog closes when MainProc returns. Closing
// the dialog while the task runs counts as Abort. After an error the task
// name is followed by "  ERROR!!!", the error is logged, and the dialog stays
// open until the operator closes it (Abort or the window's close box).

#include <QDialog>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

#include "core/services/Syslogger.h"  // TOnProgress
#include "platform/Messages.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace zentrel {

// The task: runs to its end and reports percentages through Progress.
using TProcRef = std::function<void(const TOnProgress& Progress)>;

class TExecutor : public QDialog {
public:
    static constexpr unsigned WM_TERMINATED = WM_USER + 1;    // 1025: task ended, wParam 1 after an error
    static constexpr unsigned WM_SHOWPROGRESS = WM_USER + 2;  // 1026: show progresscount

    explicit TExecutor(QWidget* parent = nullptr);
    ~TExecutor() override;

    // Runs MainProc and shows the dialog modally until it ends. True unless
    // the operator aborted or MainProc raised an error.
    bool Execute(const QString& aTaskName, TProcRef MainProc);

    void reject() override;

    QLabel* TaskName;
    QProgressBar* ProgressBar;
    QPushButton* CancelBtn;
    bool WasAborted = false;
    std::atomic<int> progresscount{0};
    bool Terminated = false;

private:
    void CancelBtnClick();
    void WMTerminated(WPARAM wParam);
    void WMShowProgess();
    LRESULT WndProc(unsigned msg, WPARAM wParam, LPARAM lParam);

    std::unique_ptr<TMessageWindow> FWindow;
    bool FRunning = false;
    bool FFailed = false;
};

}  // namespace zentrel
