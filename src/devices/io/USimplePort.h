#pragma once
// A text-line connection over one serial port, as the liquid-handling robot's
// line uses it: lines go out in Windows-1252 followed by CR LF; received text
// is cut into lines at CR (LF is ignored) and each line is handed to OnReply.
//
// The port is opened at 9600 baud, 8 data bits, no parity, 1 stop bit; a
// missing or busy port leaves Connected False and is not reported. A failed
// write or a hang-up of the line is logged once through ShowError and turns
// Connected False; nothing is raised.
//
// Threads: made, used and freed on the main thread; OnReply runs there.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

#include "platform/serial/ComPort.h"

namespace zentrel {

using TOnReply = std::function<void(const QString& str)>;

// The receive algorithm: each character in order; LF is ignored, CR hands Buf
// to OnReply (when assigned) and empties it, any other character is appended.
void TakeLineChars(QString& Buf, QStringView chars, const TOnReply& OnReply);

class TSimplePort {
public:
    explicit TSimplePort(const QString& ComPort);
    ~TSimplePort();
    TSimplePort(const TSimplePort&) = delete;
    TSimplePort& operator=(const TSimplePort&) = delete;

    bool Connected() const;
    void Send(const QString& str);

    TOnReply OnReply;
    QString Buf;  // the line being received

private:
    void RxChar(int Count);
    void Disconnect(const QString& reason);

    std::unique_ptr<TComPort> Port;
};

}  // namespace zentrel
