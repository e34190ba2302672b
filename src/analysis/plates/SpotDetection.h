#pragma once
// Colony spots on a grey image: the foreground (pixels at or above the
// threshold, saturated pixels excluded) is cut into 8-connected spots, spots
// outside the colony-size window or not round enough are dropped, spots
// whose equivalent discs overlap are merged, and each remaining spot gets
// its mass centre, equivalent diameter and roundness.
//
// The procedures work on the matrix and the spot list they are given, on
// the caller's thread; the matrix is changed (it ends all zero).

#include "imaging/spots/CommonClasses.h"
#include "imaging/spots/PlateParametersRecord.h"
#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

// Pixel count of a disc of D millimetres: Round((D * DPM)^2 * pi / 4).
int DiameterToArea(double D, double DPM);
// Diameter in millimetres of a disc of N pixels: (2 / DPM) * sqrt(N / pi).
double AreaToDiameter(double N, double DPM);

// Empties SpotList, sets its Origin to the image centre and cuts the
// non-zero pixels of Matrix into 8-connected spots (pixels in the order the
// fill reached them), setting every labelled pixel to 0. A depth-first fill
// with one explicit stack, no recursion.
void LabelSpots(TByteMatrix& Matrix, TSpotList& SpotList);
// Binarises Matrix (below Threshold or 255: 0, else 255) and labels it;
// the spots are not measured.
void ThresholdSpots(TSpotList& SpotList, TByteMatrix& Matrix, const TPlateParametersRecord& Parameters);
// ThresholdSpots, measuring, dropping the spots not accepted, merging
// overlapping spots and, after a merge, measuring and dropping again.
void DetectSpots(TSpotList& SpotList, TByteMatrix& Matrix, const TPlateParametersRecord& Parameters,
                 double DPM);

}  // namespace zentrel
