/*
 * Builds the bytes sent to the servo drive and turns received bytes into lines, reply kinds and
 * numbers. The only state is the accumulator, which the caller owns and must pass again with the
 * next delivery.
 */
#include "devices/drives/PELMotorProtocol.h"

#include <charconv>

#include "platform/AnsiCodec.h"
#include "platform/Rounding.h"

namespace zentrel {

QByteArray CommandLine(const QString& command) { return ToAnsi(command) + '\r'; }

QStringList TakeReplyLines(QByteArray& accum, const QByteArray& received) {
    accum += received;
    QStringList lines;
    qsizetype start = 0;
    // A CR LF split between deliveries is still found: "12\r" yields nothing, and "\nh\r\n" after
    // it yields "12" and "h".
    for (qsizetype end = accum.indexOf("\r\n"); end >= 0; end = accum.indexOf("\r\n", start)) {
        lines.append(FromAnsi(accum.constData() + start, end - start));
        start = end + 2;
    }
    accum.remove(0, start);
    return lines;
}

bool IsAcknowledged(const QString& reply) { return reply.contains(QLatin1String("OK")); }

TReplyKind KindOfReply(const QString& line) {
    if (line == QLatin1String("h")) return TReplyKind::rkMotionEnded;
    if (line == QLatin1String("p")) return TReplyKind::rkPositionReached;
    return TReplyKind::rkData;
}

std::optional<int32_t> ParseIntegerReply(const QString& reply) {
    const QByteArray text = reply.toLatin1();
    const char* first = text.constData();
    const char* last = first + text.size();
    // from_chars accepts a minus but no plus, so one plus is skipped here. A second sign is
    // refused, or "+-5" would read as -5.
    if (first != last && *first == '+' && ++first != last && (*first == '+' || *first == '-'))
        return std::nullopt;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) return std::nullopt;
    return value;
}

QString IntegerConversionMessage(const QString& reply) {
    return QStringLiteral("'%1' is not a valid integer value").arg(reply);
}

int32_t CountsOfPosition(float x, bool reverse, int spm) {
    return RoundToInt32(double(reverse ? -x : x) * spm);
}

}  // namespace zentrel
