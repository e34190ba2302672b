/*
 * Plays a device that answers whole text lines from a script. Receive collects bytes up to a CR,
 * looks the line up in FScript and sends the replies listed for it in order.
 */
#include "TextLinePeer.h"

namespace zentrel::sim {

// LF is dropped wherever it stands and an unfinished tail is left out: "A\r\nB\rC" gives A and B.
QList<QByteArray> SplitTextLines(const QByteArray& bytes) {
    QList<QByteArray> lines;
    QByteArray line;
    for (char c : bytes) {
        if (c == '\n') continue;
        if (c == '\r') {
            lines.append(line);
            line.clear();
        } else {
            line += c;
        }
    }
    return lines;
}

void TTextLinePeer::Script(const QByteArray& received, const QList<QByteArray>& replies) {
    std::lock_guard guard(FScriptLock);
    FScript[received] = replies;
}

void TTextLinePeer::SendLine(const QByteArray& line) { Reply(line + "\r\n"); }

QList<QByteArray> TTextLinePeer::Lines() const { return SplitTextLines(Received()); }

bool TTextLinePeer::WaitForLines(int count, std::chrono::milliseconds timeout) const {
    return WaitForReceived([count](const QByteArray& bytes) { return bytes.count('\r') >= count; },
                           timeout);
}

void TTextLinePeer::Receive(const QByteArray& bytes) {
    for (char c : bytes) {
        if (c == '\n') continue;
        if (c != '\r') {
            FPartial += c;
            continue;
        }
        QList<QByteArray> replies;
        {
            std::lock_guard guard(FScriptLock);
            // A line without a script entry gives an empty list and so no answer. Taking a copy
            // lets the replies go out without the lock.
            replies = FScript.value(FPartial);
        }
        FPartial.clear();
        for (const QByteArray& reply : replies) SendLine(reply);
    }
}

}  // namespace zentrel::sim
