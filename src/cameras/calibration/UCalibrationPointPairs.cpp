/*
 * Builds matched target and image positions of the dots, either from the target's geometry alone
 * or by centring the laser on the dots, and fits the plate camera's map through them. Everything
 * passes through the shared calibration state: the rings must be found and the rotation chosen
 * first, and the measured form also needs numbered dots and one ring already walked in LaserRings.
 */
#include "cameras/calibration/UCalibrationPointPairs.h"

#include <algorithm>
#include <cmath>

#include "cameras/application/PlateCamera.h"
#include "cameras/calibration/UCalibrationRingWalk.h"
#include "cameras/calibration/UCalibrationRings.h"
#include "cameras/calibration/UCalibrationTools.h"
#include "cameras/calibration/UcalibrationLocalVars.h"
#include "core/services/ErrorMessages.h"
#include "devices/instrument/Device.h"
#include "devices/stages/Gizmo.h"
#include "imaging/geometry/Distmap.h"
#include "platform/NumberText.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

constexpr int MapOrder = 4;

double DotsPerMM() { return Calibration().CalInstrument->DotPerMMCal; }

// Centres the laser on each found dot of ring j at the stage position of its
// ideal dot and keeps the centred positions by dot number; False on an abort.
bool VisitRing(int j) {
    TCalibrationState& c = Calibration();
    TGizmo& gear = *c.CalGear;
    for (const TPointDouble& q : (*c.FoundRings)[j]) {
        if (c.CalibrationAbort) return false;
        // The ideal dot, in mm about the laser, becomes a stage position; it is a starting point
        // that the centring then refines.
        const TPointDouble p = gear.LaserToStage(c.CalRings[j].GetXY(q.Index, c.CalRotation));
        // A dot that cannot be centred is skipped and gives no pair, while the ring goes on.
        if (!MoveAndCenterLaser(float(p.X), float(p.Y))) continue;
        const TPointDouble centred = CentredPoint();
        (*c.LaserRings)[j].Add(centred.X, centred.Y, q.Index);
    }
    return true;
}

}  // namespace

void AddPair(TPointPairs& Pairs, const TPointDouble& Target, const TPointDouble& Image) {
    Pairs[cvTargetX].push_back(Target.X);
    Pairs[cvTargetY].push_back(Target.Y);
    Pairs[cvImageX].push_back(Image.X);
    Pairs[cvImageY].push_back(Image.Y);
}

TPointPairs IdealPairs() {
    TCalibrationState& c = Calibration();
    TPointPairs pairs;
    // FindRings takes the central dot out before grouping, so its pair has to be added here.
    AddPair(pairs, TPointDouble(0, 0), TPointDouble(0, 0));
    for (int k = 0; k < c.FoundRings->Count(); ++k)
        for (const TPointDouble& q : (*c.FoundRings)[k]) {
            const int m = SectorDot(q, c.CalRings[k].N, c.CalRotation);
            AddPair(pairs, DotsPerMM() * c.CalRings[k].GetXY(m, c.CalRotation), q);
        }
    return pairs;
}

TPointPairs MeasuredPairs(int Walked) {
    TCalibrationState& c = Calibration();
    TPointDoubleListList& laser = *c.LaserRings;
    TPointDoubleListList& found = *c.FoundRings;
    TGizmo& gear = *c.CalGear;
    TPointDoubleList& walked = laser[Walked];
    for (int i = 0; i < walked.Count(); ++i)
        walked[i].Index = NearestDot(gear.StageToLaser(walked[i]), (*c.TargetRings)[Walked], c.CalRotation);
    walked.SortByIndex();
    for (int k = 0; k < found.Count(); ++k) found[k].SortByIndex();
    // The walked ring already has its centred positions. After an abort the pairs are still built
    // from what was visited so far.
    for (int j = 0; j < found.Count(); ++j)
        if (j != Walked && !VisitRing(j)) break;
    TPointPairs pairs;
    for (int k = 0; k < laser.Count(); ++k)
        for (int i = 0; i < laser[k].Count(); ++i) {
            const TPointDouble& q = laser[k][i];
            const TPointDouble dot = found[k].FindByIndex(q.Index);
            if (dot.Index < 0) {
                ShowError("Cannot Find  Ring # " + QString::number(k) + " dot # " + QString::number(i));
                continue;
            }
            // Scaling by dots per mm puts the target position in pixels, the unit of the found
            // dot.
            AddPair(pairs, DotsPerMM() * gear.StageToLaser(q), dot);
        }
    return pairs;
}

void FitDistortionMap(const TPointPairs& Pairs) {
    TCalibrationState& c = Calibration();
    TDevice& d = *c.CalInstrument;
    TMap& map = c.CalPlateCamera->ImgToLaserMap;
    const int n = int(Pairs[cvTargetX].size());
    d.ImageToStageOrder = MapOrder;
    map.Create(Pairs[cvImageX], Pairs[cvImageY], Pairs[cvTargetX], Pairs[cvTargetY], n - 1, MapOrder);
    double sum = 0, largest = 0;
    for (int i = 0; i < n; ++i) {
        const double tx = Pairs[cvTargetX][i], ty = Pairs[cvTargetY][i];
        // The map takes the target position and is compared with the image position, so residuals
        // are in pixels until divided by the scale: a mean of 0.8 at 20 dots per mm is 0.04 mm.
        const TPointDouble mapped(map.CoX.Calc(tx, ty), map.CoY.Calc(tx, ty));
        const double residual = mapped.Dist(TPointDouble(Pairs[cvImageX][i], Pairs[cvImageY][i]));
        sum += residual;
        largest = std::max(largest, residual);
    }
    c.CalibrationError = n > 0 ? sum / n / d.DotPerMMCal : 0.0;
    c.MaxCalibrationError = largest / d.DotPerMMCal;
    ShowInfo("Calibration Error = " + FloatToText(c.CalibrationError));
    ShowInfo("Max Calibration Error = " + FloatToText(c.MaxCalibrationError));
    // Needs at least one found ring, since an empty list would give index -1.
    const double R = c.CalRings[c.FoundRings->Count() - 1].R;
    // One pixel inside the outermost found ring: R = 30 at 20 dots per mm gives 599.
    c.CalibratedRadius = RoundToInt32(R * d.DotPerMMCal - 1);
    ShowInfo("Calibratad Radius = " + QString::number(c.CalibratedRadius));
    c.CalVectors = Pairs;
}

}  // namespace zentrel
