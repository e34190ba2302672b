/*
 * Turns the instrument's hardware state into a pose, and the pose into places in one world frame
 * in millimetres. ReadPose picks the source by model, and ScenePlacement combines its result with
 * the geometry of an optics snapshot. The beam and microscope points pass through the same XY
 * conversion as the scene, so all three can be compared directly. Nothing is kept between calls,
 * so the caller must pass the same side throughout.
 */
#include "InstrumentPose.h"

#include <cmath>
#include <numbers>

#include "PelsoraModel.h"
#include "SimWorld.h"

namespace zentrel::sim {

namespace {

constexpr double VxmStepMM = 0.0025;

bool Rotary(uint8_t model) { return model == 3 || model == 4; }

double DriveMM(TSimWorld& world, const char* name, bool x, bool aSide, int spm) {
    // The cast gives null both for a missing line and for a peer of another type; either one then
    // reads as 0 mm.
    const auto* drive = dynamic_cast<const TServoDrivePeer*>(world.Line(QString::fromLatin1(name)));
    if (!drive || spm == 0) return 0.0;
    return x ? TPelsoraModel::XMillimetres(*drive, aSide, spm) : TPelsoraModel::YMillimetres(*drive, spm);
}

// An XY stage's point (stage position sx, sy) in the world.
void StageToWorld(const TSimCameraOptics& plate, double sx, double sy, double& x, double& y) {
    // With the axis at stage (145.62, 43.52), stage position (150.62, 40.52) gives world (5, 3).
    x = sx - plate.AxisX;
    y = -(sy - plate.AxisY);
}

}  // namespace

TSimPose ReadPose(TSimWorld& world, int side) {
    const uint8_t model = world.Optics().Model();
    TSimPose pose;
    if (Rotary(model)) {
        pose.X = world.RotaryTable().AngleDegrees();
        pose.Y = world.RotaryTable().RadialMM();
        pose.PlateLight = world.Lights().PlateLight();
        pose.Laser = world.Lights().Laser();
    } else if (model == 5) {
        const TSimGeometry g = world.Optics().Geometry();
        const bool a = side == 0;
        pose.X = DriveMM(world, a ? "AX" : "BX", true, a, g.CountsPerMM[a ? 0 : 2]);
        pose.Y = DriveMM(world, a ? "AY" : "BY", false, a, g.CountsPerMM[a ? 1 : 3]);
        const TPelsoraModel pelsora(world, g.PelsoraVersion);
        pose.PlateLight = pelsora.PlateLightOn();
        pose.Laser = pelsora.LaserOn(a);
    } else {
        pose.X = world.Stage().X() * VxmStepMM;
        pose.Y = world.Stage().Y() * VxmStepMM;
        pose.PlateLight = world.Stage().Switch(TSimSwitch::PlateLight);
        pose.Laser = world.Stage().Switch(TSimSwitch::Laser);
    }
    return pose;
}

TSimPlacement ScenePlacement(const TSimOpticsSnapshot& optics, int side, const TSimPose& pose) {
    TSimPlacement p;
    if (Rotary(optics.Model)) {
        const TSimRotaryGeometry& r = optics.Geometry.Rotary;
        // With PlateRadial 25.8, Centre (0.35, -0.25) and Deviation 0.012, a radial position of
        // 35.8 is a travel of 10 and puts the scene centre near (0.23, -10.25).
        const double angle = pose.X * std::numbers::pi / 180.0, travel = pose.Y - r.PlateRadial;
        p.Cos = std::cos(angle);
        p.Sin = std::sin(angle);
        p.X = r.CentreX - travel * std::sin(r.Deviation);
        p.Y = r.CentreY - travel * std::cos(r.Deviation);
        return p;
    }
    // Cos 1 and Sin 0 stay at their defaults, as an XY stage shifts the scene without turning it.
    // side indexes the array directly and must be 0 or 1.
    StageToWorld(optics.Geometry.Sides[side].Plate, pose.X, pose.Y, p.X, p.Y);
    return p;
}

// A point that the geometry names as a world point on the rotary stages and
// as the stage position that puts the scene centre there on the XY stages.
void NamedPointInWorld(const TSimOpticsSnapshot& optics, int side, double px, double py, double& x, double& y) {
    if (Rotary(optics.Model)) {
        x = px;
        y = py;
    } else {
        StageToWorld(optics.Geometry.Sides[side].Plate, px, py, x, y);
    }
}

void BeamInWorld(const TSimOpticsSnapshot& optics, int side, double& x, double& y) {
    const TSimLaserOptics& laser = optics.Geometry.Sides[side].Laser;
    NamedPointInWorld(optics, side, laser.BeamX, laser.BeamY, x, y);
}

void MicroscopeInWorld(const TSimOpticsSnapshot& optics, int side, double& x, double& y) {
    const TSimCameraOptics& microscope = optics.Geometry.Sides[side].Microscope;
    NamedPointInWorld(optics, side, microscope.AxisX, microscope.AxisY, x, y);
}

}  // namespace zentrel::sim
