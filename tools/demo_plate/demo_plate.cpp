// demo_plate FILE: writes the demo plate file that the run command opens: a
// synthetic plate photograph with its scale, and one colony sample per spot
// the plate's colony finder takes, so that sample circles and thumbnails show.

#include "analysis/plates/Plate.h"
#include "SyntheticPlate.h"
#include "platform/DateTime.h"

#include <QCoreApplication>
#include <cstdio>
#include <exception>

namespace {

constexpr int32_t Side = 600;
constexpr int32_t Colonies = 70;
constexpr uint32_t Seed = 29;
// Grey level of the finder that takes the synthetic colonies and not the medium.
constexpr int32_t DetectionThreshold = 140;
// Colony diameters the finder keeps, in millimetres.
constexpr double MinDiameter = 0.5;
constexpr double MaxDiameter = 8.0;

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_plate FILE\n");
        return 2;
    }
    const auto synthetic = zentrel::bench::MakeSyntheticPlate(Side, Colonies, Seed);
    zentrel::TPlate plate;
    plate.Image = synthetic.Image;
    plate.DPM = synthetic.DPM;
    plate.PlateName = "Demo plate";
    // The demo experiment's plate, as the protocol pane lists it.
    plate.Barcode = "DEMO-0001";
    plate.UserName = "Demo user";
    plate.Experiment = "Demo experiment";
    plate.DateTime = zentrel::Now();
    plate.Parameters.Threshold = DetectionThreshold;
    plate.Parameters.MinDiameter = MinDiameter;
    plate.Parameters.MaxDiameter = MaxDiameter;
    plate.FindColonies(*plate.SpotList);
    plate.FakeSamples(*plate.SpotList);
    try {
        plate.SaveToFile(QString::fromLocal8Bit(argv[1]), false);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "demo_plate: %s\n", e.what());
        return 1;
    }
    std::printf("demo_plate: %d colony samples\n", plate.Count());
    return 0;
}
