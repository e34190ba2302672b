/*
 * Runs a task on its own thread while the main thread stays in the dialog's modal loop. The task
 * thread touches no widget: it stores the percentage in the atomic progresscount and posts
 * messages to FWindow, whose handler WndProc updates the dialog on the main thread. The end
 * message closes the dialog or leaves it open on an error, and Execute then joins the thread and
 * reads the flags.
 */
#include "core/windows/Executioner.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <thread>

#include "core/services/ErrorMessages.h"
#include "core/text/ExceptionText.h"
#include "core/threads/UMultiThread.h"

namespace zentrel {

namespace {

// The task thread: runs the task and reports to the dialog how it ended.
struct TExecThread {
    QString TaskName;
    TProcRef Proc;
    TOnProgress Progress;
    HWND Executor;

    void Execute() const {
        WPARAM failed = 0;
        // Catches everything, because an exception leaving a std::thread ends the process, and
        // because the message below must be posted on failure too, or the dialog would wait for
        // ever.
        try {
            Proc(Progress);
        } catch (...) {
            ShowError(QStringLiteral("Task \"%1\" failed: %2")
                          .arg(TaskName, ExceptionText(std::current_exception())));
            failed = 1;
        }
        PostMessage(Executor, TExecutor::WM_TERMINATED, failed);
    }
};

}  // namespace

TExecutor::TExecutor(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Executor"));
    TaskName = new QLabel(this);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setRange(0, 100);
    CancelBtn = new QPushButton(QStringLiteral("Abort"), this);
    CancelBtn->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TaskName);
    layout->addWidget(ProgressBar);
    layout->addWidget(CancelBtn, 0, Qt::AlignHCenter);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    FWindow = std::make_unique<TMessageWindow>(
        [this](unsigned msg, WPARAM wParam, LPARAM lParam) { return WndProc(msg, wParam, lParam); });
}

TExecutor::~TExecutor() = default;

bool TExecutor::Execute(const QString& aTaskName, TProcRef MainProc) {
    WasAborted = false;
    Terminated = false;
    FFailed = false;
    TaskName->setText(aTaskName);
    ProgressBar->setValue(0);
    const HWND handle = FWindow->Handle();
    TOnProgress progress = [this, handle](int n) {
        // The value is stored before the post, so the handler shows the latest one; several posts
        // may show the same number.
        progresscount = n;
        PostMessage(handle, WM_SHOWPROGRESS);
    };
    FRunning = true;
    std::thread task(&TExecThread::Execute,
                     TExecThread{aTaskName, std::move(MainProc), std::move(progress), handle});
    exec();
    // The thread may still be finishing after its last post, and a std::thread destroyed unjoined
    // ends the process.
    task.join();
    return !WasAborted && !FFailed;
}

void TExecutor::reject() {
    // Esc and the close box arrive here. While the task runs they only ask for an abort; the
    // dialog stays until WM_TERMINATED.
    if (FRunning)
        CancelBtnClick();
    else
        QDialog::reject();
}

void TExecutor::CancelBtnClick() {
    if (!FRunning) {
        // The task has ended with an error; the dialog was left open to show it.
        QDialog::reject();
        return;
    }
    if (TMultiThread* pool = SharedPool()) pool->Aborted = true;
    Terminated = true;
    WasAborted = true;
}

void TExecutor::WMTerminated(WPARAM wParam) {
    // Cleared first, so that after an error the next Abort or close really closes the dialog.
    FRunning = false;
    if (wParam == 1) {
        FFailed = true;
        TaskName->setText(TaskName->text() + QStringLiteral("  ERROR!!!"));
        return;
    }
    done(Terminated ? QDialog::Rejected : QDialog::Accepted);
}

void TExecutor::WMShowProgess() {
    ProgressBar->setValue(progresscount);
}

LRESULT TExecutor::WndProc(unsigned msg, WPARAM wParam, LPARAM) {
    if (msg == WM_TERMINATED)
        WMTerminated(wParam);
    else if (msg == WM_SHOWPROGRESS)
        WMShowProgess();
    return 0;
}

}  // namespace zentrel
