// The sample of one colony, built on the main thread while the scan waits:
// the normal image, the high-dynamic-range images or both, the colony's
// position on the plate and its spot, appended to the plate or put in the
// place of the sample the window asked to replace.

#include <cmath>

#include "analysis/plates/Plate.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/ImageData.h"
#include "cameras/application/LaserCamera.h"
#include "core/graphics/ColorTypes.h"
#include "core/graphics/mycommon.h"
#include "devices/constants/DeviceInfo.h"
#include "imaging/images/ULumoBitmap.h"

namespace zentrel {

namespace {

// The colour of the grey palette of a sample's normal image.
constexpr TColor SampleGreyTint = 0xFFFFFF;

std::unique_ptr<TSampleBitmap> ShiftedSampleBitmap(QImage& bmp, const TPoint& offset) {
    auto image = TSampleBitmap::CreateAndDestroyBMP(bmp);
    image->Shift(-offset.X, -offset.Y);
    return image;
}

}  // namespace

void TGetColoniesThread::AddSample() {
    auto s = std::make_unique<TSample>();
    if (SaveHistory) s->History = History;
    TLaserCamera* camera = LaserCamera();
    const TPoint offset = camera ? camera->CenterOffsetInPix() : TPoint();
    const int kind = HDRSample;
    if (kind == 0 || kind == 2) {
        QImage bmp = CreateTintedGreyBitmap(SampleGreyTint, ImDat->Info.Width, ImDat->Info.Height);
        ByteBufferToBitmap(bmp, ImDat->bwimage, 1);
        s->Exposure = ImDat->Info.Exposure;
        s->SetImage(ShiftedSampleBitmap(bmp, offset));
    }
    if (kind == 1 || kind == 2) {
        const THDRInfo info{hdr.fExposure, hdr.LastExposure, hdr.decades};
        QImage lin = hdr.GetBitmapLin();
        s->HDRLin = TSampleBitmap::CreateAndDestroyBMP(lin);
        s->HDRLin->hdr = info;
        QImage log = hdr.GetBitmapLog();
        auto logImage = ShiftedSampleBitmap(log, offset);
        logImage->hdr = info;
        if (kind == 1) {
            s->SetImage(std::move(logImage));
            s->Exposure = hdr.SavedExposure;
        } else {
            logImage->Resize512();
            s->HDRLog = std::move(logImage);
        }
    }
    PlaceSample(std::move(s));
}

void TGetColoniesThread::PlaceSample(std::unique_ptr<TSample> s) {
    TSpotList& spots = *Plate->SpotList;
    TPointList* spot = IndexInSpotList >= 0 && IndexInSpotList < spots.Count() ? &spots[IndexInSpotList] : nullptr;
    const TPointDouble origin((Plate->Image.width() - 1) / 2.0, (Plate->Image.height() - 1) / 2.0);
    const TPointDouble ip = Owner->StageToImaged(BestPoint(), origin);
    s->xydr.X = Plate->XImagetoPlate(ip.X);
    s->xydr.Y = Plate->YImagetoPlate(ip.Y);
    if (spot) {
        s->xydr.D = spot->xydr.D;
        s->xydr.R = spot->xydr.R;
    }
    s->CenterX = int32_t(std::nearbyint(ImDat->Info.CenterX));
    s->CenterY = int32_t(std::nearbyint(ImDat->Info.CenterY));
    s->StageX = BestX;
    s->StageY = BestY;
    s->Staged = true;
    s->Checked = true;
    TSample* placed = s.get();
    const int replace = ReplaceSampleNumber;
    if (replace < 0) {
        s->xydr.ind = Plate->Count();
        Plate->Add(std::move(s));
        if (spot) spot->SampleIndex = Plate->Count() - 1;
    } else {
        s->xydr.ind = replace;
        Plate->Replace(replace, std::move(s));
    }
    placed->SetDefaultName();
    if (spot) {
        spot->StageX = BestX;
        spot->StageY = BestY;
    }
}

}  // namespace zentrel
