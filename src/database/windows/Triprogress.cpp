/*
 * Keeps a count of open levels that decides when the window appears, how many bars it shows and
 * when it goes away. The first level disables the other windows and remembers which ones, and the
 * last one to close enables them again. Stop only sets a flag and notes the level count; the timer
 * later compares the counts to see whether work has ended since. Events run inside Progress, so
 * Stop and the timer can act in the middle of an operation.
 */
#include "database/windows/Triprogress.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "platform/Dialogs.h"
#include "platform/Exceptions.h"

namespace zentrel {

namespace {

std::unique_ptr<TTriprogress> TheTriprogress;

QProgressBar* LimeBar(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: #00FF00; }"));
    return bar;
}

}  // namespace

TTriprogress::TTriprogress(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Progress"));
    Label1 = new QLabel(QStringLiteral("Plate"), this);
    Label2 = new QLabel(QStringLiteral("Class"), this);
    Label3 = new QLabel(QStringLiteral("Model"), this);
    Plate = LimeBar(this);
    Clas_s = LimeBar(this);
    Model = LimeBar(this);
    Button1 = new QPushButton(QStringLiteral("Stop"), this);
    Timer = new QTimer(this);
    Timer->setInterval(TimerInterval);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });

    auto* layout = new QGridLayout(this);
    layout->setAlignment(Qt::AlignTop);
    layout->setVerticalSpacing(8);
    layout->addWidget(Label1, 0, 0);
    layout->addWidget(Plate, 1, 0);
    layout->addWidget(Button1, 1, 1);
    layout->addWidget(Label2, 2, 0);
    layout->addWidget(Clas_s, 3, 0);
    layout->addWidget(Label3, 4, 0);
    layout->addWidget(Model, 5, 0);
    layout->setColumnStretch(0, 1);
    setMinimumHeight(0);
    resize(420, OneBarHeight);
}

// Covers destruction while a level is open, which would otherwise leave the other windows
// disabled.
TTriprogress::~TTriprogress() { EnableOtherWindows(); }

// A new level is a sign of progress, so the pending question is cancelled. Levels beyond the third
// are counted but change nothing on screen.
void TTriprogress::ShowModalish() {
    Timer->stop();
    ++FShownCount;
    if (FShownCount == 1) {
        Abort = false;
        ShowBars(1, OneBarHeight);
        DisableOtherWindows();
        show();
    } else if (FShownCount == 2) {
        ShowBars(2, TwoBarsHeight);
    } else if (FShownCount == 3) {
        ShowBars(3, ThreeBarsHeight);
    }
}

// The bars of the levels open, and a height that holds just them.
void TTriprogress::ShowBars(int count, int height) {
    Label2->setVisible(count >= 2);
    Clas_s->setVisible(count >= 2);
    Label3->setVisible(count >= 3);
    Model->setVisible(count >= 3);
    setFixedHeight(height);
}

void TTriprogress::HideModalish() {
    --FShownCount;
    if (FShownCount == 0) {
        // The others are enabled before this window hides, so that one of them can take over the
        // activation.
        EnableOtherWindows();
        hide();
    } else if (FShownCount < 0) {
        // Answering No closes a level that its operation closes again later: with one level open
        // the count goes 1, 0, -1 and is set back to 0 here.
        FShownCount = 0;
    }
}

void TTriprogress::Progress(int BarNum, int Index, int Count) {
    // Event handlers run here may call Progress again; the flag stops that from nesting. They may
    // also change Abort and the level count before this returns.
    if (!FProcessing) {
        FProcessing = true;
        QCoreApplication::processEvents();
        FProcessing = false;
    }
    QProgressBar* bar = Bar(BarNum);
    if (!bar) return;
    // Index counts from 0, so item 4 of 10 gives 5 * 100 / 10 = 50 and the last item gives 100.
    bar->setValue(Count != 0 ? (Index + 1) * 100 / Count : Index);
}

QProgressBar* TTriprogress::Bar(int BarNum) const {
    switch (BarNum) {
        case 1: return Plate;
        case 2: return Clas_s;
        case 3: return Model;
        default: return nullptr;
    }
}

void TTriprogress::Button1Click() {
    FSavedShowCount = FShownCount;
    Abort = true;
    Timer->start();
}

void TTriprogress::TimerTimer() {
    // Stopped while the question is open, because its event loop would deliver further ticks and
    // stack up more questions.
    Timer->stop();
    // An equal count means no level has closed since Stop. After a No the count differs, so the
    // question does not return until Stop is pressed again.
    if (FShownCount == FSavedShowCount && FShownCount > 0) {
        if (MessageDlg(QStringLiteral("Keep waiting?"), TMsgDlgType::mtConfirmation, mbYes | mbNo) == mrNo) {
            HideModalish();
        }
    }
    if (FShownCount != 0) Timer->start();
}

void TTriprogress::DisableOtherWindows() {
    FWindowList.clear();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Windows that were already disabled are left out, so they are not enabled by mistake at
        // the end.
        if (window == this || !window->isEnabled()) continue;
        window->setEnabled(false);
        FWindowList.emplace_back(window);
    }
}

void TTriprogress::EnableOtherWindows() {
    // A window may be deleted while the work runs; its QPointer is then null and is skipped.
    for (const QPointer<QWidget>& window : FWindowList) {
        if (window) window->setEnabled(true);
    }
    FWindowList.clear();
}

void CreateTriprogress() {
    if (!TheTriprogress) TheTriprogress = std::make_unique<TTriprogress>();
}

void FreeTriprogress() { TheTriprogress.reset(); }

TTriprogress& Triprogress() {
    if (!TheTriprogress) throw EAssertionFailed(QStringLiteral("The progress window is not created"));
    return *TheTriprogress;
}

}  // namespace zentrel
