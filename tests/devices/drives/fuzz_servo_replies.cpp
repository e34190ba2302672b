// Feeds arbitrary bytes, cut into deliveries of arbitrary sizes, through the
// servo drive's line splitter and reply parsers, and checks what they
// promise: lines hold no CR LF, the lines with their CR LFs plus the rest
// give back the input, and an integer reply means what Qt reads in it.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "devices/drives/PELMotorProtocol.h"
#include "platform/AnsiCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zentrel;
    if (size == 0) return 0;
    const qsizetype step = 1 + data[0] % 16;
    const QByteArray input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QByteArray accum;
    QString joined;
    for (qsizetype at = 0; at < input.size(); at += step) {
        for (const QString& line : TakeReplyLines(accum, input.mid(at, step))) {
            if (line.contains(QLatin1String("\r\n"))) std::abort();
            joined += line + QLatin1String("\r\n");
            KindOfReply(line);
            IsAcknowledged(line);
            if (const auto value = ParseIntegerReply(line)) {
                bool ok = false;
                if (line.toLongLong(&ok, 10) != *value || !ok) std::abort();
            } else if (!IntegerConversionMessage(line).contains(line)) {
                std::abort();
            }
        }
    }
    if (accum.contains("\r\n")) std::abort();
    if (joined != FromAnsi(input.left(input.size() - accum.size()))) std::abort();
    return 0;
}
