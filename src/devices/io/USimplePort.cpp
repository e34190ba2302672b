/*
 * Joins a serial port's callbacks to sending and receiving by lines. The constructor sets the
 * handlers before it opens the port; received bytes go through RxChar to TakeLineChars, which
 * keeps an unfinished line in Buf between calls. A reported port error and a failed write both end
 * in Disconnect.
 */
#include "devices/io/USimplePort.h"

#include "core/services/ErrorMessages.h"
#include "platform/AnsiCodec.h"

namespace zentrel {

void TakeLineChars(QString& Buf, QStringView chars, const TOnReply& OnReply) {
    for (QChar c : chars) {
        if (c == u'\n') continue;
        if (c != u'\r') {
            Buf += c;
            continue;
        }
        // Copied and emptied before the call, so OnReply finds Buf ready for the next line. "AB",
        // CR, LF, "C" delivers "AB" and leaves "C".
        const QString line = Buf;
        Buf.clear();
        if (OnReply) OnReply(line);
    }
}

TSimplePort::TSimplePort(const QString& ComPort) : Port(std::make_unique<TComPort>()) {
    Port->SetPort(ComPort);
    Port->SetBaudIndex(7);
    Port->SetSyncMethod(TSyncMethod::smThreadSync);
    Port->SetOnRxChar([this](int Count) { RxChar(Count); });
    Port->SetOnError([this](const QString& text) { Disconnect(text); });
    try {
        Port->Open();
    } catch (const Exception&) {
        // A missing or busy port leaves the line unconnected, unreported.
    }
}

TSimplePort::~TSimplePort() { Port->Close(); }

bool TSimplePort::Connected() const { return Port->Connected(); }

void TSimplePort::Send(const QString& str) {
    if (!Connected()) return;
    // Connected is asked again because the error handler may have closed the port and logged the
    // failure during the write.
    if (!Port->WriteStr(ToAnsi(str) + "\r\n") && Connected())
        Disconnect(QStringLiteral("Cannot write to serial port %1").arg(Port->Port()));
}

void TSimplePort::Disconnect(const QString& reason) {
    ShowError(reason);
    Port->Close();
}

void TSimplePort::RxChar(int Count) {
    QByteArray bytes;
    Port->ReadStr(bytes, Count);
    TakeLineChars(Buf, FromAnsi(bytes), OnReply);
}

}  // namespace zentrel
