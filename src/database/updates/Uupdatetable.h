#pragma once
// The "Update Table" window of a schema-update run. Execute sums the rows of
// the listed tables for the bar's maximum, notes the server's inserted-rows
// count, starts TUpdateThread and shows itself modally. Every timer tick
// moves the bar to the count's growth since the start; once the thread is
// done, the close button is enabled and a countdown of 15 ticks closes the
// window unless the button does first. The window cannot be closed before
// the thread is done.
//
// The ticks come from Timer (1000 ms); OnTimer is the tick itself, so a
// caller can drive the window without waiting on the clock. Shown, when
// set, is called from inside the modal loop once the window shows.
//
// Threads: main thread; only the worker runs elsewhere.

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>

#include "database/updates/SchemaUpdates.h"
#include "database/updates/UpdateThread.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace zentrel {

class TMysqlCustom;

class Tupdatetable : public QDialog {
public:
    static constexpr int CountDownTicks = 15;

    explicit Tupdatetable(QWidget* parent = nullptr);
    ~Tupdatetable() override;

    // Runs the statements of M on the database Connection is on, reached at
    // Port. Returns the statements that failed.
    TUpdateFailures Execute(TMysqlCustom& Connection, const TUpdateStatements& M, int Port);
    void OnTimer();
    // Closing is refused until the worker is done.
    void reject() override;

    HWND Handle() const { return FWindow->Handle(); }
    bool Done() const { return FProgress && FProgress->Done; }
    // Waits for the worker; true when it finished within the timeout.
    bool WaitDone(std::chrono::milliseconds timeout) const;
    int64_t total() const { return Ftotal; }
    int64_t start() const { return Fstart; }
    int CountDown() const { return FCountDown; }

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPushButton* closebtn = nullptr;
    QTimer* Timer = nullptr;
    std::function<void(Tupdatetable&)> Shown;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    LRESULT WndProc(unsigned msg, WPARAM wParam, LPARAM lParam);
    int64_t RowTotal();
    void ShowProgress();

    std::unique_ptr<TMessageWindow> FWindow;
    TMysqlCustom* Conn = nullptr;
    TUpdateStatements Mat;
    std::shared_ptr<TUpdateProgress> FProgress;
    int64_t Ftotal = 0;
    int64_t Fstart = 0;
    int FCountDown = 0;
    bool FReading = false;
};

// The program-wide window, made after the hidden main window and freed after
// the message loop; updatetable() raises EAssertionFailed outside that time.
void CreateUpdatetable();
void FreeUpdatetable();
Tupdatetable& updatetable();

}  // namespace zentrel
