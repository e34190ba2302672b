/*
 * Splits a byte stream into commands, parses each into axes, operation and integer values, and
 * computes how long a motion takes. An unfinished command stays in the caller's partial, which
 * must be passed in again with the next bytes.
 */
#include "RotaryCommands.h"

#include <algorithm>
#include <cmath>

namespace zentrel::sim {

QList<QByteArray> TakeRotaryCommands(QByteArray& partial, const QByteArray& bytes) {
    QList<QByteArray> commands;
    for (char c : bytes) {
        if (c != ';' && c != '\n' && c != '\r') {
            partial += c;
            continue;
        }
        if (!partial.isEmpty()) commands.append(partial);
        partial.clear();
    }
    return commands;
}

TRotaryCommand ParseRotaryCommand(const QByteArray& command) {
    TRotaryCommand parsed;
    QByteArray rest = command;
    static const struct {
        const char* Prefix;
        TRotaryAxes Axes;
    } selections[] = {{"AX", TRotaryAxes::Table}, {"AY", TRotaryAxes::Radial}, {"AA", TRotaryAxes::Both}};
    // "AYMR50" selects the radial axis and leaves "MR50". "AC20000" matches no prefix, so its "AC"
    // stays the operation.
    for (const auto& s : selections) {
        if (!rest.startsWith(s.Prefix)) continue;
        parsed.Selects = true;
        parsed.Axes = s.Axes;
        rest = rest.mid(2);
        break;
    }
    parsed.Operation = rest.left(2);
    const QByteArray values = rest.mid(2);
    if (values.isEmpty()) return parsed;
    for (const QByteArray& text : values.split(',')) {
        bool ok = false;
        const long value = text.toLong(&ok);
        // An empty piece fails as well, so "5,,6" is invalid, with the 5 already in Values.
        if (!ok) {
            parsed.Valid = false;
            return parsed;
        }
        parsed.Values.append(value);
    }
    return parsed;
}

std::chrono::milliseconds RotaryMotionTime(long h, long l, long tableSpeed, long radialSpeed) {
    // The lower limit of 1 prevents division by zero. 800 steps at 1000 per second and 300 at 100
    // take 0.8 s and 3 s, giving 3000 ms.
    const double seconds = std::max(std::abs(double(h)) / std::max(1L, tableSpeed),
                                    std::abs(double(l)) / std::max(1L, radialSpeed));
    return std::chrono::milliseconds(std::lround(seconds * 1000));
}

}  // namespace zentrel::sim
