#pragma once
// TVXM, the stage of model 2: two stepper motors on one stepper controller
// (motor 3 moves X, motor 1 moves Y) on one serial port, a relay board on a
// second port (plate light on relay 0, laser on relay 1) and an optional
// heater board on a third (fan on relay 0, coil on relay 1).
//
// The controller answers a finished command line with '^'. ExpectChar waits
// for the prompt of the previous line, then arms the wait for the next; the
// receive handler runs on the port's reader thread and only looks at the
// input, setting WEvent when the expected character is there. Moves and
// parks run on the stage's worker, speed changes and relay switching on the
// calling thread.
//
// Waits for the prompt go through CharWait (the steady clock by default);
// tests put their own clock there.

#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "core/threads/ManualResetEvent.h"
#include "devices/stages/Gizmo.h"
#include "platform/serial/ComPort.h"

namespace zentrel {

// The acceleration row of the controller, read from the settings by Create.
extern std::atomic<int> AccelerationIndex;

using TPortLister = std::function<QStringList()>;

class TVXM : public TGizmo {
public:
    // Opens and identifies the ports named in ConfigFile's [Main] section,
    // searching the ports Lister gives (the computer's serial ports by
    // default) when they do not answer. Failures are shown and leave
    // Connected False.
    explicit TVXM(TIniFile* ConfigFile, TPortLister Lister = {});
    ~TVXM() override;

    // How the prompt waits wait; set before the stage is used.
    TEndMoveWait CharWait;

    QString MotorCOMPort() const;

    float XMax() override { return 153; }
    float XMin() override { return 0; }
    float YMax() override { return 153; }
    float YMin() override { return 0; }
    float Xpos() override;
    float Ypos() override;
    void SetSpeed(int Value) override;
    void SetXSpeed(int Value) override { SetSpeed(Value); }
    void SetYSpeed(int Value) override { SetSpeed(Value); }
    void SetOwner(TDeviceInfo* Value) override;
    int GetTravelTime(float Distance) override;
    int GetParkTime() override;

    void PlateLight(int OnOff) override;
    void Laser(int OnOff) override;
    void HeaterFan(int OnOff) override;
    void HeaterCoil(int OnOff) override;
    void DisableSwitchCheck(int n) override;

    bool MoveMotors(float x, float y) override;
    void ParkMotors() override;
    bool WaitMotors() override;

    // Waits for the previous prompt; then expects c within t ms. False when
    // the previous prompt did not come (nothing is armed then).
    bool ExpectChar(char c, unsigned t);

private:
    void RxChar(const TComPort& Port);
    bool IdentifyController();
    QByteArray Query(const QByteArray& Command);
    bool OpenMotorPort(const QString& Name, int& Baud);
    bool TryMotorBaud(const QString& Name, int Baud);
    bool ProbeRelayBoard(TComPort* Port);
    std::unique_ptr<TComPort> OpenRelayPort(const QString& Name, int& Baud);
    void SetRelay(TComPort* Board, int n, int OnOff);
    bool SendLine(const QByteArray& Line);
    // Whether a motor port that was open has hung up since.
    bool MotorPortLost() const;
    void FindMotor(QStringList& Ports);
    void FindRelayBoard(QStringList& Ports);
    void OpenHeaterBoard();
    void ReadAccelerationRow();

    std::unique_ptr<TComPort> MotorPort, RelayPort, HeaterPort;
    TManualResetEvent WEvent;
    std::atomic<char> wchar{'^'};
    std::atomic<unsigned> charTimeOut{0};
    std::mutex FSwitchLock;  // one relay exchange at a time
    std::mutex FRxLock;      // arming the prompt wait against the receive handler
};

}  // namespace zentrel
