// Grab rate through the pylon stand-in: a 1024 x 1280 mono 8 plate-camera
// frame and a 2048 x 2048 mono 12 laser-camera frame grabbed with
// PylonDeviceGrabSingleFrame from an in-process world over its socket, at a
// time factor that makes the exposure's wait vanish. Each grab's time is
// counted without its own render (the world camera's LastRenderSeconds):
// what remains is the requests, the socket and the copies. For scale the
// same frames rendered alone. The peer is one memcpy of the frame's bytes;
// the summary gives frames and megabytes per second of the transport and its
// time over the peer's.

#include <dlfcn.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CameraFrame.h"
#include "RecordingReporter.h"
#include "SimWorld.h"
#include "platform/PylonCalls.h"

namespace {

using namespace zentrel::sim;

// Measures what a camera frame costs on its way from a simulated world through a socket and the
// loaded pylon library into a buffer. TBenchCamera sets up that chain in its constructor, world
// and socket first, then the library and the device. RunGrabs deducts the world's render time from
// each grab, while RunRenders and RunCopies time a render and a memcpy of the same frame kind.
// PrintSummary joins the three by name, so the benchmark names must keep their prefixes and the
// Plate8 and Laser12 endings.
struct TFrameKind {
    uint32_t Serial;
    const char* Format;
    size_t Bytes;
};
constexpr TFrameKind Plate8{40123456, "Mono8", 1024 * 1280};
// Mono12 is unpacked, with 12 bits held in two bytes, so a frame takes 2048 * 2048 * 2 = 8,388,608
// bytes; the mono 8 frame takes 1,310,720.
constexpr TFrameKind Laser12{40123458, "Mono12", 2048 * 2048 * 2};

// The world, its socket, the stand-in loaded and one camera open in it.
struct TBenchCamera {
    explicit TBenchCamera(const TFrameKind& kind) : Kind(kind), World(Options()) {
        World.Stage().SetSwitch(TSimSwitch::PlateLight, true);
        World.Stage().SetSwitch(TSimSwitch::Laser, true);
        World.OpenSdkSocket(Dir.filePath("world"));
        // Set before the library is loaded, so that the path is in place whenever the library
        // first reads it.
        qputenv("ZENTREL_SIM_SOCKET", Dir.filePath("world").toLocal8Bit());
        Library = dlopen(ZENTREL_PYLON_STANDIN, RTLD_NOW | RTLD_LOCAL);
        Bind(Enumerate, "PylonEnumerateDevices");
        Bind(Info, "PylonGetDeviceInfo");
        Bind(Create, "PylonCreateDeviceByIndex");
        Bind(Open, "PylonDeviceOpen");
        Bind(FromString, "PylonDeviceFeatureFromString");
        Bind(Grab, "PylonDeviceGrabSingleFrame");
        size_t count = 0;
        // Bind leaves Grab null when the library did not load. Returning here keeps Device null,
        // which GrabOnce reports as a failed grab.
        if (!Grab || Enumerate(&count) != PYLONC_E_OK) return;
        for (size_t i = 0; i < count; ++i) {
            PylonDeviceInfo_t info;
            // The device is picked by serial number, as the enumeration may list several cameras.
            // Without a match Device stays null.
            if (Info(i, &info) == PYLONC_E_OK && std::to_string(kind.Serial) == info.SerialNumber) Create(i, &Device);
        }
        if (Device && Open(Device, 3) == PYLONC_E_OK) FromString(Device, "PixelFormat", kind.Format);
        World.Cameras().Camera(kind.Serial)->Write("PixelFormat", {kind.Format});
        // Sized for exactly one frame, and zero-filled here, so its memory is paged in before the
        // first timed grab.
        Buffer.resize(kind.Bytes);
    }
    // The variable is process-wide and names a path inside Dir, which is deleted with this object.
    ~TBenchCamera() { qunsetenv("ZENTREL_SIM_SOCKET"); }

    static TSimOptions Options() {
        TSimOptions options;
        // Shrinks a 20 ms exposure to 20 picoseconds, so the wait drops out of the grab times.
        options.TimeFactor = 1e-9;
        return options;
    }
    // T is deduced from the member, so each pointer keeps the signature declared in the pylon
    // header. The call is null if the library or the symbol is absent.
    template <typename T>
    void Bind(T& call, const char* name) {
        call = Library ? reinterpret_cast<T>(dlsym(Library, name)) : nullptr;
    }
    // A null Device ends the test before Grab is called. A grab counts as good when the call
    // succeeds and the result's own status says grabbed.
    bool GrabOnce() {
        PylonGrabResult_t result{};
        bool ready = false;
        return Device && Grab(Device, 0, Buffer.data(), Buffer.size(), &result, &ready, 5000) == PYLONC_E_OK &&
               result.Status == PylonGrabStatus_Grabbed;
    }

    const TFrameKind Kind;
    // Declared before World, so it is destroyed after it: the directory outlives the world whose
    // socket lies in it.
    QTemporaryDir Dir;
    TSimWorld World;
    void* Library = nullptr;
    decltype(&PylonEnumerateDevices) Enumerate = nullptr;
    decltype(&PylonGetDeviceInfo) Info = nullptr;
    decltype(&PylonCreateDeviceByIndex) Create = nullptr;
    decltype(&PylonDeviceOpen) Open = nullptr;
    decltype(&PylonDeviceFeatureFromString) FromString = nullptr;
    decltype(&PylonDeviceGrabSingleFrame) Grab = nullptr;
    PYLON_DEVICE_HANDLE Device = nullptr;
    std::vector<uint8_t> Buffer;
};

void RunGrabs(benchmark::State& state, const TFrameKind& kind) {
    TBenchCamera camera(kind);
    const auto world = camera.World.Cameras().Camera(kind.Serial);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!camera.GrabOnce()) {
            state.SkipWithError("the stand-in did not grab");
            // SkipWithError marks the run as failed but does not leave the loop.
            break;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // A grab of 12 ms whose render took 9 ms is recorded as 3 ms. The two times come from
        // separate measurements, so the difference is kept from going below zero.
        state.SetIterationTime(std::max(0.0, seconds - world->LastRenderSeconds()));
    }
}

void RunRenders(benchmark::State& state, const TFrameKind& kind) {
    TSimWorld world(TBenchCamera::Options());
    world.Stage().SetSwitch(TSimSwitch::PlateLight, true);
    world.Stage().SetSwitch(TSimSwitch::Laser, true);
    auto camera = world.Cameras().Camera(kind.Serial);
    camera->Write("PixelFormat", {kind.Format});
    // Read once, after the pixel format is written, so the timed loop holds the rendering and the
    // encoding but not this query.
    const std::vector<TSimFeature> features = camera->Features();
    for (auto _ : state) {
        const TSimFrame frame = RenderCameraFrame(world, camera->Settings(), features);
        benchmark::DoNotOptimize(EncodeFrame(frame, false).constData());
    }
}

void RunCopies(benchmark::State& state, const TFrameKind& kind) {
    // Filling both vectors touches their pages up front, so the loop times the copy without
    // first-use page faults.
    std::vector<uint8_t> from(kind.Bytes, 7), to(kind.Bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
}

void BM_GrabPlate8(benchmark::State& state) { RunGrabs(state, Plate8); }
void BM_RenderPlate8(benchmark::State& state) { RunRenders(state, Plate8); }
void BM_CopyPeerPlate8(benchmark::State& state) { RunCopies(state, Plate8); }
void BM_GrabLaser12(benchmark::State& state) { RunGrabs(state, Laser12); }
void BM_RenderLaser12(benchmark::State& state) { RunRenders(state, Laser12); }
void BM_CopyPeerLaser12(benchmark::State& state) { RunCopies(state, Laser12); }

void PrintSummary(const TRecordingReporter& reporter) {
    const struct {
        const char* What;
        const char* Name;
        size_t Bytes;
    } rows[] = {{"pylon 1024 x 1280 mono 8", "Plate8", Plate8.Bytes}, {"pylon 2048 x 2048 mono 12", "Laser12", Laser12.Bytes}};
    for (const auto& row : rows) {
        const double transport = reporter.Seconds(std::string("BM_Grab") + row.Name);
        const double render = reporter.Seconds(std::string("BM_Render") + row.Name);
        const double copy = reporter.Seconds(std::string("BM_CopyPeer") + row.Name);
        // Both times are divisors below. The render time is only printed, so a missing one does
        // not drop the row.
        if (transport <= 0 || copy <= 0) continue;
        // For Plate8, a transport of 2 ms gives 500 frames/s and 1,310,720 / 0.002 / 1e6 = 655
        // MB/s; against a memcpy of 0.1 ms the last figure is 20.
        std::printf("%s: requests, socket and copies %.2f ms a frame (render alone %.2f ms, not counted): "
                    "%.1f frames/s, %.0f MB/s; time over one memcpy's = %.1f\n",
                    row.What, transport * 1e3, render * 1e3, 1 / transport, double(row.Bytes) / transport / 1e6,
                    transport / copy);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The grabs are registered for manual timing because RunGrabs supplies its own time for each
    // iteration; the others use the library's clock.
    RegisterManualMilliseconds({{"BM_GrabPlate8", BM_GrabPlate8}, {"BM_GrabLaser12", BM_GrabLaser12}});
    RegisterMilliseconds({{"BM_RenderPlate8", BM_RenderPlate8}, {"BM_CopyPeerPlate8", BM_CopyPeerPlate8},
                          {"BM_RenderLaser12", BM_RenderLaser12}, {"BM_CopyPeerLaser12", BM_CopyPeerLaser12}});
    return RunAndSummarise(argc, argv, PrintSummary);
}
