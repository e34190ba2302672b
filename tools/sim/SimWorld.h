#pragma once
// The simulated instrument: one world that every simulated device shares (its
// clock, its seeded random numbers, the folder where the lines are published)
// and the device lines it owns. Devices never share state through globals;
// what one device changes and another sees lives here.
//
// Threads: lines run on threads of their own and may call Clock, Random and
// the digital outputs at any time; AddLine and Line belong to the thread that
// made the world.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Lights.h"
#include "RotaryTable.h"
#include "SimClock.h"
#include "SimGpioChip.h"
#include "StageState.h"
#include "cameras/SimCameras.h"
#include "optics/SimOptics.h"

namespace zentrel::sim {

class TSimLine;
class TSimSocket;

struct TSimOptions {
    QString LinkFolder;  // where lines publish their links; empty: not published
    uint32_t Seed = 1;
    double TimeFactor = 1.0;
    // The instrument model (2 to 5): where the cameras read the stage's pose
    // and the lights, and the true geometry (optics/InstrumentPose.h).
    uint8_t Model = 2;
    // The cameras (cameras/SimCameras.h).
    std::vector<TSimCameraSettings> Cameras = DefaultCameras();
};

class TSimWorld {
public:
    explicit TSimWorld(TSimOptions options = {});
    ~TSimWorld();  // stops every line and removes its link
    TSimWorld(const TSimWorld&) = delete;
    TSimWorld& operator=(const TSimWorld&) = delete;

    const TSimOptions& Options() const { return FOptions; }
    const TSimClock& Clock() const { return FClock; }
    // The next number of the world's seeded generator.
    uint32_t Random();
    // The rotary stage's turntable and radial carriage.
    TSimRotaryTable& RotaryTable() { return FRotaryTable; }
    // The plate light and the laser.
    TSimLights& Lights() { return FLights; }
    // The XY stage and the switches its relay boards drive.
    TSimStageState& Stage() { return FStage; }
    // What lies on the stage, the true geometry and the cameras' noise
    // (optics/); the frames are rendered by optics/CameraFrames.h.
    TSimOptics& Optics() { return FOptics; }
    // The cameras, their features, write logs and fault knobs; any thread.
    TSimCameras& Cameras() { return FCameras; }

    // Takes the line over and starts it.
    TSimLine& AddLine(std::unique_ptr<TSimLine> line);
    TSimLine* Line(const QString& name) const;
    const std::vector<std::unique_ptr<TSimLine>>& Lines() const { return FLines; }

    // The Super-I/O chip's pins; any thread.
    TSimGpioChip& GpioChip() { return FGpioChip; }
    // Digital outputs of the devices, by the name of the line that switches
    // them (a servo drive's output bit); off until switched. Any thread.
    void SetDigitalOutput(const QString& owner, bool on);
    bool DigitalOutput(const QString& owner) const;
    // The commands the device lines carried out, in the order the world saw
    // them across all lines, each as "<line> <command>". Any thread.
    void NoteCommand(const QString& line, const QByteArray& command);
    QStringList Commands() const;
    // Opens the local socket at path where the SDK stand-ins reach the world
    // (SimSocket.h); raises std::runtime_error when it cannot.
    void OpenSdkSocket(const QString& path);

private:
    TSimOptions FOptions;
    TSimClock FClock;
    TSimGpioChip FGpioChip;
    std::unique_ptr<TSimSocket> FSocket;  // after what it answers from
    std::mutex FRandomLock;
    std::mt19937 FRandom;
    TSimRotaryTable FRotaryTable;
    TSimLights FLights;
    TSimStageState FStage;
    TSimOptics FOptics;
    TSimCameras FCameras;
    std::vector<std::unique_ptr<TSimLine>> FLines;
    mutable std::mutex FOutputLock;
    std::set<std::string> FOutputsOn;  // plain strings: no sharing between threads
    std::vector<std::string> FCommands;  // guarded by FOutputLock
};

}  // namespace zentrel::sim
