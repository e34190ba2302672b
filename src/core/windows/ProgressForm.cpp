/*
 * Shows the progress of a long task and passes the operator's cancel request back through a shared
 * link. A change reaches Apply in one of two ways: by a direct call on the main thread, or from
 * the link's queue when WM_APPLYCHANGES arrives. The form closes on WM_CLOSEPROGRESS or when its
 * owner deletes it, and not at the operator's wish.
 */
#include "core/windows/ProgressForm.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace zentrel {

// A one-line text that ends in an ellipsis when it does not fit.
class TEllipsisLabel : public QWidget {
public:
    using QWidget::QWidget;
    void SetText(const QString& text) {
        FText = text;
        update();
    }
    QString Text() const { return FText; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QString shown = fontMetrics().elidedText(FText, Qt::ElideRight, width());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }

private:
    QString FText;
};

TProgressForm::TProgressForm(const QString& ATitle, bool AShowCancel,
                             std::shared_ptr<TProgressLink> link)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowStaysOnTopHint),
      FLink(std::move(link)) {
    setObjectName(QStringLiteral("SorvelProgressWnd"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(ATitle);
    const int w = Scaled(380);
    // Without Cancel the height drops from 104 to 64 units, the space taken by the button row.
    setFixedSize(w, Scaled(AShowCancel ? 104 : 64));
    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSize(9);
    setFont(font);

    FLabelWnd = new TEllipsisLabel(this);
    FLabelWnd->setObjectName(QStringLiteral("Label"));
    FLabelWnd->setGeometry(Scaled(16), Scaled(12), w - Scaled(32), Scaled(18));
    FLabelWnd->SetText(ATitle);

    FBarWnd = new QProgressBar(this);
    FBarWnd->setObjectName(QStringLiteral("Bar"));
    FBarWnd->setGeometry(Scaled(16), Scaled(36), w - Scaled(32), Scaled(17));
    FBarWnd->setRange(0, BarRange);
    FBarWnd->setValue(0);
    FBarWnd->setTextVisible(false);

    if (AShowCancel) {
        FBtnWnd = new QPushButton(QStringLiteral("Cancel"), this);
        FBtnWnd->setObjectName(QStringLiteral("CancelButton"));
        FBtnWnd->setGeometry(w - Scaled(16 + 90), Scaled(64), Scaled(90), Scaled(26));
        connect(FBtnWnd, &QPushButton::clicked, this, [this] { CancelClick(); });
    }

    // The message window gives other threads a handle to post to; its messages come back through
    // WndProc.
    FWindow = std::make_unique<TMessageWindow>(
        [this](unsigned msg, WPARAM wParam, LPARAM lParam) { return WndProc(msg, wParam, lParam); });
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    show();
}

// Zero in the link tells the owner that no form exists, so later calls send nothing.
TProgressForm::~TProgressForm() {
    FLink->Wnd = 0;
}

// Converts a size meant for 96 dpi to the screen's dpi, rounding half up: at 120 dpi 18 becomes
// (18 * 120 + 48) / 96 = 23.
int TProgressForm::Scaled(int size) const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? qRound(screen->logicalDotsPerInchX()) : 96;
    return (size * dpi + 48) / 96;
}

void TProgressForm::Apply(const TProgressChange& change) {
    switch (change.Kind) {
        case TProgressChange::pcTitle:
            setWindowTitle(change.Text);
            break;
        case TProgressChange::pcText:
            FLabelWnd->SetText(change.Text);
            break;
        case TProgressChange::pcBar:
            FBarWnd->setValue(std::clamp(change.Bar, 0, BarRange));
            break;
        // Undoes CancelClick after a restart; a form built without Cancel ignores it.
        case TProgressChange::pcEnableCancel:
            if (FBtnWnd) {
                FBtnWnd->setEnabled(true);
                FBtnWnd->setText(QStringLiteral("Cancel"));
            }
            break;
    }
}

QString TProgressForm::LabelText() const {
    return FLabelWnd->Text();
}

int TProgressForm::BarPosition() const {
    return FBarWnd->value();
}

// The button stays disabled until pcEnableCancel, so one request is made per run.
void TProgressForm::CancelClick() {
    FLink->Cancelled = true;
    FBtnWnd->setEnabled(false);
    FBtnWnd->setText(QStringLiteral("Cancelling..."));
}

void TProgressForm::closeEvent(QCloseEvent* event) {
    // Closing asks to cancel; the owner closes the window when its work ends.
    FLink->Cancelled = true;
    event->ignore();
}

// Runs on the main thread for messages posted to the handle; the parameters carry nothing, as the
// data lies in the link.
LRESULT TProgressForm::WndProc(unsigned msg, WPARAM, LPARAM) {
    if (msg == WM_CLOSEPROGRESS) {
        // Deletion waits for the event loop because this handler is called from FWindow, which the
        // form owns.
        deleteLater();
    } else if (msg == WM_APPLYCHANGES) {
        // The queue is swapped out under the lock and applied after it, so the owner is not held
        // up by widget work. One message may take several changes; the messages that follow then
        // find an empty queue.
        std::deque<TProgressChange> changes;
        {
            std::lock_guard guard(FLink->Lock);
            changes.swap(FLink->Pending);
        }
        for (const auto& change : changes) Apply(change);
    }
    return 0;
}

}  // namespace zentrel
