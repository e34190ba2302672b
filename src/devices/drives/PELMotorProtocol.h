#pragma once
// The servo drive's line protocol as pure functions. Commands and queries go
// out as text ended by CR; the drive answers with lines ended by CR LF. A
// command is acknowledged by a line that contains "OK"; a query is answered
// by a data line (a decimal integer or a text). Two short lines come from the
// drive on its own: "h" (the motion ended) and "p" (the notified position was
// reached). Text on the line is Windows-1252.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace zentrel {

// The bytes of one command or query: its text and CR.
QByteArray CommandLine(const QString& command);

// Appends received bytes to accum and takes out every complete line (the
// text before a CR LF, which goes with it), in order; what follows the last
// CR LF stays in accum for the next delivery.
QStringList TakeReplyLines(QByteArray& accum, const QByteArray& received);

// Whether a reply acknowledges a command.
bool IsAcknowledged(const QString& reply);

enum class TReplyKind {
    rkMotionEnded,      // "h"
    rkPositionReached,  // "p"
    rkData,             // anything else: the answer to the exchange in progress
};
TReplyKind KindOfReply(const QString& line);

// A whole decimal integer reply (optional sign, digits only) within the
// 32-bit range; nothing otherwise.
std::optional<int32_t> ParseIntegerReply(const QString& reply);
// The conversion message for a reply that is not an integer.
QString IntegerConversionMessage(const QString& reply);

// Counts of a position in mm on an axis with spm counts per mm, negated on
// a reversed axis; rounded half to even.
int32_t CountsOfPosition(float x, bool reverse, int spm);

}  // namespace zentrel
