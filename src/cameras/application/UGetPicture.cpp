/*
 * Takes frames from the driver and passes them through ProcessFrame, either into a caller's image
 * or into the live image ImageOff. The NewImage flag guards the live image: while it is set the
 * image is not rewritten, and new frames for it are dropped. Take holds the driver's lock from
 * BeforeFrame until the live image is announced, so processing sees the driver's buffers unchanged
 * by other takes. The remaining methods pass settings on to the driver and cope with its absence.
 */
#include "cameras/application/UGetPicture.h"

#include "cameras/application/Idle.h"
#include "database/constants/Constants1.h"
#include "devices/constants/DeviceInfo.h"
#include "devices/stages/Gizmo.h"
#include "platform/Messages.h"
#include "platform/ThreadHandoff.h"

namespace zentrel {

namespace {

// Holds the driver's lock for one take.
class TDeviceLock {
public:
    // Releasing in the destructor covers the early return of a failed grab and an exception from
    // ProcessFrame as well.
    explicit TDeviceLock(TVideoDevice& Device) : FDevice(Device) { FDevice.Acquire(); }
    ~TDeviceLock() { FDevice.Release(); }
    TDeviceLock(const TDeviceLock&) = delete;
    TDeviceLock& operator=(const TDeviceLock&) = delete;

private:
    TVideoDevice& FDevice;
};

// Sets the driver's Acquired flag for one call made under its lock.
class TAcquiredFlag {
public:
    explicit TAcquiredFlag(TVideoDevice& Device) : FDevice(Device) { FDevice.Acquired = true; }
    ~TAcquiredFlag() { FDevice.Acquired = false; }
    TAcquiredFlag(const TAcquiredFlag&) = delete;
    TAcquiredFlag& operator=(const TAcquiredFlag&) = delete;

private:
    TVideoDevice& FDevice;
};

}  // namespace

bool NewImagePending(TImageData& Image) {
    // Acquire pairs with the release in SetNewImage: a thread that sees the new flag value also
    // sees the pixels and fields written before it was stored.
    return std::atomic_ref<bool>(Image.Info.NewImage).load(std::memory_order_acquire);
}

void SetNewImage(TImageData& Image, bool Pending) {
    std::atomic_ref<bool>(Image.Info.NewImage).store(Pending, std::memory_order_release);
}

TCustomCamera::TCustomCamera(TDeviceInfo* Owner, TVideoDevice* Device, uint8_t Model)
    : Owner(Owner), ImageOff(std::make_unique<TImageData>()), GetGizmoType(Model) {
    fCam = Device;
    if (fCam) {
        // The pixel size and bit depth are cached copies; this hook renews them when the driver's
        // pixel format is set.
        fCam->OnSetPixelFormat = [this] { RefreshPixelSize(); };
        RefreshPixelSize();
    }
    Idle = std::make_unique<TIdle>(this);
    if (!fCam) return;
    fCam->SetGamma(1.0);
    fCam->SetRoi({0, 0, fCam->MaxWidth(), fCam->MaxHeight()});
}

TCustomCamera::~TCustomCamera() {
    // The live view goes first, while the camera and its driver hook are still whole.
    StopLiveView();
    // The driver outlives its application camera.
    if (fCam) fCam->OnSetPixelFormat = nullptr;
}

// Leaves Idle null, which is why Pause, Play and Shoot test it.
void TCustomCamera::StopLiveView() { Idle.reset(); }

void TCustomCamera::RefreshPixelSize() {
    if (!fCam) return;
    PixelSize = fCam->PixelSize();
    MaxPixelBitSize = fCam->fMaxPixelBitSize;
}

void TCustomCamera::BeforeFrame() {}

bool TCustomCamera::Take(TImageData* ImageData) {
    // A caller handing in the live image itself takes a live frame, so the
    // live image is never rewritten while the window may read it.
    const bool live = !ImageData || ImageData == ImageOff.get();
    if (!fCam) {
        if (!live) ImageData->Error = 2;
        return false;
    }
    TDeviceLock lock(*fCam);
    {
        // The flag covers BeforeFrame alone: the inner scope clears it before GetFrame runs, while
        // the lock stays held.
        TAcquiredFlag acquired(*fCam);
        BeforeFrame();
    }
    if (!fCam->GetFrame()) {
        // Only a caller's frame is marked; after a failed live take ImageOff keeps its last
        // picture.
        if (!live) ImageData->Error = 2;
        return false;
    }
    if (live)
        FillLiveImage();
    else
        ShowCallersFrame(*ImageData);
    AnnounceLiveImage();
    return true;
}

void TCustomCamera::FillCallersFrame(TImageData& Frame) {
    Frame.Camera = fCam;
    Frame.Info.Color = fCam->ColorImage();
    Frame.Info.Exposure = fCam->Exposure();
    Frame.Info.OverflowCount = int32_t(fCam->Overflowcount);
    Frame.Info.BitResolution = fCam->PixelBitSize();
    Frame.Info.Binning = fCam->Binning();
    Frame.Error = 0;
}

void TCustomCamera::FillLiveImage() {
    if (NewImagePending(*ImageOff)) return;  // the window has not shown the last one: dropped
    FillCallersFrame(*ImageOff);
    ProcessFrame(*ImageOff);
    // Set last: from here on the image belongs to its reader, and FillLiveImage leaves it alone
    // until the flag is cleared.
    SetNewImage(*ImageOff, true);
}

void TCustomCamera::ShowCallersFrame(TImageData& Frame) {
    FillCallersFrame(Frame);
    ProcessFrame(Frame);
    // The caller's frame is complete by now in either case; only the copy for the window is
    // skipped.
    if (DoNotShow || NewImagePending(*ImageOff)) return;
    ImageOff->Assign(Frame);
    SetNewImage(*ImageOff, true);
}

void TCustomCamera::AnnounceLiveImage() {
    // On the main thread, or without an Owner, nothing is posted, but the flag stays set.
    if (!NewImagePending(*ImageOff) || IsMainThread() || !Owner) return;
    HandOver(ImageOff.get());
    PostMessage(HWND(Owner->ParentHandle), WM_CAMERAFRAME, reinterpret_cast<WPARAM>(ImageOff.get()), 0);
}

bool TCustomCamera::TakeAt(double X, double Y, TImageData* ImageData) {
    // When the move fails the caller's frame is left untouched, its Error included; the return
    // value alone tells.
    if (!Gear || !Gear->Move(float(X), float(Y), 0)) return false;
    if (!Gear->WaitEndMove()) return false;
    return Take(ImageData);
}

// Adds up a series of frames, halving the exposure each time, until no pixel reaches level 255, a
// take fails or the exposure is down to the minimum. From 1 s with a minimum of 0.25 s it takes at
// most 1 and 0.5; a start at or below the minimum takes none.
TDoubleBitmap TCustomCamera::TakeHDR(double Expo, double Decades) {
    const float saved = Exposure();
    const TMapTo255Type savedMapping = MapTo255();
    SetMapTo255(mtLinear);
    TImageData scratch;
    SetExposure(float(Expo));
    TDoubleBitmap result = TDoubleBitmap::Create(Decades);
    result.SavedExposure = saved;
    // Keeps the series out of the live image: ShowCallersFrame then returns before its copy.
    DoNotShow = true;
    // The destructor puts the exposure and mapping back however the loop below ends, by a break or
    // an exception too.
    struct TRestore {
        TCustomCamera& Camera;
        TDoubleBitmap& Result;
        float Exposure;
        TMapTo255Type Mapping;
        ~TRestore() {
            Result.Finale();
            Camera.DoNotShow = false;
            Camera.SetExposure(Exposure);
            Camera.SetMapTo255(Mapping);
        }
    } restore{*this, result, saved, savedMapping};
    while (Expo > MinExposure()) {
        // A failed take leaves the scratch frame of the exposure before: the
        // series ends rather than adding it again under another exposure.
        if (!Take(&scratch)) break;
        result.Add(Expo, scratch.bwimage, scratch.Width(), scratch.Height());
        if (scratch.Histogram[255] == 0) break;
        Expo /= 2;
        SetExposure(float(Expo));
    }
    return result;
}

void TCustomCamera::Pause() {
    if (Idle) Idle->Rest.ResetEvent();
}

void TCustomCamera::Play() {
    if (Idle) Idle->Rest.SetEvent();
}

void TCustomCamera::Shoot() {
    if (NoGizmoMode || !Idle) return;
    Idle->Ready.SetEvent();
}

// Without a driver these readers return fixed values, such as 1024 x 1280 pixels, 8 bits and
// binning 1, and the setters do nothing, so callers need not test fCam.
int TCustomCamera::Width() const { return fCam ? fCam->Width() : 1024; }
int TCustomCamera::Height() const { return fCam ? fCam->Height() : 1280; }
TIniFile* TCustomCamera::ConfigFile() const { return Owner ? Owner->ConfigFile : nullptr; }
float TCustomCamera::MinExposure() const { return fCam ? fCam->MinExposure() : 0.0f; }
float TCustomCamera::MaxExposure() const { return fCam ? fCam->MaxExposure() : 0.0f; }
float TCustomCamera::Exposure() const { return fCam ? fCam->fExposure.Value : 0.0f; }

void TCustomCamera::SetExposure(float Seconds) {
    if (fCam) fCam->SetExposure(Seconds);
}

int TCustomCamera::Binning() const { return fCam ? fCam->Binning() : 1; }
double TCustomCamera::PixelPitch() const { return fCam ? fCam->PixelPitch() : 0.0; }
double TCustomCamera::PercentLogExposure() const { return fCam ? fCam->PercentLogExposure() : 0.0; }
void TCustomCamera::SetPercentLogExposure(double Percent) {
    if (fCam) fCam->SetPercentLogExposure(Percent);
}
uint32_t TCustomCamera::Serial() const { return fCam ? fCam->Serial : 0; }
bool TCustomCamera::NoCamera() const { return !fCam || fCam->NoCamera(); }
int TCustomCamera::PixelBitSize() const { return fCam ? fCam->PixelBitSize() : 8; }
int TCustomCamera::Rotate() const { return fCam ? fCam->Rotate() : 0; }
TMapTo255Type TCustomCamera::MapTo255() const { return fCam ? fCam->MapTo255Type : mtLinear; }

void TCustomCamera::SetMapTo255(TMapTo255Type Type) {
    if (fCam) fCam->MapTo255Type = Type;
}

}  // namespace zentrel
