#pragma once
// What the calibrations share about the target's rings of dots: grouping the
// dots of a calibration image into rings, dropping thin rings, the target's
// rotation from the first ring and the numbering of the found dots. Angles
// are polar angles in [0, 2 pi) of points with Y pointing up.

#include "imaging/geometry/PointLists.h"

namespace zentrel {

class TSpotList;

// a brought into [0, 2 pi).
double WrapAngle(double a);

// Groups the spots of Spots into Rings, innermost first, emptying Spots:
// each step takes the accepted spot nearest to Centre (none left: the first
// spot is dropped), its mass centre relative to Origin with Y up; a point
// whose distance from Origin differs from the ring radius by more than
// Tolerance starts a new ring. False when the first point lies within
// Tolerance of Origin (no ring started yet); RingNumber is then the ring
// number (-1) it met. The central dot must be removed before.
bool GroupRings(TSpotList& Spots, const TPointDouble& Centre, const TPointDouble& Origin, double Tolerance,
                TPointDoubleListList& Rings, int& RingNumber);
// Drops rings with fewer than MinRingDots dots, from the last one down.
inline constexpr int MinRingDots = 5;
void DropThinRings(TPointDoubleListList& Rings);
// The target rotation that best matches the found dots: the trial rotations
// from a line fitted to the sorted angles of the first ring's dots, each
// scored by the summed angular distance of every dot (turned back) to the
// nearest ideal dot of its ring; the first of the lowest. Found must hold at
// least one ring, and no more than Target.
double ChooseRotation(const TPointDoubleListList& Found, const TPointDoubleListList& Target);
// The number of the ideal dot of Target's ring whose angle lies nearest to
// the point's angle minus Rotation; the first of equally near ones.
int NearestDot(const TPointDouble& q, const TPointDoubleList& TargetRing, double Rotation);
// Sets each found dot's Index to NearestDot in its ring.
void NumberDots(TPointDoubleListList& Found, const TPointDoubleListList& Target, double Rotation);
// The dot number m of a ring of N dots whose sector holds the point's angle
// minus Rotation: Round(wrapped / (2 pi / N)) mod N.
int SectorDot(const TPointDouble& q, int N, double Rotation);

}  // namespace zentrel
