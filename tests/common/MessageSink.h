#pragma once
// A window that records the messages posted to it, for tests of code that
// reports by message.

#include <memory>
#include <mutex>
#include <vector>

#include "platform/Messages.h"

namespace zentrel::test {

struct TRecordedMessage {
    unsigned Msg;
    WPARAM WParam;
    LPARAM LParam;
};

class TMessageSink {
public:
    TMessageSink();
    HWND Handle() const { return FWindow->Handle(); }
    std::vector<TRecordedMessage> Messages() const;
    // Pumps the main thread's events until `count` messages (of number msg,
    // or of any number when msg is 0) have arrived or the time-out passed.
    bool PumpUntilMessages(int count, unsigned msg = 0,
                           std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    int Count(unsigned msg) const;
    mutable std::mutex FLock;
    std::vector<TRecordedMessage> FMessages;
    std::unique_ptr<TMessageWindow> FWindow;
};

}  // namespace zentrel::test
