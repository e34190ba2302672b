#include "cameras/application/LaserCamera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "database/constants/Constants1.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

// The square side on the sensor the laser camera starts with, in pixels.
constexpr int LaserStartSide = 512;

// Runs F with the driver's lock held: the colony and calibration threads ask
// for the camera's geometry while a take may be changing the binning and ROI.
// The lock is re-entrant, so this also holds inside a take.
template <class F>
auto UnderLock(TVideoDevice& Device, F f) {
    Device.Acquire();
    struct TRelease {
        TVideoDevice& D;
        ~TRelease() { D.Release(); }
    } release{Device};
    return f();
}

}  // namespace

TLaserCamera::TLaserCamera(TDeviceInfo* Owner, TVideoDevice* Device, uint8_t Model, bool Microscope)
    : TCustomCamera(Owner, Device, Model), FMicroscope(Microscope) {
    if (NoGizmoMode || !fCam) return;
    fCam->SetBinning(1);
    if (!FMicroscope)
        fCam->SetBinning(std::max(1, RoundToInt32(std::min(fCam->MaxWidth(), fCam->MaxHeight()) / double(LaserStartSide))));
    fCam->SetImageFormat(IFmono16);
    if (FMicroscope)
        fCam->SetMaxSize();
    else
        fCam->SetMaxSquare();
}

TLaserCamera::~TLaserCamera() { StopLiveView(); }

int TLaserCamera::ZoomToBinning(int Zoom) {
    switch (Zoom) {
        case 1: return 4;
        case 2: return 2;
        default: return 1;
    }
}

bool TLaserCamera::ZoomSetting(int Zoom, int& Bin, int& Side) const {
    const bool pixelink = fCam->CameraType() == QStringLiteral("Pixelink");
    switch (Zoom) {
        case 1: Bin = pixelink ? 4 : 2; Side = pixelink ? 512 : 1024; return true;
        case 2: Bin = pixelink ? 2 : 1; Side = 512; return true;
        case 4: Bin = 1; Side = pixelink ? 512 : 256; return true;
        default: return false;
    }
}

int TLaserCamera::ZoomBinning(int Zoom) const {
    if (!fCam) return 1;
    int bin = 0, side = 0;
    return ZoomSetting(Zoom, bin, side) ? bin : fCam->Binning();
}

void TLaserCamera::BeforeFrame() {
    const int zoom = NewZoom;
    if (!fCam || zoom == CurrentZoom) return;
    ApplyZoom(zoom);
    CurrentZoom = zoom;
}

void TLaserCamera::ApplyZoom(int Zoom) {
    int bin = 0, side = 0;
    if (!ZoomSetting(Zoom, bin, side)) {
        // No entry: the binning stays and the square keeps its side, centred
        // and inside the sensor.
        const TRoi roi = fCam->Roi();
        SetCentredSquare(std::min(roi.Width, roi.Height));
        return;
    }
    const int b0 = fCam->Binning();
    fCam->SetBinning(bin);
    SetCentredSquare(side);
    const int b1 = fCam->Binning();
    if (b0 > 0 && b1 > 0 && b0 != b1) fCam->SetExposure(float(double(fCam->Exposure()) * b0 / b1));
}

// A side beyond the sensor (a zoom table's side on a small sensor) is cut to
// the sensor, so the square stays centred and inside it.
void TLaserCamera::SetCentredSquare(int Side) {
    Side = std::clamp(Side, 0, std::min(fCam->MaxWidth(), fCam->MaxHeight()));
    fCam->SetRoi({(fCam->MaxWidth() - Side) / 2, (fCam->MaxHeight() - Side) / 2, Side, Side});
}

void TLaserCamera::ProcessFrame(TImageData& Frame) {
    UpdateTables();
    Frame.SetFrameSize(Swidth, Swidth);
    Frame.Info.CameraID = FMicroscope ? MicroscopeCameraID : LaserCameraID;
    Frame.Histogram.fill(0);
    ReadSquare(Frame);
    Measure(Frame);
}

TPoint TLaserCamera::CenterOffsetInPix() const {
    if (!fCam) return {};
    const double pitch = UnderLock(*fCam, [this] { return PixelPitch(); });
    if (pitch <= 0) return {};
    const TPointDouble offset = CenterOffsetInMM();
    return {RoundToInt32(offset.X / pitch), RoundToInt32(offset.Y / pitch)};
}

TPointDouble TLaserCamera::CenterInfo() const {
    if (!fCam) return CenterInfo(Width(), Height(), 0.0);
    return UnderLock(*fCam, [this] { return CenterInfo(Width(), Height(), PixelPitch()); });
}

TPointDouble TLaserCamera::CenterInfo(double W, double H, double Pitch) const {
    if (!UseCenterOffset) return {(W - 1) * 0.5, (H - 1) * 0.5};
    // Without a pixel pitch (no driver) the offset cannot be placed: none.
    const TPointDouble offset = Pitch > 0 ? CenterOffsetInMM() : TPointDouble();
    const double scale = Pitch > 0 ? 1.0 / Pitch : 0.0;
    return {W * 0.5 + offset.X * scale, H * 0.5 + offset.Y * scale};
}

int TLaserCamera::LaserDiameterPixel() const {
    if (!fCam) return 0;
    return UnderLock(*fCam, [this] { return fCam->DiameterToPixel(LaserDiameter()); });
}

int TLaserCamera::LaserAreaInPixels() const {
    const double d = LaserDiameterPixel();
    return RoundToInt32(d * d * std::numbers::pi / 4.0);
}

int TLaserCamera::GetMagicNumber(const TImageData& Frame) const { return GetMagicNumber(Frame, MagicNumberMethod); }

int TLaserCamera::GetMagicNumber(const TImageData& Frame, int Measure) const {
    switch (Measure) {
        case 0: return RoundToInt32(Frame.Diameter() * 255.0 / 12.71);
        case 1: return Frame.Median();
        case 2: return RoundToInt32(Frame.Info.midrad * 255.0 / 209.0);
        case 3: return Frame.Density(RoundToInt32(Frame.Info.midrad));
        case 4: return Frame.Density(RoundToInt32(Frame.Info.CenteringRadius));
        case 5: return RoundToInt32(Frame.Info.NoLaserIntensity);
        case 6: return RoundToInt32(Frame.Info.Intensity);
        case 7: return Frame.Density(RoundToInt32(TempRadius));
        default: return 0;
    }
}

void TLaserCamera::SetMaxSize() {
    if (fCam) fCam->SetMaxSquare();
}

TPointDouble TLaserCamera::CenterOffsetInMM() const {
    std::lock_guard guard(FCenterOffsetLock);
    return fCenterOffsetInMM;
}

void TLaserCamera::SetCenterOffsetInMM(const TPointDouble& Offset) {
    std::lock_guard guard(FCenterOffsetLock);
    fCenterOffsetInMM = Offset;
}

}  // namespace zentrel
