// The rotary calibration's distortion map: one shot of the whole target, its
// dots grouped into rings about the centre dot, each dot paired with its
// ideal place, and the map fitted through the pairs.
#include <algorithm>
#include <numbers>

#include "analysis/plates/SpotDetection.h"
#include "cameras/application/ImageData.h"
#include "cameras/application/PlateCamera.h"
#include "cameras/calibration/UCalibrationMini.h"
#include "cameras/calibration/UCalibrationMiniCommon.h"
#include "cameras/calibration/UCalibrationRings.h"
#include "cameras/calibration/UCalibrationTools.h"
#include "cameras/calibration/UcalibrationLocalVars.h"
#include "core/services/ErrorMessages.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "imaging/filters/ImageHelpers.h"
#include "imaging/filters/RankBackground.h"
#include "imaging/spots/CommonClasses.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

constexpr int MiniMapOrder = 4;

// The point pairs of the fit, pixels from the image centre with Y up.
struct TMiniPairs {
    TDoubleVector TargetX, TargetY, ImageX, ImageY;
    void Add(const TPointDouble& Target, const TPointDouble& Image) {
        TargetX.push_back(Target.X);
        TargetY.push_back(Target.Y);
        ImageX.push_back(Image.X);
        ImageY.push_back(Image.Y);
    }
    int Count() const { return int(TargetX.size()); }
};

// Pair 0 is the centre dot c0, then each found dot with the ideal dot of its
// sector, the target turned by CalRotation about c0.
TMiniPairs PairMiniDots(const TPointDouble& c0) {
    TCalibrationState& c = Calibration();
    const double dpm = c.CalInstrument->DotPerMMCal;
    TMiniPairs pairs;
    pairs.Add(c0, c0);
    const TPointDoubleListList& rings = *c.FoundRings;
    for (int k = 0; k < rings.Count(); ++k) {
        const int n = c.CalRings[k].N;
        const double sector = 2 * std::numbers::pi / n;
        for (int j = 0; j < rings[k].Count(); ++j) {
            const TPointDouble& q = rings[k][j];
            const double a = SectorDot(q, n, c.CalRotation) * sector + c.CalRotation;
            const double r = dpm * c.CalRings[k].R;
            pairs.Add(TPointDouble(r * std::cos(a), r * std::sin(a)) + c0, q + c0);
        }
    }
    return pairs;
}

// The mean and largest distance between a pair's target and its image
// mapped, over the pairs inside the second-outermost ring (one spacing
// more); with one ring, inside the outermost.
void MeasureMiniErrors(const TMiniPairs& Pairs, const TMap& Map) {
    TCalibrationState& c = Calibration();
    const double dpm = c.CalInstrument->DotPerMMCal;
    const int limitRing = std::max(c.FoundRings->Count() - 2, 0);
    const double limit = dpm * c.CalRings[limitRing].R + CalDotSpacing;
    double sum = 0, largest = 0;
    int n = 0;
    for (int i = 0; i < Pairs.Count(); ++i) {
        const TPointDouble target(Pairs.TargetX[size_t(i)], Pairs.TargetY[size_t(i)]);
        if (PointLength(target) > limit) continue;
        const TPointDouble mapped = Map.ForwardTriangulation(TPointDouble(Pairs.ImageX[size_t(i)], Pairs.ImageY[size_t(i)]));
        const double residual = PointLength(target - mapped);
        sum += residual;
        largest = std::max(largest, residual);
        ++n;
    }
    c.CalibrationError = n > 0 ? sum / n : 0;
    c.MaxCalibrationError = largest;
}

// The background-free image stretches its brightest pixels to 255, which
// spot detection drops as saturated: the centre dot, the brightest of the
// target, would be lost. Inside the round mask they are held at 254; outside
// it 255 keeps the pixels out.
TByteMatrix MiniDotsAboveBackground(TImageData& Image) {
    const TPlateParametersRecord& p = DefaultPlateParameters;
    TByteMatrix m = RankBackground(true, Image.AsMatrix(), p.HalfFilterWidth, p.Rank, false, false);
    const int h = int(m.size()), w = h > 0 ? int(m[0].size()) : 0;
    const TByteMatrix mask = MakeMask(true, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (mask[size_t(y)][size_t(x)] && m[size_t(y)][size_t(x)] == 255) m[size_t(y)][size_t(x)] = 254;
    return m;
}

}  // namespace

bool FindMiniRings(TImageData& Image, TPointDouble& CentreDot) {
    TCalibrationState& c = Calibration();
    TSpotList& spots = *c.CalSpotList;
    TByteMatrix m = MiniDotsAboveBackground(Image);
    DetectSpots(spots, m, DefaultPlateParameters, c.CalInstrument->DotPerMMCal);
    ShowImage(nullptr, Image, true);
    c.FoundRings = std::make_unique<TPointDoubleListList>();
    const int biggest = spots.TheBiggestDot();
    if (biggest < 0) return false;
    CentreDot = spots[biggest].MassCenter();
    spots.Delete(biggest);
    TPointDoubleListList& rings = *c.FoundRings;
    int ring = -1;
    if (!GroupRings(spots, CentreDot, CentreDot, CalDotSpacing * c.CalInstrument->DotPerMMCal, rings, ring)) {
        c.CalibrationErrorText = "Cannot find a ring";
        return false;
    }
    if (rings.Count() == 0) {
        c.CalibrationErrorText = "Found 0 rings";
        return false;
    }
    while (rings.Count() > std::max(c.CalRings.Count() - 1, 0)) rings.Delete(rings.Count() - 1);
    DropThinRings(rings);
    if (rings.Count() == 0 || rings[0].Count() != c.CalRings[0].N) {
        c.CalibrationErrorText = "Fist ring has wrong number of dots";
        rings.Clear();
        return false;
    }
    c.RingCount = rings.Count();
    return true;
}

bool MiniDistortion(TImageData& Image) {
    TCalibrationState& c = Calibration();
    TDevice& d = *c.CalInstrument;
    TSpotList& spots = *c.CalSpotList;
    TPointDouble centreDot;
    if (!FindMiniRings(Image, centreDot)) {
        c.FoundRings.reset();
        ShowError("Cannot identify calibration plate");
        return false;
    }
    c.TargetRings = c.CalRings.CreatePointList();
    c.CalRotation = ChooseRotation(*c.FoundRings, *c.TargetRings);
    c.CalibrationPlateAngle = c.CalRotation;
    const TPointDouble c0 =
        TPointDouble(centreDot.X - spots.Origin.X, spots.Origin.Y - centreDot.Y) + ShotOffset();
    const TMiniPairs pairs = PairMiniDots(c0);
    d.ImageToStageOrder = MiniMapOrder;
    TMap& map = c.CalPlateCamera->ImgToLaserMap;
    map = TMap();
    map.Create(pairs.ImageX, pairs.ImageY, pairs.TargetX, pairs.TargetY, pairs.Count() - 1, MiniMapOrder);
    MeasureMiniErrors(pairs, map);
    c.CalibratedRadius = RoundToInt32(c.CalRings[c.FoundRings->Count() - 1].R * d.DotPerMMCal - 1);
    c.CalVectors = {pairs.TargetX, pairs.TargetY, pairs.ImageX, pairs.ImageY};
    c.FoundRings.reset();
    return true;
}

bool MiniDistortionShot() {
    TCalibrationState& c = Calibration();
    TPlateCamera& plate = *c.CalPlateCamera;
    c.CalRings = CalibrationRings(c.CalInstrument->GetGizmoType(), 0);
    plate.NoCorrection = true;
    plate.SetNewRadius(c.CalInstrument->DefaultRadius);
    TImageData image;
    bool ok = plate.Take(&image);
    if (ok) {
        ShowImage(nullptr, image, false);
        ok = MiniDistortion(image);
        if (ok) plate.SaveMap();
    }
    plate.NoCorrection = false;
    c.CalRings.Clear();
    return ok;
}

}  // namespace zentrel
