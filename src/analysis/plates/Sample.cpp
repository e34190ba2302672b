/*
 * Gives a sample its ids, keeps its image, thumbnail, centre and HDR values in step, and makes
 * plain or turned copies. SetImage brings an image to its standard size and derives the thumbnail
 * and centre from it. CopyInfoTo carries the descriptive fields to another sample, and Clon and
 * Rotated build on both. The HDR getters prefer the image's values to the sample's own.
 */
#include "analysis/plates/Sample.h"

#include "core/graphics/FittedImage.h"
#include "core/text/TextHelpers.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

#include <atomic>

namespace zentrel {

namespace {

// The run's image ids: each sample takes the next two.
std::atomic<int64_t> LastSampleId{0};

}  // namespace

// Members are initialised in declaration order, so ID gets the lower number. A sample created on
// another thread in between makes IDhdr larger than ID + 1.
TSample::TSample() : ID(++LastSampleId), IDhdr(++LastSampleId) { xydr.ind = -1; }

TSample::~TSample() = default;

void TSample::SetImage(std::unique_ptr<TSampleBitmap> Value) {
    if (!Value) {
        fImage.reset();
        return;
    }
    // Tested before any member changes, so a refused image leaves the thumbnail and centre as they
    // were too.
    if (Value->Width() == 0 || Value->Height() == 0)
        throw Exception(QStringLiteral("Cannot Assign Empty Image"));
    Value->Resize512();
    fThumb = CreateThumbBitmap(Value->Bitmap(), ThumbSide);
    // Needs the resized dimensions: (512 - 1) / 2 gives 255 in integer division.
    CenterX = (Value->Width() - 1) / 2;
    CenterY = (Value->Height() - 1) / 2;
    fImage = std::move(Value);
}

TThumbBitmap& TSample::GetThumb() {
    // The returned reference lasts only until SetImage takes another image, which replaces the
    // thumbnail object.
    if (!fThumb) fThumb = CreateThumbBitmap(QImage(), ThumbSide);
    return *fThumb;
}

double TSample::decades() const { return fImage ? fImage->hdr.Decades : fdecades; }
double TSample::hdrmaxexposure() const { return fImage ? fImage->hdr.MaxExposure : fhdrmaxexposure; }
double TSample::hdrminexposure() const { return fImage ? fImage->hdr.MinExposure : fhdrminexposure; }

void TSample::Setdecades(double Value) {
    // Both copies are written so that the value outlives the image when that is dropped or
    // released.
    if (fImage) fImage->hdr.Decades = Value;
    fdecades = Value;
}

void TSample::Sethdrmaxexposure(double Value) {
    if (fImage) fImage->hdr.MaxExposure = Value;
    fhdrmaxexposure = Value;
}

void TSample::Sethdrminexposure(double Value) {
    if (fImage) fImage->hdr.MinExposure = Value;
    fhdrminexposure = Value;
}

void TSample::SetDefaultName() { sName = QStringLiteral("N") + PadZeros(QString::number(xydr.ind + 1), 3); }

void TSample::CopyTo(QImage& b) const {
    if (fImage) fImage->CopyTo(b, Color);
}

void TSample::DrawCenterCross(QImage& b) const {
    if (!fImage) return;
    // The cast keeps the fraction until rounding: centre 255 of 512 on a 128-pixel-wide b gives
    // 63.75, so 64.
    DrawXorCross(b, RoundToInt32(double(b.width()) * CenterX / fImage->Width()),
                 RoundToInt32(double(b.height()) * CenterY / fImage->Height()));
}

// ID and IDhdr are left out, so the target keeps its own.
void TSample::CopyInfoTo(TSample& Sample) const {
    Sample.Checked = Checked;
    Sample.CenterChanged = CenterChanged;
    Sample.sName = sName;
    Sample.CenterX = CenterX;
    Sample.CenterY = CenterY;
    Sample.Exposure = Exposure;
    Sample.xydr = xydr;
    Sample.ClassN = ClassN;
    Sample.Color = Color;
    Sample.FeaturesNew.Copy(FeaturesNew);
    Sample.FilterSet.Copy(FilterSet);
}

// The image goes in before the information, so the copy keeps this
// sample's centre instead of the one the image setter gives.
std::unique_ptr<TSample> TSample::Clon() const {
    auto copy = std::make_unique<TSample>();
    if (fImage) copy->SetImage(TSampleBitmap::CreateBMP(fImage->Bitmap()));
    CopyInfoTo(*copy);
    copy->History = History;
    return copy;
}

std::unique_ptr<TSample> TSample::Rotated(float a) const {
    auto turned = std::make_unique<TSample>();
    if (fImage) {
        std::unique_ptr<TSampleBitmap> image = fImage->Rotated(a);
        // Cut before SetImage, so that the thumbnail shows the cut corners as well.
        image->CutCorners();
        turned->SetImage(std::move(image));
    }
    CopyInfoTo(*turned);
    // Must follow CopyInfoTo, which overwrites sName with the plain name.
    turned->sName = sName + QStringLiteral("_a=") + QString::number(Round(a));
    return turned;
}

}  // namespace zentrel
