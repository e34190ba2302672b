#pragma once
// The simulated rotary controller's command language as pure functions.
//
// Commands end at ';' or at a line end (LF or CR); empty ones are skipped. A
// command may begin with an axis selection, "AX" (the turntable), "AY" (the
// radial carriage) or "AA" (both; values then come in that order), which
// holds for the commands after it; the rest is a two-letter operation and
// its comma-separated integer values: "AAMR-800,0" selects both axes and
// moves them relatively by -800 and 0 steps.

#include <QByteArray>
#include <QList>
#include <chrono>

namespace zentrel::sim {

enum class TRotaryAxes { Table, Radial, Both };

struct TRotaryCommand {
    bool Selects = false;  // begins with an axis selection
    TRotaryAxes Axes = TRotaryAxes::Table;
    QByteArray Operation;  // two letters, empty for a bare selection
    QList<long> Values;
    bool Valid = true;  // false when a value is not an integer
};

// Appends bytes to the unfinished command in partial and returns the
// commands completed by them.
QList<QByteArray> TakeRotaryCommands(QByteArray& partial, const QByteArray& bytes);
TRotaryCommand ParseRotaryCommand(const QByteArray& command);

// The nominal time of a motion of h table steps and l radial steps at the
// axes' speeds in steps per second: the longer of the two.
std::chrono::milliseconds RotaryMotionTime(long h, long l, long tableSpeed, long radialSpeed);

}  // namespace zentrel::sim
