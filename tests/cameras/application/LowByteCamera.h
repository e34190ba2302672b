#pragma once
// A small application camera for the tests of the base: its frames keep the
// low byte of each of the driver's samples, every level counted in the
// histogram, and it counts the frames it processed.

#include <atomic>

#include "cameras/application/UGetPicture.h"

namespace zentrel::test {

class TLowByteCamera final : public TCustomCamera {
public:
    using TCustomCamera::TCustomCamera;
    ~TLowByteCamera() override { StopLiveView(); }

    void ProcessFrame(TImageData& Frame) override {
        Frame.SetFrameSize(fCam->Width(), fCam->Height());
        for (size_t i = 0; i < Frame.bwimage.size(); ++i) Frame.bwimage[i] = uint8_t(fCam->Buf[i] & 0xFF);
        Frame.RebuildHistogram(true);
        ++Processed;
    }

    std::atomic<int> Processed{0};
};

}  // namespace zentrel::test
