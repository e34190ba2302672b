/*
 * Collects what its window receives in a list under a lock, and waits by pumping events and
 * counting the list again.
 */
#include "MessageSink.h"

#include "TestSupport.h"

namespace zentrel::test {

// The callback uses FLock and FMessages, so FWindow is declared after both: built last, destroyed
// first.
TMessageSink::TMessageSink()
    : FWindow(std::make_unique<TMessageWindow>([this](unsigned msg, WPARAM w, LPARAM l) {
          std::lock_guard guard(FLock);
          FMessages.push_back({msg, w, l});
          return LRESULT(0);
      })) {}

std::vector<TRecordedMessage> TMessageSink::Messages() const {
    std::lock_guard guard(FLock);
    return FMessages;
}

int TMessageSink::Count(unsigned msg) const {
    std::lock_guard guard(FLock);
    int count = 0;
    for (const auto& m : FMessages)
        if (msg == 0 || m.Msg == msg) ++count;
    return count;
}

bool TMessageSink::PumpUntilMessages(int count, unsigned msg, std::chrono::milliseconds timeout) {
    return ProcessEventsUntil([&] { return Count(msg) >= count; }, timeout);
}

}  // namespace zentrel::test
