// Step 4 of the calibration (the laser position by a walk round a ring of
// the target, the point pairs and the order-4 map) on the simulated
// instrument of model 2 in-process at time factor 1: moves, exposures and
// waits at their nominal length, as the operator waits for them. Steps 1 to
// 3 run first on the same world (their cost is printed too); the laser
// camera is set as the instrument window sets it (thresholds 192..255, zoom
// 1, the laser's target pixel from step 2, a saturated disc of a dot's size).
//
// For each form of the pairs (short: one ring walked; measured: the laser
// centred on every found dot): the laser and plate shots, the stage's moves,
// the wall time, and the peer: the time spent waiting for the moves (the
// simulated mechanics), with the program's own processor time and its share
// of the wall time.

#include <QCoreApplication>
#include <cstdio>
#include <exception>
#include <functional>

#include "CalibrationBenchWorld.h"
#include "cameras/application/ImageData.h"
#include "cameras/calibration/UCalibrationThread.h"

namespace {

using namespace zentrel;
using bench::TCalibrationBenchWorld;
using bench::TCalibrationCost;

// The laser camera as the window sets it before a calibration.
void SetLaserAsTheWindow(TCalibrationBenchWorld& b) {
    TLaserCamera& laser = *b.Instrument->LaserCamera();
    Calibration().IntensityDrop = 0.5;
    laser.LaserThresholdLow = 192;
    laser.LaserThresholdHigh = 255;
    laser.NewZoom = 1;
    TImageData frame;
    laser.Take(&frame);
    const sim::TSimLaserOptics& beam = b.World->Optics().Geometry().Sides[0].Laser;
    const double pixelMM = beam.PixelMM * beam.Width / laser.Width();
    laser.SetLaserDiameter(2 * CalDotRadius / pixelMM * laser.PixelPitch());
    CalLaserSpotArea = laser.LaserAreaInPixels();
    laser.UseCenterOffset = true;
}

bool Guarded(const std::function<bool()>& Step) {
    try {
        return Step();
    } catch (const std::exception& e) {
        std::printf("  raised: %s\n", e.what());
        return false;
    }
}

int RunForm(bool Short) {
    TCalibrationBenchWorld b;
    if (!b.Start(1.0)) {
        std::printf("the simulated instrument did not start\n");
        return 1;
    }
    SetLaserAsTheWindow(b);
    Calibration().ShortCalibration = Short;
    TCalibrationThread calibration(b.Instrument.get(), true, true);
    calibration.Prepare();
    const TCalibrationCost before = b.Measure([&calibration] {
        return Guarded([&calibration] {
            return calibration.CalibrateExposure() && calibration.CalibrateLaserOffset() &&
                   calibration.CalibratePlate();
        });
    });
    std::printf("%s form, time factor 1: steps 1 to 3 %s\n", Short ? "short" : "measured",
                before.Done ? "succeeded" : "FAILED");
    bench::PrintCost(before);
    if (before.Done) {
        const TCalibrationCost step = b.Measure([&calibration] {
            return Guarded([&calibration] { return calibration.CalibrateLaserPosition(); });
        });
        const TCalibrationState& c = Calibration();
        std::printf("  step 4 %s: %d pairs, calibration error %.4f mm, largest %.4f mm\n",
                    step.Done ? "succeeded" : "FAILED", int(c.CalVectors[0].size()), c.CalibrationError,
                    c.MaxCalibrationError);
        bench::PrintCost(step);
    }
    b.Stop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    for (const bool form : {true, false})
        if (RunForm(form) != 0) return 1;
    return 0;
}
