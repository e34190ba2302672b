#pragma once
// The stepper controller's acceleration rows and the move-time estimate that
// sets every time-out of the stepper stage. Row k (1 to 127) accelerates at
// 4000 * k steps/s^2 from its start speed. Shared by the stage driver and the
// simulated controller, so both agree on how long a move takes.

namespace zentrel {

struct TAccelRow {
    int Acceleration;  // steps/s^2
    int StartSpeed;    // steps/s
};

constexpr int AccelRowCount = 127;

// Rows 1 to 127; any other row gives row 2, the controller's default.
TAccelRow VXMAccelTable(int Row);
// Whether Row names a row of the table.
bool IsAccelRow(int Row);

// The time of a move of n steps at speed v with acceleration row k, in ms
// (rounded): 0 when n = 0 or v < 1; below the start speed no ramp; otherwise
// a triangle when the ramps meet, else a trapezoid.
int MoveTimeSteps(int n, int v, int k);
// The same for a distance d in mm and a step of `step` mm.
int MoveTimeMM(double d, double step, int v, int k);

}  // namespace zentrel
