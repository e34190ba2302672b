/*
 * Turns each driver frame into the plate picture. ProcessFrame takes pointers to the grey and
 * colour samples, then either copies them unchanged (Raw) or brings the mask up to date, applies
 * the gains, moves the pixels through the distortion map and stretches the result. Wbuf1 carries
 * the 16-bit grey picture between these steps, Frame.cimage the colour one. The mask's shape is
 * held twice: setters named New change FRequest at any moment, and the next processed plate frame
 * adopts it as FInUse.
 */
#include "cameras/application/PlateCamera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "database/constants/Constants1.h"
#include "platform/IniFile.h"
#include "cameras/application/PixelRounding.h"

namespace zentrel {

namespace {

const QString MainSection = QStringLiteral("Main");

// sample * gain rounded (ties to even) and held to 0..65535.
inline uint16_t Gained(uint16_t Sample, double Gain) {
    const double v = double(Sample) * Gain;
    // Both limits are tested before the conversion, as a double outside the range of uint16_t must
    // not be cast. 60000 at gain 1.5 gives 90000 and is stored as 65535; 1001 at 2.5 gives 2502.5
    // and rounds to 2502.
    if (!(v > 0.0)) return 0;  // also NaN
    return v >= 65535.0 ? uint16_t(65535) : uint16_t(RoundSmall(v));
}

// The two gains are multiplied first, so each channel is rounded and limited once: a flat field
// gain of 2.0 with a red gain of 1.5 takes red 1000 to 3000.
inline void GainColour(TRGB48& P, double Gain, const TWhiteShading& Shading) {
    P.Blue = Gained(P.Blue, Gain * Shading.fBlueGain);
    P.Green = Gained(P.Green, Gain * Shading.fGreenGain);
    P.Red = Gained(P.Red, Gain * Shading.fRedGain);
}

}  // namespace

TPlateCamera::TPlateCamera(TDeviceInfo* Owner, TVideoDevice* Device, uint8_t Model)
    : TCustomCamera(Owner, Device, Model) {
    if (!NoGizmoMode && fCam) {
        if (fCam->ColorCCD) {
            fCam->SetImageFormat(IFcolor8);
            fCam->SetLightSourcePreset(QStringLiteral("Daylight5000K"));
        } else {
            fCam->SetImageFormat(IFmono8);
        }
        fCam->SetBinning(1);
    }
    const int W = Width(), H = Height();
    Wbuf1.assign(size_t(std::max(W, 0)) * size_t(std::max(H, 0)), 0);
    Mask.assign(size_t(std::max(H, 0)), TByteVector(size_t(std::max(W, 0)), 0));
    // The default shape is centred and as wide as the picture: W = 640 gives centre 319 and radius
    // 319. It is only a request, which UpdateMask passes through ClampMaskRequest before use.
    FRequest.Center = {(W - 1) / 2, (H - 1) / 2};
    FRequest.Radius = (W - 1) / 2;
    FRequest.Width = W;
    FRequest.Height = H;
    // Each present value is passed as the default, so a key absent from the settings keeps it.
    if (TIniFile* ini = ConfigFile()) {
        FRequest.Center.X = ini->ReadInteger(MainSection, QStringLiteral("MaskCenterX"), FRequest.Center.X);
        FRequest.Center.Y = ini->ReadInteger(MainSection, QStringLiteral("MaskCenterY"), FRequest.Center.Y);
        FRequest.Radius = ini->ReadInteger(MainSection, QStringLiteral("Radius"), FRequest.Radius);
        FRequest.Width = ini->ReadInteger(MainSection, QStringLiteral("PlateWidth"), FRequest.Width);
        FRequest.Height = ini->ReadInteger(MainSection, QStringLiteral("PlateHeight"), FRequest.Height);
    }
}

// Stopped in the destructor's body, while this class's buffers and mask still exist; members are
// destroyed only after it.
TPlateCamera::~TPlateCamera() { StopLiveView(); }

// ---- mask state and requests ----

TPoint TPlateCamera::MaskCenter() const { return Locked([&] { return FInUse.Center; }); }
bool TPlateCamera::PlateIsRect() const { return Locked([&] { return FInUse.Rect; }); }
int32_t TPlateCamera::Radius() const { return Locked([&] { return FInUse.Radius; }); }
int32_t TPlateCamera::PlateWidth() const { return Locked([&] { return FInUse.Width; }); }
int32_t TPlateCamera::PlateHeight() const { return Locked([&] { return FInUse.Height; }); }
// The New getters read the request, which may differ from the shape in use until UpdateMask adopts
// it; afterwards they return the clamped values.
TPoint TPlateCamera::NewMaskCenter() const { return Locked([&] { return FRequest.Center; }); }
bool TPlateCamera::NewPlateIsRect() const { return Locked([&] { return FRequest.Rect; }); }
int32_t TPlateCamera::NewRadius() const { return Locked([&] { return FRequest.Radius; }); }
int32_t TPlateCamera::NewPlateWidth() const { return Locked([&] { return FRequest.Width; }); }
int32_t TPlateCamera::NewPlateHeight() const { return Locked([&] { return FRequest.Height; }); }
// Changes the shape in use, not the request, and does not redraw Mask.
void TPlateCamera::SetRadius(int32_t Value) { Locked([&] { FInUse.Radius = Value; }); }
void TPlateCamera::SetNewMaskCenter(TPoint Value) { Locked([&] { FRequest.Center = Value; }); }
// Sets one coordinate under its own lock, so a frame may adopt it before the other is set.
// SetNewMaskCenter changes both together.
void TPlateCamera::SetNewMaskCenterX(int32_t Value) { Locked([&] { FRequest.Center.X = Value; }); }
void TPlateCamera::SetNewMaskCenterY(int32_t Value) { Locked([&] { FRequest.Center.Y = Value; }); }
void TPlateCamera::SetNewPlateIsRect(bool Value) { Locked([&] { FRequest.Rect = Value; }); }
void TPlateCamera::SetNewRadius(int32_t Value) { Locked([&] { FRequest.Radius = Value; }); }
void TPlateCamera::SetNewPlateWidth(int32_t Value) { Locked([&] { FRequest.Width = Value; }); }
void TPlateCamera::SetNewPlateHeight(int32_t Value) { Locked([&] { FRequest.Height = Value; }); }

// ---- frame processing ----

void TPlateCamera::ProcessFrame(TImageData& Frame) {
    const int W = std::max(Width(), 0), H = std::max(Height(), 0);
    const size_t pixels = size_t(W) * size_t(H);
    const bool colour = fCam && fCam->ColorImage();
    if (Wbuf1.size() != pixels) Wbuf1.assign(pixels, 0);
    Frame.SetFrameSize(W, H);
    Frame.Info.Color = colour;
    const TRawFrame raw = RawFrame(pixels, colour);
    if (Raw)
        ProcessRaw(Frame, raw, pixels);
    else
        ProcessPlate(Frame, raw, W, H);
    // Read after processing, so it is the radius this frame's mask was adopted with.
    Frame.Info.Radius = Radius();
    Frame.Info.CameraID = PlateCameraID;
}

// Points straight into the device's buffers when they hold the whole picture, so ApplyFlatField
// then changes the samples there. A shorter buffer is copied and the rest reads 0, so later steps
// can index all Pixels.
TPlateCamera::TRawFrame TPlateCamera::RawFrame(size_t Pixels, bool Colour) {
    TRawFrame raw;
    const size_t grey = fCam ? size_t(std::max(fCam->BufSize, 0)) / sizeof(uint16_t) : 0;
    if (grey >= Pixels) {
        raw.Grey = fCam->Buf;
    } else {
        FGreyCopy.assign(Pixels, 0);
        // With no device the count is 0, and this test keeps fCam from being dereferenced.
        if (grey > 0) std::memcpy(FGreyCopy.data(), fCam->Buf, grey * sizeof(uint16_t));
        raw.Grey = FGreyCopy.data();
    }
    if (!Colour) return raw;
    const size_t rgb = size_t(std::max(fCam->rgbbufsize, 0)) / sizeof(TRGB48);
    if (rgb >= Pixels) {
        raw.Colour = reinterpret_cast<TRGB48*>(fCam->rgbbuf);
    } else {
        FColourCopy.assign(Pixels, TRGB48{});
        std::copy_n(reinterpret_cast<const TRGB48*>(fCam->rgbbuf), rgb, FColourCopy.begin());
        raw.Colour = FColourCopy.data();
    }
    return raw;
}

void TPlateCamera::ProcessRaw(TImageData& Frame, const TRawFrame& RawPixels, size_t Pixels) {
    std::copy_n(RawPixels.Grey, Pixels, Wbuf1.begin());
    if (RawPixels.Colour) std::copy_n(RawPixels.Colour, Pixels, Frame.cimage.begin());
    const bool wide = PixelSize == 2;
    // Two-byte samples keep their top 8 bits: 12 bits give a shift of 4, so 4080 to 4095 all
    // become 255. The lower limit keeps the shift from going negative.
    const int shift = std::clamp(PixelBitSize() - 8, 0, 15);
    for (size_t i = 0; i < Pixels; ++i)
        Frame.bwimage[i] = wide ? uint8_t(RawPixels.Grey[i] >> shift) : uint8_t(RawPixels.Grey[i] & 0xFF);
    Frame.RebuildHistogram(true);
    // Valid only once the histogram has been rebuilt from this frame's 8-bit picture.
    Frame.Info.OverflowCount = Frame.Histogram[255];
}

// The gains belong to sensor pixels, so they must be applied before Undistort moves the samples.
void TPlateCamera::ProcessPlate(TImageData& Frame, TRawFrame RawPixels, int W, int H) {
    UpdateMask(W, H);
    ApplyFlatField(RawPixels, size_t(W) * size_t(H));
    Undistort(Frame, RawPixels, W, H);
    Stretch(Frame, RawPixels.Colour != nullptr, W);
}

void TPlateCamera::UpdateMask(int W, int H) {
    // The test of H comes first because a mask without rows has no Mask[0].
    const bool fits = Mask.size() == size_t(H) && (H == 0 || Mask[0].size() == size_t(W));
    TPlateMaskShape shape;
    {
        std::lock_guard guard(FMaskLock);
        if (FMaskBuilt && fits && !MaskRequestDiffers(FInUse, FRequest)) return;
        shape = ClampMaskRequest(FRequest, W, H, Serial() == 0);
        // The clamped shape also replaces the request; otherwise a request beyond the limits would
        // keep differing from the shape in use and be redrawn at each frame.
        FRequest = shape;
        FInUse = shape;
    }
    ImageSize = shape.Width * shape.Height;
    // Drawn from the local copy after the lock is released, so setters need not wait for it.
    DrawPlateMask(shape, W, H, Mask);
    FMaskBuilt = true;
}

// Works in place, so it must run once per frame. Gains of another picture size are skipped; colour
// then still gets the white shading at gain 1, while grey stays unchanged.
void TPlateCamera::ApplyFlatField(const TRawFrame& RawPixels, size_t Pixels) {
    const TWhiteShading shading = fCam ? fCam->WhiteShading : TWhiteShading{};
    if (Serial() != 0 && !NoBackground && Background.size() == Pixels) {
        for (size_t i = 0; i < Pixels; ++i) RawPixels.Grey[i] = Gained(RawPixels.Grey[i], Background[i]);
        if (RawPixels.Colour)
            for (size_t i = 0; i < Pixels; ++i) GainColour(RawPixels.Colour[i], Background[i], shading);
    } else if (RawPixels.Colour) {
        for (size_t i = 0; i < Pixels; ++i) GainColour(RawPixels.Colour[i], 1.0, shading);
    }
}

// Fills each output pixel from the source its map entry names. Output goes to separate buffers, as
// a source sample may be needed again after its own position is written. Without a fitting map the
// frame is copied unchanged.
void TPlateCamera::Undistort(TImageData& Frame, const TRawFrame& RawPixels, int W, int H) {
    const size_t pixels = size_t(W) * size_t(H);
    const bool mapped = !NoCorrection && !CorrectedMap.empty() && CorrectedMap.size() == size_t(H) &&
                        CorrectedMap[0].size() == size_t(W);
    if (!mapped) {
        std::copy_n(RawPixels.Grey, pixels, Wbuf1.begin());
        if (RawPixels.Colour) std::copy_n(RawPixels.Colour, pixels, Frame.cimage.begin());
        return;
    }
    for (int y = 0; y < H; ++y) {
        const int32_t* row = CorrectedMap[size_t(y)].data();
        uint16_t* out = Wbuf1.data() + size_t(y) * W;
        for (int x = 0; x < W; ++x) {
            // The unsigned cast lets one comparison reject both ends: an entry of -1 becomes
            // 4294967295, fails k < pixels and gives black.
            const size_t k = size_t(uint32_t(row[x]));
            out[x] = k < pixels ? RawPixels.Grey[k] : 0;
        }
        if (!RawPixels.Colour) continue;
        TRGB48* colour = Frame.cimage.data() + size_t(y) * W;
        for (int x = 0; x < W; ++x) {
            const size_t k = size_t(uint32_t(row[x]));
            colour[x] = k < pixels ? RawPixels.Colour[k] : TRGB48{};
        }
    }
}

}  // namespace zentrel
