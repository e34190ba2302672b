#pragma once
// The window of TProgressWndThread: a title label that ends in an ellipsis
// when too long, a bar with the range 0 to 1000 and an optional Cancel
// button, always on top and shown without taking the focus.
//
// Threads: the form lives on the main thread. The owner of the progress
// window reaches it through a TProgressLink: directly when the owner is the
// main thread, else by queuing changes in the link and posting
// WM_APPLYCHANGES to the form's handle. Cancel and close requests set
// Cancelled in the link.

#include <QString>
#include <QWidget>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

#include "core/threads/ManualResetEvent.h"
#include "platform/Messages.h"

class QProgressBar;
class QPushButton;

namespace zentrel {

struct TProgressChange {
    enum TKind { pcTitle, pcText, pcBar, pcEnableCancel };
    TKind Kind = pcBar;
    QString Text;
    int Bar = 0;
};

// What the owner and the form share; it outlives whichever goes first.
struct TProgressLink {
    std::mutex Lock;
    std::deque<TProgressChange> Pending;  // changes posted from another thread
    bool OwnerGone = false;
    std::atomic<HWND> Wnd{0};  // 0 while the form does not exist
    std::atomic<bool> Cancelled{false};
    TManualResetEvent Ready;
};

class TEllipsisLabel;

class TProgressForm : public QWidget {
public:
    static constexpr unsigned WM_CLOSEPROGRESS = 0x8000 + 1;  // WM_APP + 1: close the window
    static constexpr unsigned WM_APPLYCHANGES = 0x8000 + 2;   // take the queued changes
    static constexpr int BarRange = 1000;

    TProgressForm(const QString& ATitle, bool AShowCancel, std::shared_ptr<TProgressLink> link);
    ~TProgressForm() override;

    HWND Handle() const { return FWindow->Handle(); }
    void Apply(const TProgressChange& change);

    QString LabelText() const;
    int BarPosition() const;
    QPushButton* CancelButton() const { return FBtnWnd; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    int Scaled(int size) const;
    void CancelClick();
    LRESULT WndProc(unsigned msg, WPARAM wParam, LPARAM lParam);

    std::shared_ptr<TProgressLink> FLink;
    std::unique_ptr<TMessageWindow> FWindow;
    TEllipsisLabel* FLabelWnd = nullptr;
    QProgressBar* FBarWnd = nullptr;
    QPushButton* FBtnWnd = nullptr;  // null without Cancel
};

}  // namespace zentrel
