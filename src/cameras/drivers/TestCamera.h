#pragma once
// TTestCamera: the synthetic camera that stands in for a camera that is not
// there. It has a 512 x 512 sensor of 8-bit grey samples, answers every
// question with fixed values, keeps the binning and ROI it is given, and
// grabs a ramp 0, 1, ..., 255, 0, 1, ... . Its Serial is the index it was
// opened with; it stays NoCamera.
//
// A ROI larger than the sensor (the camera list gives it 1024 x 1024) is
// kept, but a frame fills and widens only the samples the buffers hold.

#include "cameras/drivers/VideoDevice.h"

namespace zentrel {

class TTestCamera final : public TVideoDevice {
public:
    explicit TTestCamera(int Index);
    ~TTestCamera() override = default;

    bool Open(int Index) override;
    int GetPixelSize() override { return 1; }
    int GetPixelBitSize() override { return 8; }
    bool GetColorImage() override { return false; }
    float ReadExposure() override { return fExposure.Value; }
    void SetExposure(float) override {}
    void SetStreaming(bool) override {}
    TIntParameter ReadBinningRange() override { return fBinning; }
    void SetBinning(int Factor) override { fBinning.Value = Factor; }
    int ReadRotation() override { return 0; }
    void SetRotate(int) override {}
    void ReadRoiRanges() override {}
    void SetRoi(const TRoi& R) override { fRoi = R; }
    bool GetFlipHor() override { return false; }
    void SetFlipHor(bool) override {}
    bool GetFlipVert() override { return false; }
    void SetFlipVert(bool) override {}
    double GetGain() override { return 0.0; }
    void SetGain(double) override {}
    double GetGamma() override { return 0.0; }
    void SetGamma(double) override {}
    TImageFormat GetImageFormat() override { return IFmono8; }
    bool GetFrame() override;
    double SensorPixelSize() override { return 0.0067; }
};

}  // namespace zentrel
