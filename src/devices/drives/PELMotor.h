#pragma once
// One servo axis drive of the two-sided stage on a serial port of its own.
//
// Creating the drive connects it: the line starts at 9600 baud; a drive that
// answers "ANSW2" there is told to switch to 115200, then the line follows
// and "ANSW2" must be acknowledged at 115200. The parameter line, enabling
// the drive and its currents follow, then its serial number and encoder.
// The caller tests NotAMotor (the port did not open), PortOpen() (closed
// again when the drive never answered at 115200) and Serial() (empty when no
// serial number came). Freeing the drive sends "BAUD9600", so the drive is at
// 9600 for the next start.
//
// Exchanges go strictly one at a time: the command lock is an auto-reset
// event that the sender takes (SendCommand, SendRequest) and WaitReply
// releases, so a request and its reply form one exchange even when several
// threads address the drive. Each reply wait lasts at most 1000 ms of the
// drive's clock; a reply later than that is the time-out of its exchange and,
// arriving before the next exchange, is dropped by the clear before each
// write (docs/servo-drives.md tells the case the protocol cannot tell
// apart). A write that fails ends its exchange at once; a drive whose port is
// closed therefore sends nothing and fails every exchange. Failures are
// reported through ShowError and returned as results that are not success.
//
// Threads: the receive handler runs on the port's reader thread; it sets
// Moving, MoveEvent and DataEvent and calls OnTranspoint there. Every other
// method may be called from any thread. Stepmin, Stepmax, spm, AxisName and
// Reverse are set by the owner after creation, before the drive is shared.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "core/threads/TimedEvent.h"
#include "platform/WaitResult.h"

namespace zentrel {

class TComPort;
class TPELMotor;

using TOnTranspoint = std::function<void(TPELMotor& Sender)>;

struct TPELMotorSettings {
    int PeakCurrent = 500;  // written to the drive at connection
    int ContCurrent = 400;
    std::shared_ptr<TWaitClock> Clock;  // the clock of every wait; null: real time
};

class TPELMotor {
    // The clock of every wait, made before the events that read it.
    const std::shared_ptr<TWaitClock> FClock;

public:
    explicit TPELMotor(const QString& aPort, const TPELMotorSettings& settings = {});
    ~TPELMotor();
    TPELMotor(const TPELMotor&) = delete;
    TPELMotor& operator=(const TPELMotor&) = delete;

    // In mm: the last encoder position read, and the travel limits.
    float Position() const;
    float MinX() const;
    float MaxX() const;
    float Target() const { return fTarget.load(); }
    QString Serial() const { return fSerial; }
    bool PortOpen() const;
    // Reading sends a query (0 when it fails), writing a command.
    int PeakCurrent();
    void SetPeakCurrent(int value);
    int ContCurrent();
    void SetContCurrent(int value);
    // Called on the receive thread instead of ending the motion when the
    // drive reports the notified position; must not wait for a reply of
    // this drive. Changing it from another thread waits for a call of the
    // old handler in progress, so no old handler runs once this returns;
    // the handler itself may change it.
    void SetOnTranspoint(TOnTranspoint handler);

    TWaitResult SendCommand(const QString& str);
    TWaitResult SendRequest(const QString& cmd);
    TWaitResult WaitReply(QString& s);
    TWaitResult ReadInteger(const QString& cmd, int& Value);
    // Up to three tries; pos keeps its value unless one succeeds.
    TWaitResult ReadEncoder(int& pos);
    void Move(float x);
    void Moveby(float dx);
    void Home();
    void SetOutput();
    void ClearOutput();
    // Waits for the end of the motion while watching the encoder for a stall;
    // the argument is not used.
    TWaitResult WaitMove(int timeout);

    std::atomic<int> StaticPos{0};  // counts
    std::atomic<float> FinalPos{0};  // mm, for two-phase moves of the owner
    int Stepmin = 0;
    int Stepmax = 0;
    int spm = 1;
    bool NotAMotor = false;
    std::atomic<int> readencodercounter{0};
    QString AxisName;
    bool Reverse = false;
    std::atomic<bool> Moving{false};
    TTimedEvent MoveEvent;  // manual-reset: set when a motion ended
    TTimedEvent DataEvent;  // manual-reset: set when a data line arrived

private:
    void Connect(const QString& aPort, const TPELMotorSettings& settings);
    bool Handshake();
    QByteArray ReadDirect();
    bool WriteLine(const QString& line);
    void ClearReply();
    // Takes the command lock, clears the reply and writes the line; a lock
    // wait that times out or a write that fails is reported with `failed`.
    TWaitResult BeginExchange(const QString& line, const QString& failed);
    void RxChar(int Count);
    void HandleLine(const QString& line);
    void EndMotion();
    // Calls a handler taken under FLock and counted in FTranspointCalls.
    void CallTranspoint(const TOnTranspoint& handler);

    TTimedEvent CritSection;  // the command lock: auto-reset, initially set
    std::unique_ptr<TComPort> Port;
    bool FAnswered = false;  // the drive acknowledged the connection at 115200
    QString fSerial;
    std::atomic<float> fTarget{0};

    mutable std::mutex FLock;  // guards the fields below
    QByteArray Accum;  // received bytes not yet cut into lines
    QString DataBuf;   // the line being handled
    QString SaveBuf;   // the last data line
    TOnTranspoint OnTranspoint;
    int FTranspointCalls = 0;  // calls of a handler in progress
    std::thread::id FTranspointThread;  // the receive thread, once it called one
    std::condition_variable FTranspointDone;
};

}  // namespace zentrel
