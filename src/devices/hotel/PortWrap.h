#pragma once
// The plate hotel's serial line: 9600 baud, 8N1, lines end with CR. Received
// characters collect in buf (LF dropped) until a CR hands the line to OnReply
// and keeps it in ReplyStr. Receive events arrive on the main thread.
//
// A hang-up or failed write of the line closes the port and is handed to
// OnLost with its cause, once. Threads: main thread only.

#include <QString>
#include <functional>
#include <memory>

#include "platform/serial/ComPort.h"

namespace zentrel {

using TOnPortReply = std::function<void(const QString& rep)>;

class TPortWrap {
public:
    TPortWrap();
    ~TPortWrap();
    TPortWrap(const TPortWrap&) = delete;
    TPortWrap& operator=(const TPortWrap&) = delete;

    // Opens the port; raises EComPort when it cannot.
    void OpenPort(const QString& Portname);
    void ClosePort();
    // When connected: clears ReplyStr and writes str followed by CR.
    void Send(const QString& str);
    bool Connected() const { return Port->Connected(); }
    QString PortName() const { return Port->Port(); }

    QString ReplyStr;
    QString buf;
    TOnPortReply OnReply;
    std::function<void(const QString& cause)> OnLost;

private:
    void RxChar(int Count);
    void Lose(const QString& cause);

    std::unique_ptr<TComPort> Port;
};

}  // namespace zentrel
