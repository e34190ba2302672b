#pragma once
// What the rotary calibration's steps share: the writes into the instrument's
// settings file, each logged (a run that fails later leaves the earlier ones
// in place), and the place of a shot's centre in the camera's image.

#include <QString>

#include "imaging/geometry/Points.h"

namespace zentrel {

// [Section] Key := Value through the calibrated instrument's ConfigFile.
void WriteMiniSetting(const QString& Section, const QString& Key, double Value);
// A plate shot is cut to its mask's box: the box centre (the mask centre in
// use) from the camera's image centre, pixels with Y up. Adding it to a
// point taken from the shot's centre gives the point from the image centre.
TPointDouble ShotOffset();

}  // namespace zentrel
