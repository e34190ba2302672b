#pragma once
// Where the simulated instrument's stage stands and which lights are on, as
// the instrument model reads them:
// - model 2: Stage() (motor 3 X, motor 1 Y, 0.0025 mm a step) and the plate
//   light and laser switches of its relay boards;
// - models 3 and 4: RotaryTable() (angle in degrees, radial travel in mm)
//   and Lights();
// - model 5: each side's drive lines ("AX", "AY" or "BX", "BY") through
//   TPelsoraModel with the geometry's counts per mm and hardware version; a
//   missing line stands at 0.
// And where a scene point lies in the world at that pose (SimGeometry.h).

#include "SimOptics.h"

namespace zentrel::sim {

class TSimWorld;

struct TSimPose {
    double X = 0.0, Y = 0.0;  // stage position: mm, or degrees and mm on the rotary stages
    bool PlateLight = false;
    bool Laser = false;
};

TSimPose ReadPose(TSimWorld& world, int side);

// world = (Cos, -Sin; Sin, Cos) q + (X, Y) for a scene point q.
struct TSimPlacement {
    double Cos = 1.0, Sin = 0.0, X = 0.0, Y = 0.0;
    void ToWorld(double qx, double qy, double& wx, double& wy) const {
        wx = Cos * qx - Sin * qy + X;
        wy = Sin * qx + Cos * qy + Y;
    }
    void ToScene(double wx, double wy, double& qx, double& qy) const {
        const double dx = wx - X, dy = wy - Y;
        qx = Cos * dx + Sin * dy;
        qy = -Sin * dx + Cos * dy;
    }
};

TSimPlacement ScenePlacement(const TSimOpticsSnapshot& optics, int side, const TSimPose& pose);
// The world points of the beam and of the microscope's axis.
void BeamInWorld(const TSimOpticsSnapshot& optics, int side, double& x, double& y);
void MicroscopeInWorld(const TSimOpticsSnapshot& optics, int side, double& x, double& y);

}  // namespace zentrel::sim
