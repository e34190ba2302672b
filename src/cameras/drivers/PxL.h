#pragma once
// TPxlCamera: the driver of one PixeLINK camera through the PixeLINK library
// (PixeLINKApi). Every setting is a numbered feature of the library with one
// or more values and a flag word; the ranges of all features are read once,
// when the camera is opened. Writes of gain, gamma and exposure keep the
// flags read with the automatic flag cleared and the manual one added;
// writes of ROI, binning, pixel format and rotation pass the manual flag
// alone. Frames come from a stream started for each grab.
//
// Two-byte pixel formats carry 16 significant bits: the samples are kept
// whole after the byte swap and 65535 counts as saturated.
//
// The pauses between exposure writes wait on the camera's clock (the
// machine's time unless a test gives its own). The driver takes no lock of
// its own: callers hold the device lock around grabs and changes.
//
// StartPxlCameras (after the Basler cameras, nothing in no-device mode)
// loads the library and appends one camera per serial it lists to the
// camera list, also those that failed to open.

#include <memory>
#include <optional>

#include "cameras/drivers/PxlFeatureRecord.h"
#include "cameras/drivers/VideoDevice.h"
#include "core/threads/WaitClock.h"
#include "platform/PixeLINKSdk.h"

namespace zentrel {

class TPxlCamera final : public TVideoDevice {
public:
    explicit TPxlCamera(uint32_t Serial, TWaitClock* Clock = nullptr);
    ~TPxlCamera() override;

    bool Open(int Index) override;
    int GetPixelSize() override;
    int GetPixelBitSize() override;
    bool GetColorImage() override { return fPixelFormat > 1; }
    float ReadExposure() override;
    void SetExposure(float Seconds) override;
    void SetStreaming(bool On) override;
    TIntParameter ReadBinningRange() override;
    void SetBinning(int Factor) override;
    int ReadRotation() override;
    void SetRotate(int Degrees) override;
    void ReadRoiRanges() override;
    void SetRoi(const TRoi& R) override;
    bool GetFlipHor() override { return FlipValue(0); }
    void SetFlipHor(bool On) override { SetFlipValue(0, On); }
    bool GetFlipVert() override { return FlipValue(1); }
    void SetFlipVert(bool On) override { SetFlipValue(1, On); }
    double GetGain() override { return FeatureValue(pxl::PxlFeatureGain); }
    void SetGain(double Value) override;
    double GetGamma() override { return FeatureValue(pxl::PxlFeatureGamma); }
    void SetGamma(double Value) override;
    TImageFormat GetImageFormat() override;
    void SetImageFormat(TImageFormat F) override;
    bool GetFrame() override;
    double SensorPixelSize() override { return 0.0067; }
    QString CameraType() override { return QStringLiteral("Pixelink"); }

    uint32_t fPixelFormat = 0;
    uint32_t fMinPixelFormat = 0;
    uint32_t fMaxPixelFormat = 0;
    bool fStreaming = false;
    pxl::TPxlCameraInfo CameraInfo{};
    std::optional<TPxlFeatureRecord> Features;

private:
    struct TFeature {
        int32_t Code = pxl::PxlInvalidHandle;
        uint32_t Flags = 0;
        std::vector<float> Values;
    };

    pxl::THandle Handle() const;
    TFeature GetFeature(uint32_t id) const;
    int32_t SetFeature(uint32_t id, uint32_t flags, const std::vector<float>& values) const;
    // Gain, gamma and exposure: the flags read, automatic cleared, manual added.
    int32_t SetManualFeature(uint32_t id, float value) const;
    double FeatureValue(uint32_t id) const;
    bool FlipValue(size_t index) const;
    void SetFlipValue(size_t index, bool On);
    void ReadFeatures();
    void ReadColourAndRanges();
    void RewriteKeptFeature() const;
    void ReadPixelFormat();
    void RequestPixelFormat(uint32_t Code);
    int32_t GrabWithTries();
    void ConvertFrame(const pxl::TPxlFrameDesc& desc);
    void Pause(std::chrono::milliseconds time);

    std::unique_ptr<TWaitClock> FOwnClock;
    TWaitClock* FClock;
};

void StartPxlCameras();

}  // namespace zentrel
