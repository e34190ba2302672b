#include "platform/Messages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <exception>
#include <future>
#include <mutex>
#include <unordered_map>

#include "platform/Dialogs.h"
#include "platform/ThreadHandoff.h"

namespace zentrel {

namespace {

const QEvent::Type kMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class TMessageEvent : public QEvent {
public:
    TMessageEvent(unsigned m, WPARAM w, LPARAM l)
        : QEvent(kMessageEvent), msg(m), wParam(w), lParam(l) {}
    // A sent message carries the promise of its result; when the event is
    // dropped undelivered (its window closed) the sender receives 0.
    ~TMessageEvent() override {
        if (reply && !answered) reply->set_value(0);
    }
    void Answer(LRESULT value) {
        if (reply) reply->set_value(value);
        answered = true;
    }
    unsigned msg;
    WPARAM wParam;
    LPARAM lParam;
    std::promise<LRESULT>* reply = nullptr;
    bool answered = false;
};

// Handles are never reused while the process runs, so a stale handle can
// never reach a newer window.
struct TRegistry {
    std::mutex lock;
    std::unordered_map<HWND, TMessageWindow*> windows;
    HWND next = 1;
};

TRegistry& Registry() {
    static TRegistry registry;
    return registry;
}

}  // namespace

// An error cannot travel through the event loop (it would end the process),
// so a handler's error is shown to the operator as the desktop shows an
// unhandled error of a window, and the message answers 0.
void ReportHandlerError(const QString& text) {
    MessageDlg(text, TMsgDlgType::mtError, mbOK);
}

TMessageWindow::TMessageWindow(TMessageHandler handler, QObject* parent)
    : QObject(parent), FHandler(std::move(handler)) {
    auto& r = Registry();
    std::lock_guard guard(r.lock);
    FHandle = r.next++;
    r.windows[FHandle] = this;
}

TMessageWindow::~TMessageWindow() {
    // Once unregistered no new post can reach this object; Qt drops the
    // events already queued for it when it is destroyed.
    auto& r = Registry();
    std::lock_guard guard(r.lock);
    r.windows.erase(FHandle);
}

LRESULT TMessageWindow::Dispatch(unsigned msg, WPARAM wParam, LPARAM lParam) {
    return FHandler ? FHandler(msg, wParam, lParam) : 0;
}

bool TMessageWindow::event(QEvent* e) {
    TakeOver(e);
    if (e->type() != kMessageEvent) return QObject::event(e);
    auto* m = static_cast<TMessageEvent*>(e);
    LRESULT result = 0;
    try {
        result = Dispatch(m->msg, m->wParam, m->lParam);
    } catch (const std::exception& error) {
        ReportHandlerError(QString::fromUtf8(error.what()));
    } catch (...) {
        ReportHandlerError(QStringLiteral("unknown error"));
    }
    m->Answer(result);
    return true;
}

bool PostMessage(HWND handle, unsigned msg, WPARAM wParam, LPARAM lParam) {
    auto& r = Registry();
    std::lock_guard guard(r.lock);
    auto it = r.windows.find(handle);
    if (it == r.windows.end()) return false;
    auto* event = new TMessageEvent(msg, wParam, lParam);
    HandOver(event);
    QCoreApplication::postEvent(it->second, event);
    return true;
}

bool IsWindow(HWND handle) {
    auto& r = Registry();
    std::lock_guard guard(r.lock);
    return r.windows.count(handle) != 0;
}

LRESULT SendMessage(HWND handle, unsigned msg, WPARAM wParam, LPARAM lParam) {
    std::promise<LRESULT> reply;
    auto answer = reply.get_future();
    TMessageWindow* local = nullptr;
    {
        auto& r = Registry();
        std::lock_guard guard(r.lock);
        auto it = r.windows.find(handle);
        if (it == r.windows.end()) return 0;
        if (it->second->thread() == QThread::currentThread()) {
            local = it->second;  // only this thread can destroy it
        } else {
            auto* event = new TMessageEvent(msg, wParam, lParam);
            event->reply = &reply;
            HandOver(event);
            QCoreApplication::postEvent(it->second, event);
        }
    }
    if (local) return local->Dispatch(msg, wParam, lParam);
    return answer.get();
}

bool IsMainThread() {
    auto* app = QCoreApplication::instance();
    return app == nullptr || app->thread() == QThread::currentThread();
}

void Synchronize(const std::function<void()>& f) {
    if (IsMainThread()) {
        f();
        return;
    }
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            try {
                f();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure) std::rethrow_exception(failure);
}

}  // namespace zentrel
