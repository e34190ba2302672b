#pragma once
// A small application camera for the tests of the base: its frames keep the
// low byte of each of the driver's samples, every level counted in the
// histogram. It counts the grabs it began (BeforeFrame) and the frames it
// processed; a test may hold each grab in BeforeFrame on a gate, or make
// the processing raise.

#include <atomic>
#include <chrono>
#include <functional>

#include "cameras/application/UGetPicture.h"
#include "core/threads/ManualResetEvent.h"
#include "platform/Exceptions.h"

namespace zentrel::test {

class TLowByteCamera final : public TCustomCamera {
public:
    using TCustomCamera::TCustomCamera;
    ~TLowByteCamera() override { StopLiveView(); }

    void BeforeFrame() override {
        ++Grabs;
        if (OnGrab) OnGrab(Grabs);
        Entered.SetEvent();
        if (TManualResetEvent* gate = Gate) gate->WaitFor(std::chrono::seconds(10));
    }

    void ProcessFrame(TImageData& Frame) override {
        if (Fail) throw Exception(QStringLiteral("processing failed"));
        Frame.SetFrameSize(fCam->Width(), fCam->Height());
        for (size_t i = 0; i < Frame.bwimage.size(); ++i) Frame.bwimage[i] = uint8_t(fCam->Buf[i] & 0xFF);
        Frame.RebuildHistogram(true);
        ++Processed;
    }

    std::atomic<int> Grabs{0};
    std::atomic<int> Processed{0};
    TManualResetEvent Entered;                  // set by each grab's BeforeFrame
    std::atomic<TManualResetEvent*> Gate{nullptr};  // when set, each grab waits for it
    std::atomic<bool> Fail{false};                  // when set, processing raises
    std::function<void(int Grab)> OnGrab;           // told of each grab; set before the first
};

}  // namespace zentrel::test
