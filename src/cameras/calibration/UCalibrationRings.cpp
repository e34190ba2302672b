/*
 * Turns the spots of a target image into numbered dots by polar geometry. GroupRings sorts mass
 * centres into rings by distance, DropThinRings removes sparse ones, ChooseRotation finds how far
 * the target is turned, and NumberDots labels the dots with that angle. Ring k of the found list
 * is compared with ring k of the target list, so both must start at the same ring.
 */
#include "cameras/calibration/UCalibrationRings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/numerics/NumericHelpers.h"
#include "imaging/spots/CommonClasses.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

constexpr double TwoPi = 2 * std::numbers::pi;

}  // namespace

double WrapAngle(double a) {
    // fmod keeps the sign of a: -pi/2 stays negative and becomes 3 pi/2. A tiny negative such as
    // -1e-20 rounds to 2 pi itself in the addition, which the last line turns into 0.
    a = std::fmod(a, TwoPi);
    if (a < 0) a += TwoPi;
    return a >= TwoPi ? 0.0 : a;
}

bool GroupRings(TSpotList& Spots, const TPointDouble& Centre, const TPointDouble& Origin, double Tolerance,
                TPointDoubleListList& Rings, int& RingNumber) {
    double r = 0;
    RingNumber = -1;
    while (Spots.Count() > 0) {
        const int i = Spots.FindClosest(Centre, false);
        if (i < 0) {
            // Removing one spot keeps the loop finite when none can be chosen.
            Spots.Delete(0);
            continue;
        }
        const TPointDouble m = Spots[i].MassCenter();
        const TPointDouble q(m.X - Origin.X, Origin.Y - m.Y);
        const double d = PointLength(q);
        // r is the distance of the ring's first dot and is not averaged later. With Tolerance 2,
        // distances 10, 11 and 20 put the first two in ring 0 and the third in ring 1.
        if (std::abs(d - r) > Tolerance) {
            ++RingNumber;
            r = d;
            Rings.Add();
        }
        if (Rings.Count() == 0) return false;
        Rings[Rings.Count() - 1].Add(q);
        Spots.Delete(i);
    }
    return true;
}

void DropThinRings(TPointDoubleListList& Rings) {
    TPointDoubleListList kept;
    for (int k = 0; k < Rings.Count(); ++k) {
        // Later rings move down: counts 8, 3, 12 leave 8 dots in ring 0 and 12 in ring 1.
        if (Rings[k].Count() < MinRingDots) continue;
        TPointDoubleList& ring = kept.Add();
        for (const TPointDouble& p : Rings[k].Items()) ring.Add(p);
    }
    Rings = std::move(kept);
}

int NearestDot(const TPointDouble& q, const TPointDoubleList& TargetRing, double Rotation) {
    const double a = WrapAngle(PointPhi(q) - Rotation);
    int best = 0;
    double nearest = std::numeric_limits<double>::max();
    for (int j = 0; j < TargetRing.Count(); ++j) {
        const double d = AngleDistance(a, PointPhi(TargetRing[j]));
        if (d < nearest) {
            nearest = d;
            best = j;
        }
    }
    return best;
}

double ChooseRotation(const TPointDoubleListList& Found, const TPointDoubleListList& Target) {
    TDoubleVector angles;
    for (const TPointDouble& q : Found[0].Items()) angles.push_back(PointPhi(q));
    std::sort(angles.begin(), angles.end());
    double a0 = 0, s = 0;
    LinearFitIndexed(angles, a0, s);
    double best = 0;
    double lowest = std::numeric_limits<double>::max();
    // Turning by one dot spacing s leaves an evenly spaced first ring looking the same, so each
    // such turn is tried and the outer rings decide.
    const int trials = Target[0].Count();
    for (int i = 0; i < trials; ++i) {
        const double t = WrapAngle(a0 + s * i);
        double total = 0;
        for (int k = 0; k < Found.Count(); ++k)
            for (const TPointDouble& q : Found[k].Items()) {
                const double a = WrapAngle(PointPhi(q) - t);
                double nearest = std::numeric_limits<double>::max();
                for (const TPointDouble& ideal : Target[k].Items())
                    nearest = std::min(nearest, AngleDistance(a, PointPhi(ideal)));
                total += nearest;
            }
        if (total < lowest) {
            lowest = total;
            best = t;
        }
    }
    return best;
}

void NumberDots(TPointDoubleListList& Found, const TPointDoubleListList& Target, double Rotation) {
    for (int k = 0; k < Found.Count(); ++k)
        for (int j = 0; j < Found[k].Count(); ++j) Found[k][j].Index = NearestDot(Found[k][j], Target[k], Rotation);
}

int SectorDot(const TPointDouble& q, int N, double Rotation) {
    const double a = WrapAngle(PointPhi(q) - Rotation);
    // Sector m is centred on m times the spacing. N = 4 and a = 6.0 give 6.0 / 1.571 = 3.82,
    // rounded to 4, and the modulo brings that back to dot 0.
    return RoundToInt32(a / (TwoPi / N)) % N;
}

}  // namespace zentrel
