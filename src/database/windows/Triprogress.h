#pragma once
// TTriprogress: the "Progress" window of long database operations (saving,
// loading and copying plates, classes and models). Three lime bars, one per
// level of the data: Plate, Clas_s (class) and Model. Each operation opens a
// nesting level with ShowModalish and closes it with HideModalish on every
// path; the window shows one, two or three bars for one, two or three levels.
// While it is up, every other top-level window of the program is disabled.
//
// Stop sets Abort, which the operations read between items; Abort is cleared
// only when the window is first shown again. Three seconds after Stop, and
// every three seconds after, Timer asks "Keep waiting?" when no operation has
// ended since; No closes one level. TimerTimer is the tick itself, so a test
// drives it without waiting on the clock.
//
// Progress processes pending events so that the window repaints and Stop can
// be pressed during the work; a Progress called from inside that processing
// does not process again.
//
// Threads: main thread only. The program-wide instance is made by
// CreateTriprogress and freed by FreeTriprogress.

#include <QPointer>
#include <QWidget>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace zentrel {

class TTriprogress : public QWidget {
public:
    static constexpr int TimerInterval = 3000;
    static constexpr int OneBarHeight = 114;
    static constexpr int TwoBarsHeight = 165;
    static constexpr int ThreeBarsHeight = 217;

    explicit TTriprogress(QWidget* parent = nullptr);
    ~TTriprogress() override;

    void ShowModalish();
    void HideModalish();
    // Bar 1, 2 or 3: (Index + 1) * 100 div Count, or Index itself when Count is 0.
    void Progress(int BarNum, int Index, int Count);
    void Button1Click();
    void TimerTimer();

    int ShownCount() const { return FShownCount; }

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QProgressBar* Plate = nullptr;
    QProgressBar* Clas_s = nullptr;
    QProgressBar* Model = nullptr;
    QPushButton* Button1 = nullptr;
    QTimer* Timer = nullptr;
    bool Abort = false;

private:
    QProgressBar* Bar(int BarNum) const;
    void ShowBars(int count, int height);
    void DisableOtherWindows();
    void EnableOtherWindows();

    int FShownCount = 0;
    int FSavedShowCount = 0;
    std::vector<QPointer<QWidget>> FWindowList;
    bool FProcessing = false;
};

void CreateTriprogress();
void FreeTriprogress();
// The program-wide window; raises EAssertionFailed before CreateTriprogress.
TTriprogress& Triprogress();

// Opens one nesting level of the program-wide window and closes it when the
// scope ends, however it ends.
class TTriprogressLevel {
public:
    TTriprogressLevel() { Triprogress().ShowModalish(); }
    ~TTriprogressLevel() { Triprogress().HideModalish(); }
    TTriprogressLevel(const TTriprogressLevel&) = delete;
    TTriprogressLevel& operator=(const TTriprogressLevel&) = delete;
};

}  // namespace zentrel
