/*
 * Builds the command texts for the rotary controller, recognises its replies and works out the
 * steps and duration of a motion. The functions keep no state: position, step sizes and speeds
 * come in as arguments, and PlanRotaryMotion hands the new position back in its result. The
 * builders leave out the line end, so a text still has to pass through FramedRotaryCommand.
 */
#include "devices/stages/baby/BabyProtocol.h"

#include <algorithm>
#include <cmath>

#include "platform/Rounding.h"

namespace zentrel {

namespace {

QByteArray Number(int64_t n) { return QByteArray::number(qlonglong(n)); }

}  // namespace

QByteArray FramedRotaryCommand(const QByteArray& text) { return text + "\n\r"; }

QByteArray RotaryIdentifyCommand() { return "wy"; }

QByteArray RotarySpeedCommand(char axis, int speed) {
    return QByteArray("A") + axis + "AC20000;VB1000;VL" + Number(speed) + ";";
}

QByteArray RotaryMoveCommand(int h, int l) {
    return "AXLP0;AAMR" + Number(h) + "," + Number(l) + ";GN;";
}

QByteArray RotaryParkHomeCommand() { return "AYVL1000;MR200;GO;HL;KR;AALP0,0;"; }

QByteArray RotaryParkSpeedCommand(int xSpeed, int ySpeed) {
    return "AAAC20000,20000;VB1000,1000;VL" + Number(xSpeed) + "," + Number(ySpeed) + ";";
}

QByteArray RotarySwitchCommand(int bit, bool on) {
    return (on ? "BL" : "BH") + Number(bit) + ";";
}

bool IsRotaryControllerReply(const QByteArray& reply) {
    return reply.size() > 5 && reply.mid(2, 3) == "UMX";
}

bool IsRotaryAcknowledgement(const QByteArray& text) { return text.startsWith('!'); }

int LimitRotarySpeed(int speed) { return std::clamp(speed, 1, 20000); }

TRotaryMotion PlanRotaryMotion(const TPoint& Position, double da, double dr, float X_Step,
                               float Y_step, float RadialTravel) {
    const double radial = double(Y_step) * Position.Y;
    const double r = std::min(std::max(radial + dr, 0.0), double(RadialTravel));
    // Taken again from the limited target, so a move past the end stops there: at 90 mm with
    // RadialTravel 100, a dr of 25 becomes 10.
    dr = r - radial;
    // The shorter way round: the fraction of a turn, then into -180 .. 180.
    const double turns = da / 360;
    // trunc drops whole turns and keeps the sign: 630 degrees is 1.75 turns, leaves 270 here and
    // becomes -90 below.
    da = (turns - std::trunc(turns)) * 360;
    if (da > 180) da -= 360;
    if (da < -180) da += 360;
    TRotaryMotion motion;
    motion.h = RoundToInt32(da / X_Step);
    motion.l = RoundToInt32(dr / Y_step);
    const int64_t m = Round(360 / double(X_Step));
    // The second + m and % m keep x in 0 .. m - 1 when the sum is negative. With X_Step 0.5, m is
    // 720, and h = -180 from step 100 gives 640.
    const int64_t x = ((int64_t(motion.h) + Position.X + m) % m + m) % m;
    motion.Position = TPoint{int32_t(x), Position.Y + motion.l};
    return motion;
}

int RotaryTravelTime(double Distance, float X_Step, float Y_step, int XSpeed, int YSpeed) {
    const double d = std::fabs(Distance);
    const double seconds = std::max(d / Y_step / YSpeed, d / X_Step / XSpeed);
    return RoundToInt32(seconds * 1000) + 1000;
}

int RotaryParkTime(double XRange, double YRange, float X_Step, float Y_step, int XSpeed,
                   int YSpeed) {
    const double seconds = std::max(XRange / X_Step / XSpeed, YRange / Y_step / YSpeed);
    return RoundToInt32(seconds * 1000);
}

}  // namespace zentrel
