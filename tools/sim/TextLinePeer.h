#pragma once
// A text-line peer: the far end of a line that speaks in text lines, such as
// the liquid-handling robot's line. It records every line it receives (a line
// ends with CR; LF is dropped) and answers with scripted lines: a reply bound
// to a received line is sent each time that line arrives, and SendLine sends
// a line at once. Sent lines end with CR LF.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QStringList>

#include "SimLine.h"

namespace zentrel::sim {

class TTextLinePeer : public TSimLine {
public:
    using TSimLine::TSimLine;

    // Each time the line `received` arrives, the replies are sent in order.
    void Script(const QByteArray& received, const QList<QByteArray>& replies);
    void SendLine(const QByteArray& line);

    QList<QByteArray> Lines() const;
    bool WaitForLines(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

protected:
    void Receive(const QByteArray& bytes) override;

private:
    mutable std::mutex FScriptLock;
    QMap<QByteArray, QList<QByteArray>> FScript;
    QByteArray FPartial;  // line thread only
};

// The lines of a byte stream as this peer cuts them: complete lines only.
QList<QByteArray> SplitTextLines(const QByteArray& bytes);

}  // namespace zentrel::sim
