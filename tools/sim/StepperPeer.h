#pragma once
// The stepper-motor controller of the XY stage. Command lines end with CR and
// hold comma-separated tokens: C clears the program; S<m>M<v> (or with the
// speed prefix SA) sets a motor's speed in steps/s and A<m>M<k> its
// acceleration row; I<m>M<n> moves by n steps, I<m>M-0 to the limit switch at
// 0, IA<m>M<n> to step n, IA<m>M-0 makes the present position 0; tokens
// between "(" and ")" move together; R runs the program and answers '^' once
// it has run for its time from the acceleration table. B, G, F and K are
// accepted without effect; getD0, getD1 and getD2 answer the version, the
// firmware date and the motor count; setB38 takes the line to 38400 baud.
// Motor 3 drives the world's X axis and motor 1 its Y axis. Speed and
// acceleration tokens take effect in their place in the program: each
// motion runs at the settings given before it on the line, as the
// controller runs its program step by step.
//
// The controller understands only its present speed (9600 baud at first).
// The one-motor variant reports a single motor.

#include <QByteArray>
#include <QList>
#include <map>
#include <mutex>

#include "SimLine.h"

namespace zentrel::sim {

class TStepperPeer : public TSimLine {
public:
    TStepperPeer(TSimWorld& world, const QString& name, bool oneMotor = false);

    // The controller's speed, in baud.
    void SetBaud(int baud);
    int Baud() const;
    // What getD2 answers from now on (CR added).
    void SetMotorCountReply(const QByteArray& text);
    int MotorSpeed(int motor) const;
    int MotorAccelRow(int motor) const;
    // The command lines received, without their CR.
    QList<QByteArray> Lines() const;
    // The nominal time of the last program run, ms.
    int LastRunTime() const;

protected:
    void Receive(const QByteArray& bytes) override;

private:
    // One motor's part of a program step: to step N, by N, to the limit
    // switch at 0, or making the present position 0.
    enum class TMotionKind { Absolute, Relative, ToLimit, SetZero };
    struct TMotion {
        int Motor;
        TMotionKind Kind;
        int64_t N;
        int Speed;  // steps/s and acceleration row given before the motion
        int Row;
    };
    using TSegment = QList<TMotion>;  // motions that run together
    void Execute(const QByteArray& line);
    void Token(const QByteArray& token);
    void Run();
    // Parses a token that changes the program or the motors' settings;
    // called under FStateLock.
    void ProgramToken(const QByteArray& token);
    int64_t Position(int motor) const;
    void SetPosition(int motor, int64_t steps);
    int64_t Target(const TMotion& motion) const;
    // A motor's entry of FSpeeds or FRows, or the fallback.
    static int Setting(const std::map<int, int>& settings, int motor, int fallback);

    QByteArray FPartial;  // line thread only
    mutable std::mutex FStateLock;
    int FBaud = 9600;
    QByteArray FMotorCount;
    std::map<int, int> FSpeeds, FRows;  // the settings given so far
    int FLastRunTime = 0;
    QList<TSegment> FProgram;
    bool FInGroup = false;
    QList<QByteArray> FLines;
};

}  // namespace zentrel::sim
