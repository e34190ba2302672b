/*
 * Drives one camera by reading and writing numbered features through a handle. Open gets the
 * handle and reads the feature ranges and current settings; after that, setters for exposure,
 * binning, rotation, ROI and pixel format write a feature and read it back, so the cached fields
 * hold what the camera accepted rather than what was asked. GetFrame starts the stream, grabs with
 * a few tries, stops the stream and converts the samples in place in Buf. Without a handle the
 * feature helpers return before reaching the library.
 */
#include "cameras/drivers/PxL.h"

#include <algorithm>
#include <cmath>

#include "cameras/drivers/CameraList.h"
#include "cameras/drivers/PixeLINKApi.h"
#include "cameras/drivers/PixeLINKCodes.h"
#include "cameras/drivers/PxlFrameSamples.h"
#include "core/services/ErrorMessages.h"
#include "database/constants/Constants1.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

using namespace std::chrono_literals;

constexpr int PxlExposureWrites = 4;
constexpr auto PxlExposureWritePause = 50ms;
constexpr int PxlFrameTries = 3;
// Room for a feature's values on the first read; a feature with more is read again.
constexpr uint32_t PxlValueRoom = 16;

// The pixel format a requested image format asks for.
uint32_t PxlPixelFormatOf(TImageFormat F) {
    // IFmono8 and every format not listed ask for 0.
    switch (F) {
        case IFmono16: return 1;
        case IFcolor8: return 3;
        case IFcolor16: return 4;
        default: return 0;
    }
}

}  // namespace

// FOwnClock is declared before FClock, so it already exists when its pointer is taken. A clock
// passed in is not owned and must outlive the camera.
TPxlCamera::TPxlCamera(uint32_t Serial, TWaitClock* Clock)
    : FOwnClock(Clock ? nullptr : std::make_unique<TSteadyWaitClock>()), FClock(Clock ? Clock : FOwnClock.get()) {
    Create(static_cast<int>(Serial));
}

TPxlCamera::~TPxlCamera() {
    Features.reset();
    // The entry point is null once the library is unloaded, so a camera destroyed after that skips
    // the call.
    if (handle && PxlApi().PxLUninitialize) PxlApi().PxLUninitialize(Handle());
}

pxl::THandle TPxlCamera::Handle() const { return reinterpret_cast<pxl::THandle>(static_cast<uintptr_t>(handle)); }

TPxlCamera::TFeature TPxlCamera::GetFeature(uint32_t id) const {
    TFeature feature;
    if (!handle) return feature;
    // count goes in as the room and comes back as the number of values; with 20 values the first
    // try at 16 fails as too small and the second uses 20.
    uint32_t count = PxlValueRoom;
    feature.Values.assign(count, 0.0f);
    feature.Code = PxlApi().PxLGetFeature(Handle(), id, &feature.Flags, &count, feature.Values.data());
    if (feature.Code == pxl::PxlBufferTooSmall && count > PxlValueRoom) {
        feature.Values.assign(count, 0.0f);
        feature.Code = PxlApi().PxLGetFeature(Handle(), id, &feature.Flags, &count, feature.Values.data());
    }
    // A failed read leaves no values, so callers can test Values alone.
    feature.Values.resize(pxl::PxlFailed(feature.Code) ? 0 : std::min<size_t>(count, feature.Values.size()));
    return feature;
}

int32_t TPxlCamera::SetFeature(uint32_t id, uint32_t flags, const std::vector<float>& values) const {
    if (!handle) return pxl::PxlInvalidHandle;
    return PxlApi().PxLSetFeature(Handle(), id, flags, static_cast<uint32_t>(values.size()), values.data());
}

int32_t TPxlCamera::SetManualFeature(uint32_t id, float value) const {
    const TFeature current = GetFeature(id);
    const uint32_t flags = (current.Flags & ~pxl::PxlFlagAuto) | pxl::PxlFlagManual;
    return SetFeature(id, flags, {value});
}

double TPxlCamera::FeatureValue(uint32_t id) const {
    const TFeature feature = GetFeature(id);
    return feature.Values.empty() ? 0.0 : feature.Values[0];
}

void TPxlCamera::Pause(std::chrono::milliseconds time) {
    // The condition is never true, so the wait can end only when the time is up on FClock.
    std::unique_lock lock(FClock->Lock());
    FClock->WaitFor(lock, time, [] { return false; });
}

bool TPxlCamera::Open(int Index) {
    handle = 0;
    Serial = static_cast<uint32_t>(Index);
    if (!PxlApiLoaded() || Serial == 0) return false;
    pxl::THandle opened = nullptr;
    PxlApi().PxLInitialize(Serial, &opened);
    if (!opened) {
        ShowMessage(QStringLiteral("Camera #%1 initialization failed!").arg(Serial));
        Nocam = true;
        return false;
    }
    // Must be set before the calls below, as GetFeature and SetFeature return at once while handle
    // is 0. Nocam likewise: GetPixelSize gives 0 while it is set, and ReadPixelFormat would then
    // settle on 8 bits.
    handle = reinterpret_cast<uintptr_t>(opened);
    Nocam = false;
    CheckPxl(PxlApi().PxLLoadSettings(Handle(), 0));
    ReadFeatures();
    PxlApi().PxLGetCameraInfo(Handle(), &CameraInfo);
    ReadColourAndRanges();
    SetGain(0.0);
    fExposure.Value = ReadExposure();
    const pxl::TPxlFeatureRange exposure = Features ? Features->Range(pxl::PxlFeatureExposure, 0) : pxl::TPxlFeatureRange{};
    fExposure.MinVal = exposure.Min;
    fExposure.MaxVal = exposure.Max;
    fExposure.Units = QStringLiteral("sec");
    RewriteKeptFeature();
    return true;
}

// The size first, then the record; a record that fails the reader's checks
// is as unreadable as one whose size cannot be had.
void TPxlCamera::ReadFeatures() {
    Features.reset();
    uint32_t size = 0;
    int32_t code = PxlApi().PxLGetCameraFeatures(Handle(), pxl::PxlAllFeatures, nullptr, &size);
    if (!pxl::PxlFailed(code) && size >= sizeof(pxl::TPxlCameraFeatures)) {
        // 32-bit words give the record its alignment; the division rounds up, so 1001 bytes take
        // 251 words.
        std::vector<uint32_t> words((size + 3) / 4, 0);
        auto* record = reinterpret_cast<pxl::TPxlCameraFeatures*>(words.data());
        uint32_t filled = size;
        code = PxlApi().PxLGetCameraFeatures(Handle(), pxl::PxlAllFeatures, record, &filled);
        // A record reported longer than the buffer is dropped, since Parse would read past its
        // end.
        if (!pxl::PxlFailed(code) && filled <= size)
            Features = TPxlFeatureRecord::Parse(reinterpret_cast<const uint8_t*>(words.data()), filled);
    }
    if (!Features) ShowMessage(QStringLiteral("Error Reading Camera Parameters"));
}

void TPxlCamera::ReadColourAndRanges() {
    const auto range = [&](uint32_t id, size_t index) {
        return Features ? Features->Range(id, index) : pxl::TPxlFeatureRange{};
    };
    // A camera whose highest pixel format is below 2 counts as grey; without a feature record the
    // range is zero, so it counts as grey too.
    ColorCCD = range(pxl::PxlFeaturePixelFormat, 0).Max >= 2.0f;
    if (ColorCCD) {
        CheckPxl(SetFeature(pxl::PxlFeatureColourOnly, pxl::PxlFlagOff, {range(pxl::PxlFeatureColourOnly, 0).Min}));
        GetFeature(pxl::PxlFeatureColourOnly);
    }
    SetStreaming(false);
    ReadPixelFormat();
    fWidth.MinVal = RoundToInt32(range(pxl::PxlFeatureRoi, 2).Min);
    fWidth.MaxVal = RoundToInt32(range(pxl::PxlFeatureRoi, 2).Max);
    fHeight.MinVal = RoundToInt32(range(pxl::PxlFeatureRoi, 3).Min);
    fHeight.MaxVal = RoundToInt32(range(pxl::PxlFeatureRoi, 3).Max);
    fBinning = ReadBinningRange();
    ReadRoiRanges();
}

// Written back as read, switched off.
void TPxlCamera::RewriteKeptFeature() const {
    const TFeature kept = GetFeature(pxl::PxlFeatureKeptAtOpen);
    if (!pxl::PxlFailed(kept.Code)) SetFeature(pxl::PxlFeatureKeptAtOpen, pxl::PxlFlagOff, kept.Values);
}

// Two-byte formats carry 16 significant bits.
void TPxlCamera::ReadPixelFormat() {
    const TFeature format = GetFeature(pxl::PxlFeaturePixelFormat);
    // An unreadable format counts as 0, and a negative number is raised to 0 before the unsigned
    // cast.
    fPixelFormat = format.Values.empty() ? 0 : static_cast<uint32_t>(std::max<int64_t>(Round(format.Values[0]), 0));
    fMaxPixelBitSize = GetPixelSize() == 2 ? 16 : 8;
}

int TPxlCamera::GetPixelSize() { return Nocam ? 0 : pxl::PxlBytesPerPixel(fPixelFormat); }

int TPxlCamera::GetPixelBitSize() { return GetPixelSize() == 2 ? fMaxPixelBitSize : 8; }

float TPxlCamera::ReadExposure() { return static_cast<float>(FeatureValue(pxl::PxlFeatureExposure)); }

// The same value is written once; another up to four times, the camera
// taking a changed exposure only after a pause.
void TPxlCamera::SetExposure(float Seconds) {
    if (!handle) {
        fExposure.Value = Seconds;
        return;
    }
    const float before = fExposure.Value;
    for (int write = 1; write <= PxlExposureWrites; ++write) {
        if (pxl::PxlFailed(SetManualFeature(pxl::PxlFeatureExposure, Seconds))) break;
        // A difference of up to MinExposure counts as the same value. A larger change is written
        // four times with three pauses, 150 ms in all, unless a write fails.
        if (std::fabs(Seconds - before) <= MinExposure() || write == PxlExposureWrites) break;
        Pause(PxlExposureWritePause);
    }
    fExposure.Value = ReadExposure();
}

void TPxlCamera::SetStreaming(bool On) {
    // With a handle, only a repeated start is skipped; a stop is sent even when fStreaming is
    // false, so it can also end a stream this object does not know of.
    if (!handle || (On && fStreaming)) return;
    if (On) {
        fStreaming = !pxl::PxlFailed(PxlApi().PxLSetStreamState(Handle(), pxl::PxlStreamStart));
    } else {
        PxlApi().PxLSetStreamState(Handle(), pxl::PxlStreamStop);
        fStreaming = false;
    }
}

TIntParameter TPxlCamera::ReadBinningRange() {
    // Copied from fBinning, so only Value is refreshed and the limits stay.
    TIntParameter binning = fBinning;
    const TFeature feature = GetFeature(pxl::PxlFeatureBinning);
    binning.Value = feature.Values.empty() ? 0 : RoundToInt32(feature.Values[0]);
    return binning;
}

// A factor below 1 leaves the exposure as it is (it has no meaning as a divisor).
void TPxlCamera::SetBinning(int Factor) {
    if (!Nocam && Factor != fBinning.Value) {
        if (Factor >= 1) {
            // Light per binned pixel grows with the square of the factor: from 1 to 2 the ratio is
            // 0.5 and the exposure drops to a quarter, from 2 to 1 it rises fourfold. This must be
            // computed while fBinning still holds the old factor.
            const double ratio = double(fBinning.Value) / Factor;
            SetExposure(static_cast<float>(Exposure() * ratio * ratio));
        }
        CheckPxl(SetFeature(pxl::PxlFeatureBinning, pxl::PxlFlagManual, {float(Factor), 2.0f}));
        fBinning = ReadBinningRange();
    }
    // Runs even when there is no camera or the factor is unchanged.
    if (OnSetBinning) OnSetBinning(Factor);
}

int TPxlCamera::ReadRotation() {
    const TFeature feature = GetFeature(pxl::PxlFeatureRotation);
    CheckPxl(feature.Code);
    return feature.Values.empty() ? 0 : RoundToInt32(feature.Values[0]);
}

void TPxlCamera::SetRotate(int Degrees) {
    if (Nocam) return;
    CheckPxl(SetFeature(pxl::PxlFeatureRotation, pxl::PxlFlagManual, {float(Degrees)}));
    fRotate = ReadRotation();
}

void TPxlCamera::ReadRoiRanges() {
    fRoi = {};
    const TFeature feature = GetFeature(pxl::PxlFeatureRoi);
    // fRoi stays all zero when the camera gives fewer than four values.
    if (feature.Values.size() < 4) return;
    fRoi = {RoundToInt32(feature.Values[0]), RoundToInt32(feature.Values[1]), RoundToInt32(feature.Values[2]),
            RoundToInt32(feature.Values[3])};
}

void TPxlCamera::SetRoi(const TRoi& R) {
    if (Nocam) {
        fRoi = R;
        return;
    }
    CheckPxl(SetFeature(pxl::PxlFeatureRoi, pxl::PxlFlagManual,
                        {float(R.Left), float(R.Top), float(R.Width), float(R.Height)}));
    ReadRoiRanges();
}

bool TPxlCamera::FlipValue(size_t index) const {
    const TFeature feature = GetFeature(pxl::PxlFeatureFlip);
    return index < feature.Values.size() && feature.Values[index] == 1.0f;
}

void TPxlCamera::SetFlipValue(size_t index, bool On) {
    if (Nocam) return;
    // Both flips are one feature, so the values are read, one is changed and all are written back
    // with their flags; otherwise the other axis would be lost. The resize makes room for index 1
    // when the camera returned fewer values.
    TFeature feature = GetFeature(pxl::PxlFeatureFlip);
    if (!CheckPxl(feature.Code)) return;
    feature.Values.resize(std::max<size_t>(feature.Values.size(), 2), 0.0f);
    feature.Values[index] = On ? 1.0f : 0.0f;
    CheckPxl(SetFeature(pxl::PxlFeatureFlip, feature.Flags, feature.Values));
}

void TPxlCamera::SetGain(double Value) {
    if (handle) SetManualFeature(pxl::PxlFeatureGain, static_cast<float>(Value));
}

void TPxlCamera::SetGamma(double Value) {
    if (handle) SetManualFeature(pxl::PxlFeatureGamma, static_cast<float>(Value));
}

TImageFormat TPxlCamera::GetImageFormat() {
    switch (fPixelFormat) {
        case 0: return IFmono8;
        case 1: return IFmono16;
        case 2: case 3: case 5: case 7: case 8: case 9: return IFcolor8;
        case 4: case 6: case 10: case 11: case 12: return IFcolor16;
        default: return IFUnknown;
    }
}

void TPxlCamera::SetImageFormat(TImageFormat F) {
    RequestPixelFormat(PxlPixelFormatOf(F));
    TVideoDevice::SetImageFormat(F);
}

void TPxlCamera::RequestPixelFormat(uint32_t Code) {
    if (Nocam) return;
    const uint32_t wanted = std::clamp(Code, fMinPixelFormat, fMaxPixelFormat);
    CheckPxl(SetFeature(pxl::PxlFeaturePixelFormat, pxl::PxlFlagManual, {float(wanted)}));
    ReadPixelFormat();
    // Compared with the clamped code; OnSetPixelFormat runs only when the camera confirms it.
    if (fPixelFormat != wanted)
        ShowMessage(QStringLiteral("Pixel Format Error"));
    else if (OnSetPixelFormat)
        OnSetPixelFormat();
}

bool TPxlCamera::GetFrame() {
    SetStreaming(true);
    Overflowcount = 0;
    if (!handle) return false;
    pxl::TPxlFrameDesc desc{};
    int32_t code = pxl::PxlUnknownError;
    for (int tryNo = 1; tryNo <= PxlFrameTries; ++tryNo) {
        // Cleared for each try, so nothing of a failed one remains, and Size is set again because
        // the clearing wipes it.
        desc = {};
        desc.Size = pxl::PxlFrameDescSize;
        try {
            code = PxlApi().PxLGetNextFrame(Handle(), static_cast<uint32_t>(BufSize), Buf, &desc);
        } catch (...) {
            code = pxl::PxlUnknownError;
        }
        if (!pxl::PxlFailed(code) || code == pxl::PxlStreamTerminated) break;
        // The exposure is read only to see whether the camera still answers; if it does not, the
        // tries end.
        if (pxl::PxlFailed(GetFeature(pxl::PxlFeatureExposure).Code)) break;
    }
    // Comes before the code is examined, so the stream is stopped after a failure as well.
    SetStreaming(false);
    if (pxl::PxlFailed(code)) {
        ShowError(QStringLiteral("Camera Error: ") + PxlErrorText(code));
        return false;
    }
    ConvertFrame(desc);
    return true;
}

// The samples the frame holds, never more than the buffer does.
void TPxlCamera::ConvertFrame(const pxl::TPxlFrameDesc& desc) {
    // BufSize is in bytes and a sample takes two, one-byte pixels included, as they are widened in
    // the same buffer. The product is formed in size_t.
    const size_t pixels = std::min<size_t>(size_t{desc.Width} * desc.Height, static_cast<size_t>(BufSize) / 2);
    switch (GetPixelSize()) {
        case 1:
            Maxvalue = 255;
            Overflowcount = WidenPxlBytes(Buf, pixels);
            break;
        case 2:
            // For 16 bits, 65536 - 1 gives 65535, the highest value that fits.
            Maxvalue = static_cast<uint16_t>((1u << GetPixelBitSize()) - 1);
            Overflowcount = SwapPxlSamples(Buf, pixels, GetPixelBitSize());
            break;
        default:
            break;
    }
}

void StartPxlCameras() {
    // The library is loaded last, so it is left alone in no-device mode or without a camera list.
    if (NoGizmoMode || !CameraList() || !LoadPxlApi()) return;
    if (PxlCameraCount() <= 0) return;
    for (uint32_t serial : PxlCameraSerials()) CameraList()->Add(std::make_unique<TPxlCamera>(serial));
}

}  // namespace zentrel
