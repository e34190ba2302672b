#include "core/windows/EventWait.h"

#include <QCoreApplication>
#include <algorithm>

#include "platform/Messages.h"

namespace zentrel {

namespace {

// How long the wait sleeps between two rounds of messages.
constexpr std::chrono::milliseconds MessageSlice{10};

}  // namespace

bool WaitAnsweringMessages(TManualResetEvent& Event, std::chrono::milliseconds Timeout) {
    if (!QCoreApplication::instance() || !IsMainThread()) return Event.WaitFor(Timeout);
    using clock = std::chrono::steady_clock;
    const clock::time_point deadline = clock::now() + Timeout;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now());
        if (Event.WaitFor(std::clamp(left, std::chrono::milliseconds(0), MessageSlice))) return true;
        if (left <= MessageSlice) return false;
        // Inside a handler of a posted message processEvents alone would not
        // deliver the messages posted since.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

}  // namespace zentrel
