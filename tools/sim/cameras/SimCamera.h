#pragma once
// A camera of the simulated instrument: its world settings (serial, maker,
// model, sensor, features with their pixel formats, optional ReverseX), its
// present feature values, the log of the writes it took, its stream state and
// its fault knobs. Its frames are rendered through the optics (CameraFrames.h)
// from its features and last the exposure scaled by the world's time factor.
// Any thread: one lock per camera, not held while a grab waits.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "SimFeature.h"
#include "SimFrame.h"
#include "SimSocket.h"

namespace zentrel::sim {

class TSimWorld;

enum class TSimCameraRole { Plate, Microscope, Laser };

struct TSimCameraSettings {
    uint32_t Serial = 0;
    std::string Maker;  // "Basler" or "PixeLINK"
    std::string Model;  // no blanks
    std::string Firmware = "1.0";
    TSimCameraRole Role = TSimCameraRole::Plate;
    int Side = 0;                               // two-sided instrument
    int SensorWidth = 1024, SensorHeight = 1280;
    int SensorLeft = 0, SensorTop = 0;          // the sensor's place in its optics' picture
    int TwoByteBits = 16;                       // significant bits of a two-byte format by number
    std::vector<TSimFeature> Features;          // in the order of the camera's node map
    std::vector<TSimFeature> Stored;            // stored settings: put in effect by Load(0)
};

// The fault knobs; counts are grabs still to be hit.
struct TSimCameraFaults {
    bool FailOpen = false;
    int BadStatus = 0;     // grabs answered with a status other than grabbed
    int ShortFrames = 0;   // frames cut to half their bytes
    int Corrupt = 0;       // replies whose header and samples are garbled
    int TimeOuts = 0;      // grabs answered at once as timed out
    uint32_t NextCode = 0; // the next grab refused with this code (PixeLINK's numbers)
};

class TSimCamera {
public:
    explicit TSimCamera(TSimCameraSettings settings);

    const TSimCameraSettings& Settings() const { return FSettings; }
    uint32_t Serial() const { return FSettings.Serial; }
    // The "key=value" lines of the INFO request.
    QByteArray Info() const;

    // Each returns an empty reason when done. A vanished camera answers every
    // request with "GONE camera <serial> vanished".
    QByteArray Open();
    QByteArray Close();
    QByteArray Stream(bool on);
    QByteArray Load(int channel);
    // Writes values (string or entry: the words joined); flags when given.
    QByteArray Write(const QByteArray& name, const QList<QByteArray>& words, std::optional<uint32_t> flags = {});

    std::vector<TSimFeature> Features() const;
    std::optional<TSimFeature> Feature(const std::string& name) const;
    bool IsOpen() const;
    bool Vanished() const;
    // "GONE camera <serial> vanished".
    QByteArray Gone() const;
    bool Streaming() const;

    // One frame: the reply of the GRAB request (CameraRequests.h). Waits the
    // exposure over the time factor, woken early by Vanish or Shutdown.
    TSimReply Grab(TSimWorld& world, bool msbFirst);

    // The writes taken, in order, as "name value[,value]" (flags: " flags=N";
    // a load: "LOAD channel").
    QStringList Writes() const;
    // Grabs rendered and waiting out their exposure now.
    int GrabsWaiting() const;
    // How long the last grab's render took (benchmarks subtract it).
    double LastRenderSeconds() const;
    // Frames rendered so far, each one exposure of the camera.
    int FramesRendered() const;
    void SetFaults(const TSimCameraFaults& faults);
    TSimCameraFaults Faults() const;
    void Vanish();
    // Ends waiting grabs for good (the world is going).
    void Shutdown();

private:
    QByteArray Refusal() const;  // vanished or not open, under FLock
    TSimFeature* Find(const std::string& name);
    const TSimFeature* Find(const std::string& name) const;
    void Derive();
    QByteArray CheckRoi(const QByteArray& name, const QList<QByteArray>& words) const;
    bool WaitExposure(std::unique_lock<std::mutex>& lock, double seconds, double timeFactor);

    TSimCameraSettings FSettings;
    mutable std::mutex FLock;
    std::condition_variable FWake;
    std::vector<TSimFeature> FFeatures;
    QStringList FWrites;
    TSimCameraFaults FFaults;
    bool FOpen = false, FStreaming = false, FVanished = false, FShutdown = false;
    int FWaiting = 0;
    double FLastRender = 0;
    int FRendered = 0;
};

}  // namespace zentrel::sim
