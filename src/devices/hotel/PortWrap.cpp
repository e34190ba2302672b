/*
 * Wires the port's events to line handling: received characters build up in buf across events
 * until a CR completes a reply, and a port error or failed write ends in Lose.
 */
#include "devices/hotel/PortWrap.h"

#include "platform/AnsiCodec.h"

namespace zentrel {

TPortWrap::TPortWrap() : Port(std::make_unique<TComPort>()) {
    Port->SetBaudIndex(7);
    Port->SetDataBits(8);
    Port->SetParity(TParityBits::prNone);
    Port->SetStopBits(TStopBits::sbOneStopBit);
    Port->SetSyncMethod(TSyncMethod::smThreadSync);
    Port->SetOnRxChar([this](int Count) { RxChar(Count); });
    Port->SetOnError([this](const QString& cause) { Lose(cause); });
}

TPortWrap::~TPortWrap() { Port->Close(); }

void TPortWrap::OpenPort(const QString& Portname) {
    Port->Close();
    Port->SetPort(Portname);
    // A half-received line from the previous connection must not prefix the first new reply.
    buf.clear();
    Port->Open();
}

void TPortWrap::ClosePort() { Port->Close(); }

void TPortWrap::Send(const QString& str) {
    if (!Connected()) return;
    ReplyStr.clear();
    // The error callback may already have closed the port during the write; testing Connected
    // again keeps one loss from being reported twice.
    if (!Port->WriteStr(ToAnsi(str) + '\r') && Connected())
        Lose(QStringLiteral("Cannot write to serial port %1").arg(Port->Port()));
}

void TPortWrap::Lose(const QString& cause) {
    // Closing comes first, so OnLost finds the port already closed.
    Port->Close();
    if (OnLost) OnLost(cause);
}

void TPortWrap::RxChar(int Count) {
    QByteArray bytes;
    Port->ReadStr(bytes, Count);
    for (QChar c : FromAnsi(bytes)) {
        if (c == u'\n') continue;
        if (c != u'\r') {
            buf += c;
            continue;
        }
        ReplyStr = buf;
        buf.clear();
        if (OnReply) OnReply(ReplyStr);
    }
}

}  // namespace zentrel
