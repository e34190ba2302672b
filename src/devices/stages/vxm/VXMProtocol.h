#pragma once
// The stepper controller's and the relay boards' protocol as pure functions:
// the command lines the stage sends (each ends with CR) and the checks of the
// replies it reads. The stage driver does the line work around them.

#include <QByteArray>

namespace zentrel {

// Controller commands, CR included.
QByteArray VXMVersionQuery();  // "G,F,K,C,getD0"
QByteArray VXMDateQuery();     // "getD1"
QByteArray VXMMotorQuery();    // "getD2"
QByteArray VXMFastBaud();      // "setB38": controller to 38400 baud
// Both motors' speed: "C," P "3M" v "," P "1M" v ",R".
QByteArray VXMSpeedCommand(const QByteArray& Prefix, int Speed);
// Absolute move of motor 3 to X and motor 1 to Y together.
QByteArray VXMMoveCommand(int X, int Y);
// The park program: to the limit switches, off them, slowly back onto them,
// off again, and zero both positions there.
QByteArray VXMParkCommand(const QByteArray& Prefix, int ParkSpeed, int AccelRow, int Speed);

// Reply checks. A reply's last character is its terminator and is not part of
// the text; an empty reply fails.
bool IsVersionReply(const QByteArray& Reply);  // text ends in d.dd
bool IsDateReply(const QByteArray& Reply);     // text ends in dd-dd-dd
enum class TMotorCount { mcOne, mcTwo, mcNone };
// "2" anywhere: one motor (checked first); else "4": two; else none.
TMotorCount MotorCountOf(const QByteArray& Reply);
// Whether received bytes hold the expected prompt character.
bool HoldsPrompt(const QByteArray& Received, char Prompt);

// Relay boards.
QByteArray RelayProbeFrame();               // FE F6 0D
QByteArray RelaySetupFrames();              // FE 1B 0D, FE 31 01 0D
QByteArray RelaySwitchFrame(int n, bool On);  // FE (8 + n) 0D on, FE n 0D off
QByteArray RelayQueryFrame(int n);          // FE (16 + n) 0D
// A board answered the probe: at least three bytes, the third 0xCD or above.
bool IsRelayProbeReply(const QByteArray& Reply);

}  // namespace zentrel
