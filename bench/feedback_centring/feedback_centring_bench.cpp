// Feedback centring on the simulated instrument of model 2 in-process: the
// stepper stage and relay board on the world's lines, the Basler laser
// camera through the pylon stand-in, an instrument object over them.
//
// 1. Shots per colony to converge (mode 0, ten tries): twenty colonies of a
//    grid, the world's beam 0.1, 0.3 and 0.6 mm off the instrument's laser
//    position, the world's camera noise off and on; mean and 95th percentile
//    of the shots, the gains XFeedback and YFeedback at the end (mean), and
//    the ratio of the mean with noise to the mean without.
// 2. A colony scan of 300 colonies in mode 0 with the world's own geometry
//    and noise at time factor 0.001 (moves and exposures take a thousandth
//    of their nominal time). The program's own time per colony is the
//    processor time of the colony thread (from its first to its last wait
//    for a move, read by the stage's wait hook on that thread) and of the
//    main thread (the samples) during the scan: the world renders its frames
//    on threads of its own, so neither its renders nor a loaded machine's
//    waits count. Beside it: the wall time, the waits for the stage's moves
//    (the peer: the simulated moves), the wall time less the moves and the
//    shots times a bare grab (the driver's GetFrame alone at the same ROI,
//    timed in the same run after the scan), and the shots and moves per
//    colony. Goal: below 5 ms of the program's own per colony.

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "CentringBenchWorld.h"

namespace {

using namespace zentrel;
using namespace bench;

struct TShots {
    double Mean = 0, P95 = 0, XFeedback = 0, YFeedback = 0;
};

TShots ShotsToConverge(TBench& b, const std::vector<sim::TSimDisc>& discs) {
    std::vector<double> shots;
    TShots r;
    TImageData frame;
    TGetColoniesThread& t = b.Thread();
    t.CenterMode = 0;
    t.maxTrys = 10;
    t.reasonabledoubt = 1.6;
    for (const sim::TSimDisc& d : discs) {
        const TPointDouble p = b.Gear().LaserToStage(TPointDouble(d.X, d.Y));
        b.Gear().MoveWait(float(p.X), float(p.Y));
        t.FindCenterNew(frame, t.Killed, false);
        shots.push_back(double(t.History.size()));
        r.XFeedback += t.XFeedback / double(discs.size());
        r.YFeedback += t.YFeedback / double(discs.size());
    }
    std::sort(shots.begin(), shots.end());
    for (double s : shots) r.Mean += s / double(shots.size());
    r.P95 = shots[std::min(shots.size() - 1, size_t(std::ceil(0.95 * double(shots.size()))) - 1)];
    return r;
}

void ShotsReport(TBench& b) {
    std::vector<sim::TSimDisc> grid;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) grid.push_back({-20.0 + 10 * i, -15.0 + 10 * j, 1.5});
    b.Colonies(grid, 5);
    std::printf("shots per colony to converge (mode 0, maxTrys 10, %zu colonies)\n", grid.size());
    std::printf("%8s %6s %8s %8s %10s %10s\n", "offset", "noise", "mean", "p95", "XFeedback", "YFeedback");
    for (double offset : {0.1, 0.3, 0.6}) {
        TShots with[2];
        for (int noise : {0, 1}) {
            b.World->Optics().SetNoiseLevel(noise);
            b.PlaceBeam(offset / std::sqrt(2.0), -offset / std::sqrt(2.0));
            with[noise] = ShotsToConverge(b, grid);
            std::printf("%8.1f %6s %8.2f %8.0f %10.3f %10.3f\n", offset, noise ? "on" : "off", with[noise].Mean,
                        with[noise].P95, with[noise].XFeedback, with[noise].YFeedback);
        }
        std::printf("%8.1f   mean shots with noise / without: %.2f\n", offset, with[1].Mean / with[0].Mean);
    }
}

// The peer: the driver's bare GetFrame at the laser camera's present ROI,
// seconds a grab.
double BareGrabSeconds(TBench& b) {
    constexpr int grabs = 20;
    b.Camera->Acquire();
    const TClock::time_point start = TClock::now();
    for (int i = 0; i < grabs; ++i) b.Camera->GetFrame();
    const double seconds = Since(start) / grabs;
    b.Camera->Release();
    return seconds;
}

void ScanReport(TBench& b) {
    b.World->Optics().SetGeometry(sim::TrueGeometry(2));
    b.World->Optics().SetNoiseLevel(1);
    const sim::TSimScene plate = sim::ColonyPlate(3, 300);
    b.Colonies(std::vector<sim::TSimDisc>(plate.Colonies.begin(), plate.Colonies.end()), 3);
    b.Thread().maxTrys = 10;
    const int frames0 = b.WorldCamera().RenderedFrames();
    const double render0 = b.WorldCamera().RenderSeconds();
    const qsizetype moves0 = b.Motor->Received().count(",R\r");
    b.MoveSeconds = 0;
    b.Scanning = true;
    const double mainCpu0 = ThreadCpuSeconds();
    const TClock::time_point start = TClock::now();
    b.Thread().Run(b.Instrument->Plate.get(), 0.8, 0, 0, false, false);
    // Blocks until an event comes: processEvents with a time limit does not
    // wait, and its spinning would count as the main thread's own time.
    while (b.Finished == 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double wall = Since(start);
    b.Scanning = false;
    const double cpu = (b.ColonyCpuLast - b.ColonyCpuFirst) + (ThreadCpuSeconds() - mainCpu0);
    const int colonies = b.Instrument->Plate->Count();
    if (colonies == 0) {
        std::printf("scan: no sample taken\n");
        return;
    }
    const int shots = b.WorldCamera().RenderedFrames() - frames0;
    const double moves = b.MoveSeconds, n = colonies;
    const double render = b.WorldCamera().RenderSeconds() - render0;
    const double grab = BareGrabSeconds(b);
    const double own = wall - moves - shots * grab;
    std::printf("scan of %d colonies (mode 0, maxTrys 10, time factor 0.001)\n", colonies);
    std::printf("  wall time per colony:          %.2f ms\n", 1000 * wall / n);
    std::printf("  program's own processor time per colony (colony and main threads): %.2f ms (goal below 5 ms)\n",
                1000 * cpu / n);
    std::printf("  wall time less moves and bare grabs per colony: %.2f ms\n", 1000 * own / n);
    std::printf("  simulated moves per colony:    %.2f ms\n", 1000 * moves / n);
    std::printf("  grabs per colony (bare GetFrame %.2f ms, of it the world's render %.2f ms): %.2f ms\n",
                1000 * grab, 1000 * render / shots, 1000 * shots * grab / n);
    std::printf("  own processor time / simulated moves: %.2f\n", moves > 0 ? cpu / moves : 0.0);
    std::printf("  shots per colony: %.2f, moves per colony: %.2f\n", double(shots) / n,
                double(b.Motor->Received().count(",R\r") - moves0) / n);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TBench b;
    if (!b.Start()) {
        std::printf("the simulated instrument did not start\n");
        return 1;
    }
    ShotsReport(b);
    ScanReport(b);
    b.Instrument.reset();
    b.Camera.reset();
    bench::StopBaslerBenchWorld(b.World);
    return 0;
}
