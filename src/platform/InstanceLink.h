#pragma once
// The other end of the instance channel (InstanceChannel.h): a second copy
// of the program, or an outside program such as zentrel-send, connected to
// the running copy. Every wait is bounded by the time given. The calls
// block the calling thread and need no event loop.

#include <QLocalSocket>
#include <QString>
#include <deque>
#include <optional>

#include "platform/InstanceFrame.h"

namespace zentrel {

class TInstanceLink {
public:
    // False when no copy listens on socketPath within timeoutMs.
    bool Connect(const QString& socketPath, int timeoutMs);
    bool Connected() const { return FSocket.state() == QLocalSocket::ConnectedState; }

    // The handle of the running copy's top-level window of that form class
    // (0 for none); nothing when it does not answer within timeoutMs.
    std::optional<LRESULT> Find(const QString& className, int timeoutMs);
    // Sends a message to a window (name empty) or a registered message by
    // name and waits for the result; nothing when none comes in time.
    std::optional<LRESULT> Send(HWND target, unsigned msg, WPARAM wParam, LPARAM lParam,
                                const QString& name, int timeoutMs);
    // Posts without an answer; false when the link is down.
    bool Post(HWND target, unsigned msg, WPARAM wParam, LPARAM lParam, const QString& name);
    // The next message the running copy posted back to this link.
    std::optional<TInstanceFrame> WaitMessage(int timeoutMs);

private:
    bool Write(const TInstanceFrame& frame);
    // Reads until the answer numbered serial came, keeping messages posted back.
    std::optional<LRESULT> AwaitAnswer(uint32_t serial, int timeoutMs);
    bool ReadFrames(int timeoutMs);

    QLocalSocket FSocket;
    TFrameReader FReader;
    std::deque<TInstanceFrame> FFrames;
    uint32_t FSerial = 0;
};

}  // namespace zentrel
