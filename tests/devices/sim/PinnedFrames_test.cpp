// The simulated cameras' frames byte for byte: each case of the table renders
// one frame of a seeded world and compares a hash of its pixels with the one
// it gave when pinned, so that a change made to render faster is shown to
// draw the very same frames (noise included).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "CameraFrames.h"
#include "SimHarness.h"

namespace zentrel {
namespace {

using sim::TSimFrame;
using sim::TSimFrameRequest;

constexpr double StepMM = 0.0025;  // the model-2 stage's step

// FNV-1a over the frame's size and pixels.
uint64_t FrameHash(const TSimFrame& f) {
    uint64_t h = 0xCBF29CE484222325ull;
    const auto add = [&h](uint64_t v) {
        for (int i = 0; i < 8; ++i, v >>= 8) h = (h ^ (v & 0xFF)) * 0x100000001B3ull;
    };
    add(uint64_t(f.Width));
    add(uint64_t(f.Height));
    for (uint16_t v : f.Pixels) add(v);
    return h;
}

void Place(sim::TSimWorld& world, double x, double y) {
    world.Stage().SetXY(std::llround(x / StepMM), std::llround(y / StepMM));
}

// The plate light on and the plate camera's axis over the scene's centre.
void PlateView(sim::TSimWorld& world) {
    world.Stage().SetSwitch(sim::TSimSwitch::PlateLight, true);
    const sim::TSimCameraOptics p = world.Optics().Geometry().Sides[0].Plate;
    Place(world, p.AxisX, p.AxisY);
}

// The laser on and scene point (qx, qy) under the beam, off it by (dx, dy) mm.
void UnderBeam(sim::TSimWorld& world, double qx, double qy, double dx = 0, double dy = 0) {
    world.Stage().SetSwitch(sim::TSimSwitch::Laser, true);
    const sim::TSimLaserOptics l = world.Optics().Geometry().Sides[0].Laser;
    Place(world, l.BeamX - qx + dx, l.BeamY + qy + dy);
}

TSimFrameRequest Request(int bits, double exposure, int binning = 1) {
    TSimFrameRequest r;
    r.Bits = bits;
    r.Exposure = exposure;
    r.Binning = binning;
    return r;
}

TEST(SimPinnedFrames, SeededWorldsRenderTheFramesTheyRenderedWhenPinned) {
    const sim::TSimColony colony = sim::ColonyPlate(7, 300).Colonies[4];
    const struct {
        const char* name;
        std::function<sim::TSimScene()> scene;
        double noise;
        std::function<void(sim::TSimWorld&)> pose;
        std::function<TSimFrameRequest()> request;
        bool laser;
        uint64_t hash;
    } cases[] = {
        {"plate, mono 8", [] { return sim::ColonyPlate(7, 300); }, 1.0, PlateView,
         [] { return Request(8, 0.01); }, false, 1655748625751955058ull},
        {"plate, Bayer RG 12 in a binned region", [] { return sim::ColonyPlate(3); }, 1.0, PlateView,
         [] {
             TSimFrameRequest r = Request(12, 0.006, 2);
             r.Bayer = sim::TSimBayer::RG;
             r.Left = 100, r.Top = 60, r.Width = 600, r.Height = 400;
             return r;
         },
         false, 10015132004898898318ull},
        {"dark target, mono 16 flipped and turned", [] { return sim::TargetScene(true, 2, 0.01); }, 0.0, PlateView,
         [] {
             TSimFrameRequest r = Request(16, 0.02);
             r.FlipX = true, r.QuarterTurns = 1;
             return r;
         },
         false, 8273787449560156442ull},
        {"laser on a colony", [] { return sim::ColonyPlate(7, 300); }, 1.0,
         [&](sim::TSimWorld& w) { UnderBeam(w, colony.X, colony.Y, 0.1, -0.05); },
         [] { return Request(16, 0.0005, 4); }, true, 3997072515372243757ull},
        {"laser on a dark-target dot", [] { return sim::TargetScene(true, 2, 0.0); }, 0.0,
         [](sim::TSimWorld& w) { UnderBeam(w, 0.0, 0.0, 0.2, 0.1); }, [] { return Request(12, 0.0005, 2); }, true, 8720924432489502941ull},
        {"laser on a clear target, unbinned", [] { return sim::TargetScene(false, 2, 0.0); }, 1.0,
         [](sim::TSimWorld& w) { UnderBeam(w, 0.0, 0.0); }, [] { return Request(10, 0.0002); }, true, 2901136666174348486ull},
    };
    for (const auto& c : cases) {
        test::TSimHarness sim({{}, 9});
        sim.World().Optics().SetScene(0, c.scene());
        sim.World().Optics().SetNoiseLevel(c.noise);
        c.pose(sim.World());
        const TSimFrame f = c.laser ? sim::RenderLaserFrame(sim.World(), c.request())
                                    : sim::RenderPlateFrame(sim.World(), c.request());
        ASSERT_TRUE(f.Error.isEmpty()) << c.name << ": " << f.Error.toStdString();
        EXPECT_EQ(FrameHash(f), c.hash) << c.name;
    }
}

}  // namespace
}  // namespace zentrel
