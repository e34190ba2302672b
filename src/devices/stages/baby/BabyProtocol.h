#pragma once
// The rotary controller's protocol as pure functions: the command texts the
// rotary-radial stage sends, the tests of its replies and the arithmetic of a
// relative motion. The controller's first axis (selected by "AX") turns the
// table, its second ("AY") moves the plate radially; "AA" addresses both, the
// values in that order.
//
// Every command goes out as its text followed by LF CR. A motion started with
// "GN" is acknowledged by a reply that begins with '!' when it ends.

#include <QByteArray>

#include "platform/PointTypes.h"

namespace zentrel {

// The bytes written for one command text: the text, LF, CR.
QByteArray FramedRotaryCommand(const QByteArray& text);

// "wy": the controller's identification query.
QByteArray RotaryIdentifyCommand();
// The speed of one axis ('X' the table, 'Y' the radial axis), in steps per
// second: "AXAC20000;VB1000;VL" + speed + ";".
QByteArray RotarySpeedCommand(char axis, int speed);
// A relative motion of h table steps and l radial steps, acknowledged:
// "AXLP0;AAMR" + h + "," + l + ";GN;".
QByteArray RotaryMoveCommand(int h, int l);
// The two lines of a park: home both axes, then the motion settings again.
QByteArray RotaryParkHomeCommand();
QByteArray RotaryParkSpeedCommand(int xSpeed, int ySpeed);
// An output bit of the controller: "BL<bit>;" switches it on, "BH<bit>;" off.
// Bit 4 drives the plate light, bit 5 the laser.
QByteArray RotarySwitchCommand(int bit, bool on);
constexpr int RotaryPlateLightBit = 4;
constexpr int RotaryLaserBit = 5;

// The reply to "wy" names the controller: longer than 5 characters, with
// "UMX" as its characters 3 to 5 (counted from 1).
bool IsRotaryControllerReply(const QByteArray& reply);
// Received text that acknowledges a motion begins with '!'.
bool IsRotaryAcknowledgement(const QByteArray& text);

// A speed as the stage stores it: limited to 1 .. 20000.
int LimitRotarySpeed(int speed);

// The relative motion that turns the table by da degrees (the shorter way
// round) and moves the radial axis by dr mm, its target kept within
// 0 .. RadialTravel mm, from Position (steps). Position.X counts table steps
// modulo one turn.
struct TRotaryMotion {
    int h = 0;        // table steps
    int l = 0;        // radial steps
    TPoint Position;  // the position afterwards
};
TRotaryMotion PlanRotaryMotion(const TPoint& Position, double da, double dr, float X_Step,
                               float Y_step, float RadialTravel);

// Milliseconds of a motion of Distance in either axis at the given speeds,
// with one second's margin, and of a park over the whole range of both axes.
int RotaryTravelTime(double Distance, float X_Step, float Y_step, int XSpeed, int YSpeed);
int RotaryParkTime(double XRange, double YRange, float X_Step, float Y_step, int XSpeed,
                   int YSpeed);

}  // namespace zentrel
