#pragma once
// TPlateCamera: the camera that photographs the whole plate. Its frame
// processing turns the driver's raw frame into the 8-bit plate image: the
// flat field (a gain per pixel) and, for a colour sensor, the white-shading
// gains of its channels; the distortion correction through CorrectedMap (for
// each output pixel the index of the raw pixel it takes); the plate cut out
// with a round or rectangular mask, its grey levels stretched to 0..254 and
// everything outside the plate 255. Raw mode skips all of it.
//
// The flat field lives in the ".bgr" file and the distortion map in the
// ".tab" file beside the instrument settings file (PlateCameraFiles.cpp).
//
// Threads: frames are processed under the driver's lock on the thread that
// took them. The mask requests (the "New" properties) are written by the
// main and calibration threads and read by the next frame: they and the mask
// in use sit under one small lock of their own. Replacing the flat field or
// the map swaps it in under the driver's lock, so a frame sees the old one
// or the new one whole. The switches Raw, NoCorrection, NoBackground and
// PositiveImage are atomic.

#include <QByteArray>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "cameras/application/PlateMask.h"
#include "cameras/application/UGetPicture.h"
#include "imaging/geometry/Distmap.h"

namespace zentrel {

class TMultiThread;

class TPlateCamera : public TCustomCamera {
public:
    TPlateCamera(TDeviceInfo* Owner, TVideoDevice* Device, uint8_t Model);
    ~TPlateCamera() override;

    void ProcessFrame(TImageData& Frame) override;

    // The mask in use (set by frame processing) and the requests.
    TPoint MaskCenter() const;
    bool PlateIsRect() const;
    int32_t Radius() const;
    // A calibration sets 0 so that the next frame builds the mask again.
    void SetRadius(int32_t Value);
    int32_t PlateWidth() const;
    int32_t PlateHeight() const;
    TPoint NewMaskCenter() const;
    void SetNewMaskCenter(TPoint Value);
    int32_t NewMaskCenterX() const { return NewMaskCenter().X; }
    int32_t NewMaskCenterY() const { return NewMaskCenter().Y; }
    void SetNewMaskCenterX(int32_t Value);
    void SetNewMaskCenterY(int32_t Value);
    bool NewPlateIsRect() const;
    void SetNewPlateIsRect(bool Value);
    int32_t NewRadius() const;
    void SetNewRadius(int32_t Value);
    int32_t NewPlateWidth() const;
    void SetNewPlateWidth(int32_t Value);
    int32_t NewPlateHeight() const;
    void SetNewPlateHeight(int32_t Value);

    // A flat field is loaded.
    bool Hasbackground() const;
    // Takes the flat field out (the camera is left without one) and puts a
    // flat field in; a calibration keeps the old one this way to restore it.
    TSingleVector DetachBackground();
    void SetBackground(TSingleVector Gains);
    // Keeps the driver's frame as the last grab left it and builds the flat
    // field from it (FilterBackground).
    void CreateBackground(float Dpm);
    // Builds the flat field from the kept frame, smoothed with a Gaussian of
    // sigma 8 Dpm: gain min(largest / value, 10), 10 where the value is 0.
    // False, and nothing changed, unless the kept frame is W x H.
    bool FilterBackground(float Dpm);
    void FreeBackgroundFrame();
    // The ".bgr" file's bytes (version 3); empty without a flat field of
    // W x H gains.
    QByteArray BackgroundFile() const;
    // The ".bgr" file, written whole when BackgroundFile is not empty.
    // Raises EFCreateError with its cause when it cannot be written; the old
    // file is then kept.
    void SaveBackground();
    // Reads the ".bgr" file (versions 1 to 3). A file of another image size
    // leaves the camera without flat field; a damaged one too, logged with
    // its name.
    void LoadBackground();
    // CorrectedMap from ImgToLaserMap for W x H.
    void BuildMap();
    void BuildMap(TMultiThread& Pool);
    // BuildMap, then the ".tab" file's bytes.
    QByteArray MapFile();
    // The ".tab" file (MapFile) written whole; raises EFCreateError as
    // SaveBackground.
    void SaveMap();
    // Reads the ".tab" file; a missing, damaged or unfit map is built anew
    // (from the point pairs, else the [Coeff] surfaces) and saved.
    void LoadMap();

    std::vector<uint16_t> Wbuf1;            // W x H, the corrected frame
    std::vector<uint16_t> BackgroundFrame;  // a raw frame kept for the flat field
    TMap ImgToLaserMap;
    TSingleVector Background;  // W x H gains, or empty
    TIntMatrix CorrectedMap;   // H rows of W raw indices, or empty
    std::atomic<bool> Raw{false};
    std::atomic<bool> NoCorrection{false};
    std::atomic<bool> NoBackground{false};
    std::atomic<bool> PositiveImage{false};

private:
    // The raw frame: the driver's buffers, or a copy padded with zeros when
    // they hold fewer than W x H pixels.
    struct TRawFrame {
        uint16_t* Grey = nullptr;
        TRGB48* Colour = nullptr;  // null for a grey frame
    };
    TRawFrame RawFrame(size_t Pixels, bool Colour);
    void ProcessRaw(TImageData& Frame, const TRawFrame& RawPixels, size_t Pixels);
    void ProcessPlate(TImageData& Frame, TRawFrame RawPixels, int W, int H);
    // Runs Access under the mask lock and returns what it returns.
    template <class F>
    auto Locked(F&& Access) const {
        std::lock_guard guard(FMaskLock);
        return Access();
    }
    void UpdateMask(int W, int H);
    void ApplyFlatField(const TRawFrame& RawPixels, size_t Pixels);
    void Undistort(TImageData& Frame, const TRawFrame& RawPixels, int W, int H);
    void Stretch(TImageData& Frame, bool Colour, int W);
    // Runs Change under the driver's lock (or alone without a driver).
    void UnderDeviceLock(const std::function<void()>& Change);
    void SetCorrectedMap(TIntMatrix Map);

    mutable std::mutex FMaskLock;
    TPlateMaskShape FInUse;    // under FMaskLock
    TPlateMaskShape FRequest;  // under FMaskLock
    bool FMaskBuilt = false;   // frame thread only
    std::vector<uint16_t> FGreyCopy;
    std::vector<TRGB48> FColourCopy;
};

}  // namespace zentrel
