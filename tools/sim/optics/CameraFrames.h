#pragma once
// The frames the simulated instrument's cameras see, rendered in-process
// for the camera SDK stand-ins and for tests (SimFrame.h for the request).
//
// - Plate camera: the scene through the true geometry (SimGeometry.h), lit
//   by the plate light and vignetted: value = light x transmission x
//   exposure x gain x sensitivity, plus noise, saturating. With the laser on,
//   its spot shows where the beam falls.
// - Microscope camera: the same for the scene under the microscope.
// - Laser camera: a Gaussian beam at the beam pixel, linear in exposure and
//   in the binned area, saturating. A dark-target dot lets it pass, the
//   target between dots blocks it; a clear-target dot dims it by the dots'
//   transmission; a colony turns it into a ring-shaped scatter pattern whose
//   weighted centre lies 0.6 x (colony centre - beam) from the beam pixel,
//   in the laser camera's pixels (rows downwards, like the plate camera's).
//
// Each frame takes one number of the world's generator (the noise key) and
// one snapshot of the optics, the pose and the lights.

#include "SimFrame.h"

namespace zentrel::sim {

class TSimWorld;

TSimFrame RenderPlateFrame(TSimWorld& world, const TSimFrameRequest& request);
TSimFrame RenderMicroscopeFrame(TSimWorld& world, const TSimFrameRequest& request);
TSimFrame RenderLaserFrame(TSimWorld& world, const TSimFrameRequest& request);

// The laser camera's scatter pattern of a colony moves by this share of the
// colony's offset from the beam.
inline constexpr double ScatterShift = 0.6;

}  // namespace zentrel::sim
