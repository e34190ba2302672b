/*
 * Estimates how long a stepper move takes from its length, speed and acceleration row. MoveTimeMM
 * converts the distance to steps and hands over to MoveTimeSteps, which gets the row's figures
 * from VXMAccelTable and calculates in double, so squaring the speed cannot overflow an int.
 */
#include "devices/stages/vxm/AccelerationTable.h"

#include <cmath>
#include <cstdlib>

#include "platform/Rounding.h"

namespace zentrel {

namespace {

constexpr int DefaultRow = 2;

constexpr int StartSpeeds[AccelRowCount] = {
    45,   141,  190,  228,  261,  290,  316,  341,  363,  385,  405,  424,  443,  461,  478,
    494,  510,  525,  540,  551,  569,  583,  597,  610,  623,  636,  648,  660,  672,  684,
    696,  707,  718,  730,  740,  751,  762,  772,  783,  793,  803,  813,  822,  832,  842,
    851,  860,  870,  879,  888,  897,  906,  914,  923,  932,  941,  949,  957,  966,  974,
    982,  990,  998,  1006, 1014, 1022, 1030, 1037, 1045, 1051, 1060, 1068, 1075, 1083, 1090,
    1098, 1105, 1112, 1119, 1126, 1133, 1141, 1147, 1154, 1161, 1168, 1175, 1182, 1189, 1195,
    1202, 1208, 1215, 1222, 1229, 1235, 1241, 1248, 1254, 1261, 1267, 1273, 1279, 1285, 1292,
    1298, 1304, 1310, 1317, 1323, 1328, 1335, 1341, 1346, 1352, 1358, 1364, 1370, 1376, 1382,
    1387, 1394, 1399, 1405, 1410, 1416, 1422};

}  // namespace

bool IsAccelRow(int Row) { return Row >= 1 && Row <= AccelRowCount; }

TAccelRow VXMAccelTable(int Row) {
    // Must come before the lookup, because Row - 1 is used as the index.
    if (!IsAccelRow(Row)) Row = DefaultRow;
    return {4000 * Row, StartSpeeds[Row - 1]};
}

int MoveTimeSteps(int n, int v, int k) {
    if (n == 0 || v < 1) return 0;
    const double steps = std::fabs(double(n));
    const TAccelRow row = VXMAccelTable(k);
    const double s = row.StartSpeed, a = row.Acceleration;
    if (v < s) return RoundToInt32(steps * 1000 / v);
    // Steps needed to get from s to v: row 2 (8000 and 141) with v = 2000 gives about 248.8.
    const double ramp = (double(v) * v - s * s) / 2 / a;
    // Half the way is too short to reach v, so the time is twice that of one shortened ramp: 200
    // steps take 283 ms.
    if (steps / 2 < ramp) return RoundToInt32((std::sqrt(2 * a * steps / 2 + s * s) - s) * 2000 / a);
    // Two full ramps and the rest at v: 1000 steps take 465 + 251 = 716 ms.
    return RoundToInt32(((v - s) * 2 / a + (steps - 2 * ramp) / v) * 1000);
}

int MoveTimeMM(double d, double step, int v, int k) {
    return MoveTimeSteps(RoundToInt32(d / step), v, k);
}

}  // namespace zentrel
