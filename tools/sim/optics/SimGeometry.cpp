/*
 * Builds the geometry that the simulation treats as real, by adding small fixed offsets to each
 * model's nominal values. TrueGeometry chooses the layout, and the helpers fill in the cameras and
 * the beam. The microscope is placed relative to the beam already shifted, so the beam must be set
 * first.
 */
#include "SimGeometry.h"

#include <cmath>
#include <numbers>

namespace zentrel::sim {

namespace {

constexpr double ScaleError = 1.015;
constexpr double RotationError = 0.4 * std::numbers::pi / 180.0;
constexpr double CornerShift = 2.0;  // pixels of distortion in the corners

TSimCameraOptics PlateCamera(double defaultDPM, double axisX, double axisY) {
    TSimCameraOptics c;
    c.DPM = defaultDPM * ScaleError;
    c.Rotation = RotationError;
    const double corner = std::hypot((c.Width - 1) / 2.0, (c.Height - 1) / 2.0);
    // Distortion moves a point by Distortion r^3, so dividing by the corner radius cubed gives
    // exactly CornerShift there: the default sensor's corner lies about 818.9 pixels out, which
    // makes the factor about 3.6e-9.
    c.Distortion = CornerShift / (corner * corner * corner);
    c.AxisX = axisX;
    c.AxisY = axisY;
    return c;
}

TSimCameraOptics Microscope(double axisX, double axisY) {
    TSimCameraOptics c;
    c.Width = 1280;
    c.Height = 1024;
    c.DPM = 250.0;
    c.Vignetting = 0.2;
    c.AxisX = axisX;
    c.AxisY = axisY;
    return c;
}

TSimSideGeometry XYSide(double dpm, double plateX, double plateY, double beamX, double beamY) {
    TSimSideGeometry side;
    side.Plate = PlateCamera(dpm, plateX + 0.62, plateY - 0.48);
    side.Laser.BeamX = beamX - 0.37;
    side.Laser.BeamY = beamY + 0.55;
    side.Microscope = Microscope(side.Laser.BeamX - 40.0, side.Laser.BeamY + 0.3);
    return side;
}

}  // namespace

TSimGeometry TrueGeometry(uint8_t model) {
    TSimGeometry g;
    if (model == 3 || model == 4) {
        // Defaults: plate radial 25.5 (model 3) or 0 (model 4), 13 pixels per mm.
        const double plateRadial = model == 3 ? 25.5 : 0.0;
        // In field order: CentreX, CentreY, PlateRadial, Deviation. PlateRadial becomes 25.8 on
        // model 3 and 0.3 on model 4.
        g.Rotary = {0.35, -0.25, plateRadial + 0.3, 0.012};
        TSimSideGeometry& side = g.Sides[0];
        side.Plate = PlateCamera(13.0, 0.0, 0.0);
        side.Laser.BeamX = 0.45;
        side.Laser.BeamY = model == 3 ? -0.85 : -26.3;
        side.Microscope = Microscope(side.Laser.BeamX, side.Laser.BeamY + 8.0);
    } else if (model == 5) {
        // The drives' default positions at 1000 counts per mm.
        g.Sides[0] = XYSide(9.0, 300.0, 354.0, 66.0, 180.0);
        g.Sides[1] = XYSide(9.0, -304.5, 348.0, -73.5, 177.0);
        // Replaces the +0.4 degrees from PlateCamera, so the two sides' cameras are turned in
        // opposite senses.
        g.Sides[1].Plate.Rotation = -0.3 * std::numbers::pi / 180.0;
        g.Sides[1].Laser.BeamPixelX = -24.0;
        g.Sides[1].Laser.BeamPixelY = 28.0;
    } else {
        g.Sides[0] = XYSide(9.11, 145.0, 44.0, 81.34, 94.24);
    }
    return g;
}

}  // namespace zentrel::sim
