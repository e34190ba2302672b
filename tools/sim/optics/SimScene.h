#pragma once
// What lies on the stage of the simulated instrument, in millimetres of its
// own frame (X right, Y up, origin at its centre): an empty diffuser, a dot
// calibration target or a colony plate.
//
// - Dark target: light passes through its dots only (DarkBackground between
//   them, and in its dark holder up to 30 mm beyond its outline; all of it
//   beyond, where the stage holds nothing); clear target: everything passes but its dots, which let
//   DotTransmission through. A central dot of radius 2 x CalDotRadius and
//   the rings of CalibrationRings(model, 0) with dots of CalDotRadius,
//   turned by the target's own Rotation; round (CalPlateRadius) or, on the
//   model-2 instrument, the CalPlateWidth x CalPlateHeight rectangle. Dots
//   the scene leaves out are missing.
// - Colony plate: a 90 mm plate with the levels of the synthetic plate
//   photographs (tools/synthetic_plate): the plate's level and a darker rim
//   around the plate; each colony takes a dome of light away from the agar,
//   as colonies do in transmitted light. Each colony has a scatter signature:
//   the ring its light scatter makes on the laser camera.
//
// A scene is immutable once made; Transmission may run on many threads.

#include <cstdint>
#include <memory>
#include <vector>

namespace zentrel::sim {

enum class TSimSceneKind { Empty, DarkTarget, ClearTarget, Plate };

struct TSimDisc {
    double X = 0.0, Y = 0.0, Radius = 0.0;
};

struct TSimColony : TSimDisc {
    double Height = 0.0;      // grey levels above the plate at its centre, of 255
    double RingRadius = 0.0;  // scatter ring on the laser camera, mm
    double RingWidth = 0.0;   // its width (standard deviation), mm
    double Scatter = 0.0;     // share of the beam that goes into the ring
};

// A dot of a target ring (Ring 0 is the central dot) by its place.
struct TSimDotPlace {
    int Ring = 0, Dot = 0;
    friend bool operator==(const TSimDotPlace&, const TSimDotPlace&) = default;
};

class TSimScene {
public:
    static constexpr double DarkBackground = 0.002;
    static constexpr double PlateRadiusMM = 45.0;

    TSimSceneKind Kind = TSimSceneKind::Empty;
    double Rotation = 0.0;  // target's own turn, radians
    bool Rectangular = false;
    double Width = 0.0, Height = 0.0;  // rectangular target, mm
    double Radius = 0.0;               // round target or plate, mm
    double DotTransmission = 0.1;      // clear target's dots
    std::vector<TSimDisc> Dots;        // target dots, the central one first
    std::vector<TSimColony> Colonies;

    // Share of the plate light that passes at (x, y); edges are smoothed
    // over blur mm (the footprint of one camera pixel there).
    double Transmission(double x, double y, double blur) const;
    // Transmission of the plate or target material between dots and
    // colonies at (x, y).
    double Ground(double x, double y, double blur) const;
    // Builds the lookup grid; the makers call it once the scene is complete.
    void Index();

private:
    double DiscCover(const TSimDisc& d, double x, double y, double blur) const;
    double ColonyLevel(double x, double y) const;
    const std::vector<int32_t>* Cell(double x, double y) const;

    static constexpr double CellMM = 4.0;  // a power of two: positions divide by it exactly and fast
    double FLeft = 0.0, FTop = 0.0;
    int FColumns = 0, FRows = 0;
    std::vector<std::vector<int32_t>> FGrid;  // discs (dots or colonies) per cell
};

using TSimSceneRef = std::shared_ptr<const TSimScene>;

TSimScene EmptyScene();
// A calibration target of the instrument model; dark or clear, turned by
// rotation (radians), without the dots in omitted.
TSimScene TargetScene(bool dark, uint8_t model, double rotation, const std::vector<TSimDotPlace>& omitted = {});
// A colony plate made from seed: up to count colonies of 0.5 to 5 mm
// diameter: two pairs of them touching, two inside 3 mm of the centre, two
// beyond 40 mm (out of reach of the rotary stages) and the others at random
// within 34 mm (those that would lie on one of the first eight are left out).
// Beyond 60 colonies the largest radius shrinks with the square root of the
// count; count is cut to MaxPlateColonies.
inline constexpr int MaxPlateColonies = 1000;
TSimScene ColonyPlate(uint32_t seed, int count = 60);
// A colony plate with the given colonies (centre and radius in mm); each
// colony gets its height and signature from seed.
TSimScene ColonyPlate(const std::vector<TSimDisc>& colonies, uint32_t seed);

}  // namespace zentrel::sim
