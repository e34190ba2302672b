#pragma once
// Step 4 of the calibration, the point pairs of the distortion map: each
// pair joins a dot's position on the target (mm about the laser position,
// times the plate camera's dots per mm) with the dot's position on the
// plate image (pixels from the image centre, Y up), in the rows of
// CalVectors (TCalVectorRow).

#include <array>

#include "imaging/geometry/Points.h"

namespace zentrel {

using TPointPairs = std::array<TDoubleVector, 4>;

void AddPair(TPointPairs& Pairs, const TPointDouble& Target, const TPointDouble& Image);

// The short form: the centre pair (0, 0) with (0, 0), then each found dot
// with its ideal position on the target at the calibrated rotation.
TPointPairs IdealPairs();

// The measured form. Numbers the walked ring's laser positions (LaserRings
// [Walked]) by their nearest ideal dots and sorts every ring by number; then
// visits the found dots of every other ring, centring the laser at the
// stage position of each ideal dot (an abort ends the visits), and pairs
// each centred position with its found dot. A centred dot without a found
// dot of its number is reported and left out.
TPointPairs MeasuredPairs(int Walked);

// The order-4 map from target to image positions into the plate camera
// (ImgToLaserMap, the instrument's ImageToStageOrder 4), its mean and
// largest residuals in mm (CalibrationError, MaxCalibrationError),
// CalibratedRadius and CalVectors.
void FitDistortionMap(const TPointPairs& Pairs);

}  // namespace zentrel
