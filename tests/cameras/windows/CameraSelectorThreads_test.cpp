// The selector's preview beside a live view of the same camera on another
// thread: every preview tick grabs once, under the device lock, so the two
// grabs never overlap.
#include "cameras/windows/CameraSel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "CameraWindowsSupport.h"

namespace zentrel {
namespace {

// A camera whose grab counts the grabs inside it and, while inside, waits a
// moment for a second one to come in, which it would then see.
class TOverlapProbe final : public test::TSensorDriver {
public:
    explicit TOverlapProbe(uint32_t serial) : TSensorDriver({serial, 64, 48, 8, false}) {}
    bool GetFrame() override {
        std::unique_lock lock(FLock);
        Peak = std::max(Peak.load(), ++FInside);
        if (std::this_thread::get_id() == MainThread) ++MainGrabs;
        FEntered.notify_all();
        FEntered.wait_for(lock, std::chrono::milliseconds(20), [this] { return FInside > 1; });
        std::fill(Buf, Buf + MaxWidth() * MaxHeight(), uint16_t(MainGrabs.load() % 200 + 1));
        --FInside;
        return true;
    }
    std::atomic<int> Peak = 0;
    std::atomic<int> MainGrabs = 0;
    const std::thread::id MainThread = std::this_thread::get_id();

private:
    std::mutex FLock;
    std::condition_variable FEntered;
    int FInside = 0;
};

using CameraSelectorThreadTest = test::TCameraWindowsTest;

// A live view of the camera on its own thread: a grab under the lock every
// few milliseconds, as its frames are asked for.
class TLiveView {
public:
    explicit TLiveView(TVideoDevice& camera)
        : FThread([this, &camera] {
              std::unique_lock lock(FLock);
              while (!FWake.wait_for(lock, std::chrono::milliseconds(2), [this] { return FStop; })) {
                  camera.Acquire();
                  camera.GetFrame();
                  camera.Release();
                  ++Grabs;
              }
          }) {}
    ~TLiveView() {
        {
            std::lock_guard lock(FLock);
            FStop = true;
        }
        FWake.notify_all();
        FThread.join();
    }
    std::atomic<int> Grabs = 0;

private:
    std::mutex FLock;
    std::condition_variable FWake;
    bool FStop = false;
    std::thread FThread;
};

TEST_F(CameraSelectorThreadTest, APreviewTickNeverOverlapsALiveViewGrabOfTheCamera) {
    StartVideoDevice();
    auto owned = std::make_unique<TOverlapProbe>(5150);
    TOverlapProbe& probe = *owned;
    CameraList()->Add(std::move(owned));
    TCameraSelector form;
    form.show();
    form.Camera->setCurrentIndex(form.Camera->findText("5150"));
    form.CameraChange();
    {
        TLiveView live(probe);
        for (int tick = 1; tick <= 5; ++tick) {
            form.TimerTimer();
            EXPECT_EQ(probe.MainGrabs, tick);
            EXPECT_EQ(form.Picture().size(), QSize(64, 48));
        }
        ASSERT_TRUE(test::ProcessEventsUntil([&] { return live.Grabs > 2; }));
    }
    EXPECT_EQ(probe.Peak, 1);
}

// The same with the world's Basler camera: its frames come whole to both.
TEST_F(CameraSelectorThreadTest, APreviewOfABaslerCameraBesideItsLiveViewShowsWholeFrames) {
    Start();
    TCameraSelector form;
    form.show();
    form.Camera->setCurrentIndex(form.Camera->findText(QString::number(test::MonoPlateSerial)));
    form.CameraChange();
    TVideoDevice* camera = Listed(test::MonoPlateSerial);
    ASSERT_TRUE(camera);
    form.TimerTimer();
    const QImage first = form.Picture();
    {
        TLiveView live(*camera);
        for (int tick = 0; tick < 3; ++tick) {
            form.TimerTimer();
            EXPECT_EQ(form.Picture(), first);  // no noise: every whole frame is the same
        }
        ASSERT_TRUE(test::ProcessEventsUntil([&] { return live.Grabs > 1; }));
    }
    EXPECT_TRUE(camera->BuffersIntact());
}

}  // namespace
}  // namespace zentrel
