/*
 * Drives one schema-update run from the main thread. Execute measures the work, starts the worker
 * and stays in a modal loop until the run is over. Two channels bring the worker's state here:
 * posted row messages, which WndProc turns into label texts, and the shared progress object, which
 * the timer polls for the end. The bar is measured apart from both, by counting rows over the
 * caller's connection, so Conn has to stay valid for the whole modal loop.
 */
#include "database/updates/Uupdatetable.h"
#include "platform/LongLivedWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "database/connection/MysqlCustom.h"
#include "platform/AnsiCodec.h"
#include "platform/Dialogs.h"

namespace zentrel {

Tupdatetable::Tupdatetable(QWidget* parent)
    : QDialog(parent),
      FWindow(std::make_unique<TMessageWindow>(
          [this](unsigned msg, WPARAM wParam, LPARAM lParam) { return WndProc(msg, wParam, lParam); })) {
    setWindowTitle(QStringLiteral("Update Table"));
    Label1 = new QLabel(QStringLiteral("Table"), this);
    Label2 = new QLabel(QStringLiteral("Statement"), this);
    Label2->setWordWrap(true);
    Label3 = new QLabel(this);
    Label3->hide();
    ProgressBar = new QProgressBar(this);
    closebtn = new QPushButton(QStringLiteral("Close"), this);
    closebtn->setEnabled(false);
    Timer = new QTimer(this);
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, [this] { OnTimer(); });
    connect(closebtn, &QPushButton::clicked, this, [this] { accept(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Label3);
    buttons->addStretch();
    buttons->addWidget(closebtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(ProgressBar);
    layout->addLayout(buttons);
    setMinimumWidth(480);
}

Tupdatetable::~Tupdatetable() = default;

// The order matters: the total and the starting count are read before the worker exists, so rows
// it inserts count as growth. Without a selected database it returns an empty list before any of
// this starts.
TUpdateFailures Tupdatetable::Execute(TMysqlCustom& Connection, const TUpdateStatements& M, int Port) {
    if (!Connection.ConnectedToDB()) {
        MessageDlg(QStringLiteral("Select DATABASE"), TMsgDlgType::mtError, mbOK);
        return {};
    }
    Conn = &Connection;
    Mat = M;
    closebtn->setEnabled(false);
    setWindowTitle("Updating " + FromAnsi(Connection.DBName()));
    Ftotal = RowTotal();
    Fstart = InsertedRowsCount(Connection);
    // The maximum is at least 1 because Qt shows a range of 0 to 0 as a busy indicator, and at
    // most the largest int because the bar holds ints while the row total has 64 bits.
    ProgressBar->setRange(0, static_cast<int>(std::clamp<int64_t>(Ftotal, 1, std::numeric_limits<int>::max())));
    ProgressBar->setValue(0);
    // Each run gets a fresh object, so Done starts as false and the failures of an earlier run are
    // gone.
    FProgress = std::make_shared<TUpdateProgress>();
    FCountDown = CountDownTicks;
    Label3->hide();
    TUpdateFailures failures;
    {
        // The worker lives in this block: its destructor at the closing brace joins the thread, so
        // the failures are taken below when nothing can add to them any more.
        TUpdateThread thread({Connection.Host(), Connection.DBName(), Connection.User(), Connection.Password(), Port},
                             Mat, FProgress, Handle());
        Timer->start();
        exec();
        Timer->stop();
    }
    failures = FProgress->TakeFailures();
    Conn = nullptr;
    return failures;
}

bool Tupdatetable::WaitDone(std::chrono::milliseconds timeout) const {
    return FProgress && FProgress->Finished.WaitFor(timeout);
}

// Each entry of Mat is one statement, so a table of 100 rows listed twice adds 200. A query
// without a result adds nothing.
int64_t Tupdatetable::RowTotal() {
    int64_t sum = 0;
    for (const TUpdateRow& row : Mat) {
        const TMysqlResult rows = Conn->Select("select count(*) from " + row.Table);
        if (!rows.empty()) sum += rows[0][0].toLongLong();
    }
    return sum;
}

// After the end the label shows 15 on the first tick and 1 on the fifteenth, where the counter
// reaches 0 and the dialog accepts itself.
void Tupdatetable::OnTimer() {
    if (!FProgress) return;
    if (FProgress->Done) {
        closebtn->setEnabled(true);
        Label3->setText(QString::number(FCountDown));
        Label3->show();
        if (--FCountDown < 1) {
            Timer->stop();
            accept();
        }
        return;
    }
    ShowProgress();
}

// A tick that comes while the previous reading is still under way (the
// reading may process events) does nothing.
void Tupdatetable::ShowProgress() {
    if (FReading || !Conn) return;
    FReading = true;
    const int64_t grown = InsertedRowsCount(*Conn) - Fstart;
    // With a start of 1000, a count of 1150 and a maximum of 200 the bar stands at 150. The clamp
    // matters because QProgressBar ignores a value outside its range.
    ProgressBar->setValue(static_cast<int>(std::clamp<int64_t>(grown, 0, ProgressBar->maximum())));
    FReading = false;
}

// The row index comes from a message, so it is checked against Mat before use; other messages and
// indexes past the end are answered with 0 and change nothing.
LRESULT Tupdatetable::WndProc(unsigned msg, WPARAM wParam, LPARAM) {
    if (msg != WM_UPDATEROW || wParam < 0 || static_cast<size_t>(wParam) >= Mat.size()) return 0;
    const TUpdateRow& row = Mat[static_cast<size_t>(wParam)];
    Label1->setText("Table:     " + FromAnsi(row.Table));
    Label2->setText("Statement: " + FromAnsi(row.Clauses));
    return 0;
}

void Tupdatetable::closeEvent(QCloseEvent* event) {
    if (Done()) {
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}

void Tupdatetable::reject() {
    if (Done()) QDialog::reject();
}

void Tupdatetable::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (Shown) QTimer::singleShot(0, this, [this] { Shown(*this); });
}

namespace {
TLongLivedWindow<Tupdatetable> TheUpdatetable("update-table window");
}  // namespace

void CreateUpdatetable() { TheUpdatetable.Create(); }

void FreeUpdatetable() { TheUpdatetable.Free(); }

Tupdatetable& updatetable() { return TheUpdatetable.Get(); }

}  // namespace zentrel
