#pragma once
// The simulated instrument started in-process for one test: a seeded world
// without published links whose lines the test adds and whose paths it hands
// to the driver under test. Waiting for what a line received is on the line
// itself (TSimLine::WaitForReceived, TTextLinePeer::WaitForLines).

#include <QStringList>
#include <memory>

#include "RotaryControllerPeer.h"
#include "ServoDrivePeer.h"
#include "HotelPeer.h"
#include "RelayBoardPeer.h"
#include "SimWorld.h"
#include "StepperPeer.h"
#include "TextLinePeer.h"

namespace zentrel::test {

// Sets an environment variable (ZENTREL_SIM_SOCKET, ZENTREL_SIM_PORTS) for one test.
class TScopedEnv {
public:
    TScopedEnv(const char* name, const QByteArray& value) : FName(name) { qputenv(name, value); }
    ~TScopedEnv() { qunsetenv(FName); }
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

private:
    const char* FName;
};

class TSimHarness {
public:
    explicit TSimHarness(sim::TSimOptions options = {});
    sim::TSimWorld& World() { return *FWorld; }
    // A new text-line peer; its Path() is the port to open.
    sim::TTextLinePeer& AddTextLine(const QString& name = QStringLiteral("line"));
    // A new simulated servo drive.
    sim::TServoDrivePeer& AddServoLine(const QString& name);
    // A new plate hotel line.
    sim::THotelPeer& AddHotelLine(const QString& name = QStringLiteral("hotel"));
    // A new simulated rotary controller.
    sim::TRotaryControllerPeer& AddRotaryLine(const QString& name = QStringLiteral("rotary"));
    // A new stepper-motor controller of the XY stage.
    sim::TStepperPeer& AddStepperLine(const QString& name = QStringLiteral("motor"), bool oneMotor = false);
    // A new relay board (the lights, or the heater).
    sim::TRelayBoardPeer& AddRelayLine(const QString& name = QStringLiteral("relay"),
                                       sim::TRelayRole role = sim::TRelayRole::Lights);

private:
    std::unique_ptr<sim::TSimWorld> FWorld;
};

// The zentrel-sim program run as a child process: started with its
// arguments, it is ready once it printed "ready" (Start gives its output up
// to there); Terminate sends SIGTERM and returns its exit code (-1 when it
// did not end normally). The destructor kills a child still running.
class TSimProcess {
public:
    TSimProcess() = default;
    ~TSimProcess();
    TSimProcess(const TSimProcess&) = delete;
    TSimProcess& operator=(const TSimProcess&) = delete;

    // Runs the program; returns what it printed until "ready" or its end.
    QByteArray Start(const QString& program, const QStringList& arguments);
    int Terminate();
    // Waits for the end of a child that ends by itself.
    int Wait();
    QByteArray Output() const { return FOutput; }

private:
    void ReadUntilReady();
    int FChild = -1;
    int FOut = -1;
    QByteArray FOutput;
};

// Another process that opens a port and holds its lock until this object ends.
class THeldByOtherProcess {
public:
    explicit THeldByOtherProcess(const QString& path);
    ~THeldByOtherProcess();
    THeldByOtherProcess(const THeldByOtherProcess&) = delete;
    THeldByOtherProcess& operator=(const THeldByOtherProcess&) = delete;
    bool Holding() const { return FHolding; }

private:
    int FChild = -1;
    bool FHolding = false;
};

}  // namespace zentrel::test
