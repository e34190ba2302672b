#pragma once
// The true geometry of the simulated instrument: what its calibration has
// to find, set a little off the models' defaults.
//
// World frame: millimetres in the plate camera's view, X to the right and Y
// up, origin on the plate camera's axis (the image centre).
// - XY stages (models 2 and 5): a scene point q lies at q + (s.X - P.X,
//   -(s.Y - P.Y)) with s the stage position and P the stage position of the
//   plate camera's axis. The beam and the microscope are named by the stage
//   positions that put the scene centre under them. This is the sense of the
//   stage transforms: the stage's X runs opposite to the plate's X under a
//   fixed beam, and a stage move of +1 mm moves the picture by +DPM pixels
//   in X and in Y (image rows run downwards).
// - Rotary stages (models 3 and 4): the scene centre sits on the turntable
//   centre, which lies at Centre when the radial travel is PlateRadial and
//   moves by (-sin Deviation, -cos Deviation) per mm of radial travel; the
//   table turns the scene counter-clockwise by its angle. The beam and the
//   microscope are world points.
// - Cameras: the plate camera sees the world at DPM pixels per mm, turned by
//   Rotation, with radial distortion (a point at r pixels from the centre
//   lands at r (1 + Distortion r^2)) and vignetting (the corners get
//   1 - Vignetting of the centre's light). The laser camera looks at the
//   beam: its rows and columns run like the plate camera's, at PixelMM per
//   sensor pixel, the beam at BeamPixel from the sensor centre.

#include <cstdint>

namespace zentrel::sim {

struct TSimCameraOptics {
    int Width = 1024, Height = 1280;  // sensor pixels
    double DPM = 9.11;                // pixels per mm at the plate
    double Rotation = 0.0;            // radians
    double Distortion = 0.0;
    double Vignetting = 0.3;
    double AxisX = 0.0, AxisY = 0.0;  // XY stages: stage position with the scene centre on the axis;
                                      // rotary stages: the axis in the world
};

struct TSimLaserOptics {
    int Width = 2048, Height = 2048;
    double PixelMM = 0.0025;          // mm at the plate per sensor pixel
    double BeamPixelX = 36.0, BeamPixelY = -20.0;  // from the sensor centre, sensor pixels
    double Diameter = 0.8;            // beam diameter (1/e^2), mm
    double BeamX = 0.0, BeamY = 0.0;  // XY: stage position with the scene centre under the beam; rotary: world
    double Brightness = 100.0;        // peak share of full scale per second of exposure, one sensor pixel
    double PlateSpot = 3000.0;        // the same for the spot that the plate camera sees
};

struct TSimSideGeometry {
    TSimCameraOptics Plate;
    TSimCameraOptics Microscope;
    TSimLaserOptics Laser;
    double Sensitivity = 50.0;  // plate light: share of full scale per second of exposure
};

struct TSimRotaryGeometry {
    double CentreX = 0.0, CentreY = 0.0;  // turntable centre in the world at PlateRadial
    double PlateRadial = 0.0;             // mm of radial travel
    double Deviation = 0.0;               // radians
};

struct TSimGeometry {
    TSimSideGeometry Sides[2];  // side B only on the two-sided model
    TSimRotaryGeometry Rotary;
    int CountsPerMM[4] = {1000, 1000, 1000, 1000};  // two-sided model: drives AX, AY, BX, BY
    int PelsoraVersion = 2;
};

// The true geometry of an instrument model (2 to 5).
TSimGeometry TrueGeometry(uint8_t model);

}  // namespace zentrel::sim
