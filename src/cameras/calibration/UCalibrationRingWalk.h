#pragma once
// Step 4 of the calibration, the ring walk: the laser goes from dot to dot
// round the ring of the first three dots found, each dot centred by the
// feedback centring, the next one predicted by the circle fitted through the
// dots so far. The circle's centre is the target's centre under the laser,
// the number of dots names the ring, and their angles refine the target's
// rotation on the stage. Positions are stage positions in mm.

#include "imaging/fits/FitCircle.h"
#include "imaging/geometry/PointLists.h"

namespace zentrel {

// The stage position of the dot the laser was centred on last (the colony
// thread's BestPoint).
TPointDouble CentredPoint();
// Where the stage stands.
TPointDouble StagePosition();

// Walks on from the dots in Walk (at least three, in walking order) until the
// walk comes back to its first dot or the fit has a whole turn; each centred
// dot is added to Walk and the circle refitted. False, with the cause logged,
// when a dot cannot be centred or lies off the prediction, on an abort, or
// when the walk holds as many dots as the outermost ring without closing.
bool WalkRing(TPointDoubleList& Walk, TFitCircle& Circle);

// The number of the found ring with as many dots as the walk; -1 when no
// found ring has that many.
int WalkedRingNumber(int Count);

// Rotation refined by the walked dots: their angles about the laser position
// minus Rotation, sorted, fitted by a line a0 + s i whose a0 is taken into
// [-s/2, s/2); Rotation + a0.
double RefinedRotation(const TPointDoubleList& Walk, double Rotation);

}  // namespace zentrel
