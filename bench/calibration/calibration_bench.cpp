// Steps 1 to 3 of the calibration (exposures and flat field, laser offset,
// plate position, dots per mm and the target's rings) on the simulated
// instrument of model 2 in-process: the stepper stage and relay board on the
// world's lines, the Basler plate and laser cameras through the pylon
// stand-in, an instrument object over them and a dark target on the stage.
//
// For the world at time factor 1 (moves, exposures and light waits at their
// nominal length) and at 0.001: the shots of each camera, the stage's moves,
// the wall time, the time spent waiting for moves (the peer: the simulated
// mechanics), the program's own processor time (the steps run on this
// thread; the world renders its frames on threads of its own) and its share
// of the wall time.

#include <QCoreApplication>
#include <cstdio>

#include "CalibrationBenchWorld.h"
#include "cameras/calibration/UCalibrationThread.h"

namespace {

using namespace zentrel;
using bench::TCalibrationBenchWorld;
using bench::TCalibrationCost;

void Report(double TimeFactor, const TCalibrationCost& r) {
    std::printf("time factor %g: steps 1 to 3 %s\n", TimeFactor, r.Done ? "succeeded" : "FAILED");
    bench::PrintCost(r);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    for (const double factor : {1.0, 0.001}) {
        TCalibrationBenchWorld b;
        if (!b.Start(factor)) {
            std::printf("the simulated instrument did not start\n");
            return 1;
        }
        Report(factor, b.Measure([&b] {
            TCalibrationThread calibration(b.Instrument.get(), true, true);
            calibration.Prepare();
            return calibration.CalibrateExposure() && calibration.CalibrateLaserOffset() &&
                   calibration.CalibratePlate();
        }));
        b.Stop();
    }
    return 0;
}
