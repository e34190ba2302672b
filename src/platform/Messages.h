#pragma once
// Window handles and messages between threads and windows.
//
// A TMessageWindow owns an integer handle in a process-wide registry and a
// handler for the messages sent to it. PostMessage may be called from any
// thread: the message is queued and delivered, in posting order, on the thread
// that owns the window (through its Qt event loop). A post to a handle that is
// closed returns false and is dropped. SendMessage delivers synchronously.
// An error raised by a handler of a posted or cross-thread message is shown
// in an error message box and the message answers 0; the program goes on.
// The numbers of messages between modules are in MessageNumbers.h.

#include <QObject>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/MessageNumbers.h"

namespace zentrel {

using HWND = int;  // 0 is no window
using WPARAM = intptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

using TMessageHandler = std::function<LRESULT(unsigned msg, WPARAM wParam, LPARAM lParam)>;

class TMessageWindow : public QObject {
public:
    // Registers a new handle; messages are delivered on the calling thread.
    explicit TMessageWindow(TMessageHandler handler, QObject* parent = nullptr);
    ~TMessageWindow() override;
    TMessageWindow(const TMessageWindow&) = delete;
    TMessageWindow& operator=(const TMessageWindow&) = delete;

    HWND Handle() const { return FHandle; }
    LRESULT Dispatch(unsigned msg, WPARAM wParam, LPARAM lParam);

protected:
    bool event(QEvent* e) override;

private:
    HWND FHandle;
    TMessageHandler FHandler;
};

// Shows a handler's error in an error box; the program goes on.
void ReportHandlerError(const QString& text);

bool PostMessage(HWND handle, unsigned msg, WPARAM wParam = 0, LPARAM lParam = 0);
// Delivers at once and returns the handler's result; 0 for a closed handle.
// From another thread it waits until the owning thread has handled it.
LRESULT SendMessage(HWND handle, unsigned msg, WPARAM wParam = 0, LPARAM lParam = 0);
bool IsWindow(HWND handle);

struct TPostedMessage {
    WPARAM wParam;
    LPARAM lParam;
};
// Takes the window's posted, not yet delivered messages numbered msg for
// which match holds out of its queue; every other message stays, in its
// order. Answers the taken ones, oldest first. match runs under the lock of
// the window registry: it must be short and must not post or send.
std::vector<TPostedMessage> RemovePostedMessages(HWND handle, unsigned msg,
                                                 const std::function<bool(WPARAM, LPARAM)>& match);

// Runs f on the main thread and waits for it; an exception thrown by f is
// raised again in the caller. On the main thread f runs directly.
void Synchronize(const std::function<void()>& f);
bool IsMainThread();

}  // namespace zentrel
