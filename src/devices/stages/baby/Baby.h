#pragma once
// TBaby, the stage of the rotary models: a turntable (the controller's first
// axis, 3200 steps a turn) and a radial axis (0.015875 mm a step) on one
// serial motor controller. TBaby1 is model 3 (36 mm radial travel), TBaby2
// model 4 (56 mm). Stage coordinates are the table angle in degrees (X) and
// the radial travel in mm (Y); outside raw mode the stage takes and reports
// plate millimetres through the owner's rotary transforms.
// GoHome, Eject and the park's last move go to stage coordinates without
// touching the raw mode, which is the operator's setting shared by every
// thread.
//
// Every command is written as its text, LF, CR under CritSection. A motion
// clears RXCharEvent; the receive handler (on the port's reader thread) sets
// it when the controller's reply begins with '!'. WaitMotors waits for it at
// most 5 s through AckWait (the steady clock by default; tests give their own
// clock).
//
// A port that hangs up or refuses a write is lost: the loss is reported once
// with the port and its cause, Connected turns False, and every later motion
// and wait fails (the task ends with LastError 3, a park with 2). A stage
// whose controller was never found has no port: its motions do nothing and
// succeed.
//
// Threads: made and freed on the main thread; motions run on the stage's
// worker; speeds, light and laser on the calling thread.

#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "core/threads/ManualResetEvent.h"
#include "devices/stages/Gizmo.h"
#include "platform/serial/ComPort.h"

namespace zentrel {

// The computer's serial ports, in the order a port search tries them.
using TPortLister = std::function<QStringList()>;

class TBaby : public TGizmo {
public:
    // Finds the controller on ConfigFile's [Main] MotorPort, else on the
    // ports Lister gives (the computer's serial ports by default), and writes
    // the port where it answered back to [Main] MotorPort. No controller: a
    // message and Connected False.
    TBaby(uint8_t Model, TIniFile* ConfigFile, TPortLister Lister = {});
    ~TBaby() override;

    std::unique_ptr<TComPort> MotorPort;  // null when no controller was found
    TManualResetEvent RXCharEvent;        // set: the last motion was acknowledged
    std::mutex CritSection;               // around each command write
    float PlateRadius = 0;                // mm, the limit in plate coordinates
    // How WaitMotors waits for the acknowledgement; set before the stage is used.
    TEndMoveWait AckWait;

    float XStep() override;
    float YStep() override;
    float XMax() override;
    float XMin() override;
    float YMax() override;
    float YMin() override;
    float Xpos() override;
    float Ypos() override;
    void SetXSpeed(int Value) override;
    void SetYSpeed(int Value) override;
    void SetOwner(TDeviceInfo* Value) override;
    float XLoading() override { return 0; }
    // The end of the radial travel, in stage coordinates.
    float YLoading() override;

    bool MoveMotors(float a, float b) override;
    void ParkMotors() override;
    bool WaitMotors() override;
    bool Move(float x, float y, unsigned EndMoveMessage) override;
    void GoHome() override;
    void Eject(unsigned EndMoveMessage) override;
    int GetTravelTime(float Distance) override;
    int GetParkTime() override;
    void PlateLight(int OnOff) override;
    void Laser(int OnOff) override;
    TPointDouble LaserToStage(const TPointDouble& p) override { return p; }
    TPointDouble StageToLaser(const TPointDouble& p) override { return p; }
    // A move (dx, dy) mm in the laser's frame as a plate move: turned back
    // by the table's angle, the sense of BB_StageToPlate.
    TPointDouble GetDelta(float dx, float dy) override;
    int EnsureLimits(float& x, float& y) override;
    using TGizmo::IsPointReacheable;
    bool IsPointReacheable(float x, float y, float Tolerance) override;

    // Turns the table by da degrees (the shorter way) and moves the radial
    // axis by dr mm, its target kept within the model's travel.
    void MoveRelative(double da, double dr);
    // The size of one step of each axis at the present position: the step
    // sizes in raw mode, in plate mm otherwise.
    TPointDouble StepSizeAtPosition();
    // Asks the open port for the controller; true when it answered.
    bool IdentifyRotaryController();

protected:
    // The radial travel of the model, mm.
    float RadialTravel() const;

private:
    void FindController(const QStringList& ports);
    bool OpenAndIdentify(const QString& port);
    // Writes one command under CritSection; false when it could not.
    bool WriteCommand(const QByteArray& text);
    // WriteCommand on a port that is not lost; a failed write loses the port.
    bool SendCommand(const QByteArray& text);
    void RxChar(int Count);
    void DropPort(const QString& cause);
    bool HasPort() const { return MotorPort != nullptr; }
    TPointDouble StagePoint();
    TPointDouble PlatePoint(const TPointDouble& stage);

    QString FPortName;  // where the controller answered; set before the port is used
    std::atomic<bool> FPortLost{false};
};

// Model 3, LOBE1: 36 mm of radial travel.
class TBaby1 : public TBaby {
public:
    explicit TBaby1(TIniFile* ConfigFile, TPortLister Lister = {});
    float YLoading() override { return 36; }
};

// Model 4, LOBE2: 56 mm of radial travel.
class TBaby2 : public TBaby {
public:
    explicit TBaby2(TIniFile* ConfigFile, TPortLister Lister = {});
    float YLoading() override { return 56; }
};

}  // namespace zentrel
