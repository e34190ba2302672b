#include "platform/Messages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <exception>
#include <future>
#include <algorithm>
#include <deque>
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
    bool removed = false;  // taken out of the queue by RemovePostedMessages
};

// Handles are never reused while the process runs, so a stale handle can
// never reach a newer window. Qt cannot take one chosen event out of its
// queue, so each window's posted, undelivered messages are listed here too:
// a message taken out is marked and skipped when Qt delivers it.
struct TRegistry {
    std::mutex lock;
    std::unordered_map<HWND, TMessageWindow*> windows;
    std::unordered_map<HWND, std::deque<TMessageEvent*>> posted;
    HWND next = 1;
};

TRegistry& Registry() {
    static TRegistry registry;
    return registry;
}

// Takes the delivered event off its window's list; false when it was removed.
bool Deliverable(HWND handle, TMessageEvent* event) {
    auto& r = Registry();
    std::lock_guard guard(r.lock);
    auto list = r.posted.find(handle);
    if (list != r.posted.end()) {
        auto& queue = list->second;
        queue.erase(std::remove(queue.begin(), queue.end(), event), queue.end());
    }
    return !event->removed;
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
    r.posted.erase(FHandle);
}

LRESULT TMessageWindow::Dispatch(unsigned msg, WPARAM wParam, LPARAM lParam) {
    return FHandler ? FHandler(msg, wParam, lParam) : 0;
}

bool TMessageWindow::event(QEvent* e) {
    TakeOver(e);
    if (e->type() != kMessageEvent) return QObject::event(e);
    auto* m = static_cast<TMessageEvent*>(e);
    if (!m->reply && !Deliverable(FHandle, m)) return true;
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
    r.posted[handle].push_back(event);
    HandOver(event);
    QCoreApplication::postEvent(it->second, event);
    return true;
}

std::vector<TPostedMessage> RemovePostedMessages(HWND handle, unsigned msg,
                                                 const std::function<bool(WPARAM, LPARAM)>& match) {
    std::vector<TPostedMessage> taken;
    auto& r = Registry();
    std::lock_guard guard(r.lock);
    auto list = r.posted.find(handle);
    if (list == r.posted.end()) return taken;
    auto& queue = list->second;
    const auto keep = std::stable_partition(queue.begin(), queue.end(), [&](TMessageEvent* event) {
        return event->msg != msg || !match(event->wParam, event->lParam);
    });
    for (auto it = keep; it != queue.end(); ++it) {
        (*it)->removed = true;
        taken.push_back({(*it)->wParam, (*it)->lParam});
    }
    queue.erase(keep, queue.end());
    return taken;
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
