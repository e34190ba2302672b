// Colony spots on the plate image: finding them with the plate's detection
// parameters and scale, and the preview samples the colony finder shows.

#include "analysis/plates/Plate.h"

#include "analysis/plates/PlateImageCopy.h"
#include "analysis/plates/SpotDetection.h"
#include "core/graphics/mycommon.h"

#include <cmath>

#include "platform/Rounding.h"

namespace zentrel {

namespace {

// Half the side, in image pixels, of the square a preview sample shows.
constexpr int PreviewHalfSide = 16;

}  // namespace

void TPlate::FindColonies(TSpotList& Spots) const {
    Spots.Clear();
    if (!HasImage()) return;
    TByteMatrix m = BitmapToByteMatrix(Image);
    // Dark colonies on a light medium count as bright in a colour image.
    if (Image.depth() == 24)
        for (TByteVector& row : m)
            for (uint8_t& v : row) v = static_cast<uint8_t>(255 - v);
    DetectSpots(Spots, m, Parameters, DPM);
    for (int i = 0; i < Spots.Count(); ++i) Spots[i].SampleIndex = -1;
    for (int i = 0; i < Spots.Count(); ++i) {
        for (int k = 0; k < Count(); ++k) {
            const TSampleCoords& c = GetSample(k)->xydr;
            if (Spots[i].IsPointIn(RoundToInt32(XPlatetoImage(c.X)), RoundToInt32(YPlatetoImage(c.Y)))) {
                Spots[i].SampleIndex = k;
                break;
            }
        }
    }
}

void TPlate::FakeSamples(TSpotList& Spots) {
    for (int i = 0; i < Spots.Count(); ++i) {
        TPointList& spot = Spots[i];
        const double x = spot.xydr.X, y = spot.xydr.Y;
        QImage picture = StretchCopy(Image, RoundToInt32(x - PreviewHalfSide), RoundToInt32(y - PreviewHalfSide),
                                     RoundToInt32(x + PreviewHalfSide), RoundToInt32(y + PreviewHalfSide), TSample::ImageSide);
        auto s = std::make_unique<TSample>();
        s->xydr.X = XImagetoPlate(x);
        s->xydr.Y = YImagetoPlate(y);
        s->xydr.D = spot.xydr.D;
        s->xydr.R = spot.xydr.R;
        s->Checked = true;
        s->SetImage(TSampleBitmap::CreateAndDestroyBMP(picture));
        s->CenterX = 255;
        s->CenterY = 255;
        s->xydr.ind = Count();
        spot.SampleIndex = Count();
        Add(std::move(s)).SetDefaultName();
    }
}

}  // namespace zentrel
