// The centring strategies on the simulated instrument of model 2 in-process
// (the stepper stage, the Basler laser camera at zoom 1, noise off), modes 0
// and 2 to 11, each with the thread's default of ten tries and a box of
// twice the beam's diameter, as a colony scan runs them.
//
// Colonies: a grid of discs on the world's plate; for colony k the world's
// beam is moved 0.1 to 0.6 mm (evenly over the colonies) in a direction
// turning by the golden angle, so the stage starts that far from the
// colony's true position. Per mode, one row: shots per colony (mean and
// 95th percentile), the final distance from the target pixel (of an image
// taken at BestPoint afterwards, not counted as a shot; mean and 95th
// percentile), the distance of BestPoint from the colony's true stage
// position (mm, mean), and the program's own processor time per shot (the
// calling thread's; the world renders on threads of its own). Beside mode
// 0: the ratios of the shots and of the time per shot to mode 0's.
//
// Usage: bench_centring_strategies [colonies]   (default 100; mode 9, 441
// shots a colony, runs over a tenth of them, at least one)

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "CentringBenchWorld.h"
#include "cameras/minimisers/principalaxis.h"

namespace {

using namespace zentrel;
using namespace bench;

struct TRow {
    double Shots = 0, ShotsP95 = 0, Pixels = 0, PixelsP95 = 0, Millimetres = 0, CpuPerShot = 0;
};

double Mean(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x / double(v.size());
    return s;
}

double P95(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(std::ceil(0.95 * double(v.size()))) - 1)];
}

// The world's beam offset for colony k of n: 0.1 to 0.6 mm, turning by the
// golden angle.
TPointDouble Offset(int k, int n) {
    const double r = 0.1 + 0.5 * (n > 1 ? double(k) / (n - 1) : 0);
    const double a = k * 2.39996322972865332;
    return TPointDouble(r * std::cos(a), r * std::sin(a));
}

TRow Centre(TBench& b, int mode, const std::vector<sim::TSimDisc>& discs, int count) {
    std::vector<double> shots, pixels, mm;
    double cpu = 0;
    TGetColoniesThread& t = b.Thread();
    TImageData frame;
    for (int k = 0; k < count; ++k) {
        const sim::TSimDisc& d = discs[size_t(k)];
        const TPointDouble o = Offset(k, count);
        b.PlaceBeam(o.X, o.Y);
        const TPointDouble start = b.Gear().LaserToStage(TPointDouble(d.X, d.Y));
        const TPointDouble truth = start + o;
        b.Gear().MoveWait(float(start.X), float(start.Y));
        t.History.clear();
        t.BestX = b.Gear().Xpos();
        t.BestY = b.Gear().Ypos();
        t.CenterMode = mode;
        const int frames = b.WorldCamera().RenderedFrames();
        const double cpu0 = ThreadCpuSeconds();
        t.CenterByMode(mode);
        cpu += ThreadCpuSeconds() - cpu0;
        shots.push_back(double(b.WorldCamera().RenderedFrames() - frames));
        b.Instrument->LaserCamera()->TakeAt(t.BestX, t.BestY, &frame);
        pixels.push_back(t.TargetDistance(frame.Info));
        mm.push_back(std::hypot(t.BestX - truth.X, t.BestY - truth.Y));
    }
    TRow r;
    r.Shots = Mean(shots);
    r.ShotsP95 = P95(shots);
    r.Pixels = Mean(pixels);
    r.PixelsP95 = P95(pixels);
    r.Millimetres = Mean(mm);
    r.CpuPerShot = r.Shots > 0 ? cpu / (r.Shots * count) : 0;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int colonies = std::max(1, argc > 1 ? std::atoi(argv[1]) : 100);
    StartPrincipalAxis();
    TBench b;
    if (!b.Start()) {
        std::printf("the simulated instrument did not start\n");
        return 1;
    }
    b.World->Optics().SetNoiseLevel(0);
    std::vector<sim::TSimDisc> discs;
    const int side = int(std::ceil(std::sqrt(double(colonies))));
    for (int k = 0; k < colonies; ++k) discs.push_back({-30.0 + 60.0 * (k % side) / side, -30.0 + 60.0 * (k / side) / side, 1.5});
    b.Colonies(discs, 5);
    TGetColoniesThread& t = b.Thread();
    t.maxTrys = 10;
    t.reasonabledoubt = 2 * 0.8;
    std::printf("centring strategies over %d colonies, beam 0.1 to 0.6 mm off, maxTrys 10, noise off\n", colonies);
    std::printf("%4s %9s %6s %7s %8s %7s %10s %11s %10s %10s\n", "mode", "colonies", "shots", "p95", "pixels",
                "p95", "true mm", "ms/shot", "shots/m0", "time/m0");
    TRow zero;
    for (int mode : {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) {
        const int count = mode == 9 ? std::max(1, colonies / 10) : colonies;
        const TRow r = Centre(b, mode, discs, count);
        if (mode == 0) zero = r;
        std::printf("%4d %9d %6.1f %7.0f %8.2f %7.2f %10.4f %11.2f %10.2f %10.2f\n", mode, count, r.Shots, r.ShotsP95,
                    r.Pixels, r.PixelsP95, r.Millimetres, 1000 * r.CpuPerShot, r.Shots / zero.Shots,
                    zero.CpuPerShot > 0 ? r.CpuPerShot / zero.CpuPerShot : 0.0);
        std::fflush(stdout);
    }
    b.Instrument.reset();
    b.Camera.reset();
    StopBaslerBenchWorld(b.World);
    StopPrincipalAxis();
    return 0;
}
