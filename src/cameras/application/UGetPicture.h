#pragma once
// TCustomCamera: a camera in a role on one instrument (plate, laser or
// microscope camera). It wraps one driver of the camera list (not owned),
// takes frames on demand and turns each raw frame into a processed frame
// (TImageData) through the role's ProcessFrame. Its live-view thread (TIdle)
// takes one frame per Shoot into the live image ImageOff and announces it to
// the instrument window with WM_CAMERAFRAME.
//
// The live image hand-over: ImageOff.Info.NewImage is read and written only
// through std::atomic_ref (TImageInfo stays a plain stored record). While it
// is false the camera may fill ImageOff; the camera sets it once the frame
// is complete and hands the image over (HandOver); the window takes it over
// (TakeOver), draws it and clears the flag. A live frame that arrives while
// the flag is set is dropped and the pending image announced again.
//
// Take runs on any thread; the driver's lock serialises takes per camera.
// WM_CAMERAFRAME is posted only from threads other than the main thread.
//
// Derived cameras whose ProcessFrame uses members of their own call
// StopLiveView first in their destructor, so that no live frame is processed
// while they are being taken apart.

#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>

#include "cameras/application/ImageData.h"
#include "cameras/drivers/VideoDevice.h"
#include "imaging/images/HDRBitmap.h"
#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

class TDeviceInfo;
class TGizmo;
class TIniFile;
class TIdle;

enum TCameraMission { cmNone, cmPlate, cmLaser, cmMicroscope };

// The number Info.CameraID carries for each kind of frame.
inline constexpr int32_t PlateCameraID = 0;
inline constexpr int32_t LaserCameraID = 1;
inline constexpr int32_t MicroscopeCameraID = 2;

// Reads and writes the live image's hand-off flag.
bool NewImagePending(TImageData& Image);
void SetNewImage(TImageData& Image, bool Pending);

class TCustomCamera {
public:
    // Device may be null (no camera). Model is the instrument's model number.
    TCustomCamera(TDeviceInfo* Owner, TVideoDevice* Device, uint8_t Model);
    virtual ~TCustomCamera();
    TCustomCamera(const TCustomCamera&) = delete;
    TCustomCamera& operator=(const TCustomCamera&) = delete;

    // Turns the driver's raw frame into Frame; runs under the driver's lock.
    virtual void ProcessFrame(TImageData& Frame) = 0;
    // Copies the driver's bytes per pixel and significant bits.
    virtual void RefreshPixelSize();
    // Runs before each grab, under the driver's lock with Acquired set.
    virtual void BeforeFrame();

    // Takes one frame into ImageData, or into the live image when it is null.
    // False when the driver gave no frame (ImageData->Error 2 then).
    bool Take(TImageData* ImageData);
    // Moves the stage to (X, Y) mm, waits for the move, then Take.
    bool TakeAt(double X, double Y, TImageData* ImageData);
    // A high-dynamic-range image from a series of frames starting at Expo,
    // each at half the exposure of the one before, until a frame has no
    // saturated pixel or the exposure would not exceed MinExposure.
    TDoubleBitmap TakeHDR(double Expo, double Decades);
    void Pause();
    void Play();
    // Asks the live-view thread for one frame; nothing in no-device mode.
    void Shoot();
    // Ends the live-view thread and waits for it; again does nothing.
    void StopLiveView();

    // Properties.
    TVideoDevice* Cam() const { return fCam; }
    int Width() const;
    int Height() const;
    TIniFile* ConfigFile() const;
    float MinExposure() const;
    float MaxExposure() const;
    float Exposure() const;
    void SetExposure(float Seconds);
    int Binning() const;
    double PixelPitch() const;
    double PercentLogExposure() const;
    void SetPercentLogExposure(double Percent);
    uint32_t Serial() const;
    bool NoCamera() const;
    int PixelBitSize() const;
    int Rotate() const;
    TMapTo255Type MapTo255() const;
    void SetMapTo255(TMapTo255Type Type);

    TVideoDevice* fCam = nullptr;
    TDeviceInfo* Owner = nullptr;
    int32_t Swidth = 0;
    int32_t ImageSize = 0;
    int32_t PixelSize = 0;
    int32_t MaxPixelBitSize = 0;
    TByteMatrix Mask;
    std::unique_ptr<TImageData> ImageOff;
    int32_t Size = 0;
    std::unique_ptr<TIdle> Idle;
    TGizmo* Gear = nullptr;
    uint8_t GetGizmoType = 0;
    std::atomic<bool> DoNotShow{false};
    TCameraMission CameraMission = cmNone;

private:
    void FillCallersFrame(TImageData& Frame);
    void FillLiveImage();
    void ShowCallersFrame(TImageData& Frame);
    void AnnounceLiveImage();
};

}  // namespace zentrel
