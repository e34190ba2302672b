#pragma once
// The printed calibration and test targets: the round and rectangular
// calibration plates (the dot rings the calibration searches for), the round
// test plate (a 10 mm grid on a cross) and the fine calibration plate (a
// 2 mm grid). Each document holds several copies of its target, centred on
// fixed points measured in mm from the page's top-left corner.
//
// The drawing takes any paint device: a length of x mm is Round(x * dpi /
// 25.4) device pixels, dpi being the device's horizontal resolution, and one
// millimetre f = max(1, Round(dpi / 25.4)) pixels. The dot radius is the
// program-wide CalDotRadius (d), the ring list that of CalibrationRings for
// the instrument's model, so the printed dots lie on the rings the
// calibration looks for.

#include <QPainter>
#include <QString>
#include <cstdint>
#include <vector>

#include "imaging/geometry/Points.h"

namespace zentrel {

enum class TCalibrationTarget { RoundCalibration, RectCalibration, RoundTest, Fine };

// The document's title: "CalibrationPlate", "TestPlate" or "FineCalibration".
QString TargetTitle(TCalibrationTarget Kind);
// The target centres in mm from the page's top-left corner.
std::vector<TPointDouble> TargetCentres(TCalibrationTarget Kind);

// Device pixels of Millimetres at Dpi.
int MMToPixels(double Millimetres, double Dpi);

// Draws every copy of the target on Painter, whose device has Dpi.
void DrawTargets(QPainter& Painter, TCalibrationTarget Kind, double Dpi, uint8_t Model);
// One copy centred on Centre (mm from the top-left corner).
void DrawTarget(QPainter& Painter, TCalibrationTarget Kind, const TPointDouble& Centre, double Dpi,
                uint8_t Model);

}  // namespace zentrel
