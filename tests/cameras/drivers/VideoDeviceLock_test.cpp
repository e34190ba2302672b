/*
 * Checks how TVideoDevice is held by one thread at a time through Acquire, Release and the
 * Acquired flag. The test thread takes the lock, a second thread tries to take it too, and a timed
 * wait tells whether it got in. Waits that should fail last 50 ms, while those that should succeed
 * may take up to 10 s, so a slow machine does not fail them. The holder has to release before the
 * second thread's object is destroyed, since that joins the thread.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "DriverTestSupport.h"

namespace zentrel {
namespace {

using namespace std::chrono_literals;

// Another thread that takes the device lock once and says when it holds it.
class TOtherTaker {
public:
    explicit TOtherTaker(TVideoDevice& camera)
        : FThread([this, &camera] {
              camera.Acquire();
              Signal();
              camera.Release();
          }) {}
    // Blocks until the thread has had the lock and let it go, so a test that still holds the lock
    // at this point would hang.
    ~TOtherTaker() { FThread.join(); }

    // True when the other thread got the lock within the time.
    bool Entered(std::chrono::milliseconds within) {
        std::unique_lock lock(FMutex);
        // The predicate is checked before waiting, so a signal sent before this call is not
        // missed.
        return FDone.wait_for(lock, within, [this] { return FEntered; });
    }

private:
    void Signal() {
        std::lock_guard lock(FMutex);
        FEntered = true;
        FDone.notify_all();
    }
    std::mutex FMutex;
    std::condition_variable FDone;
    bool FEntered = false;
    // Declared last because members are built in order: the thread starts at once and uses the
    // mutex, the condition and the flag above.
    std::thread FThread;
};

class DeviceLockTest : public ::testing::Test {
protected:
    test::TProgramSettings Settings;
    test::TSensorDriver Camera{{.Width = 64, .Height = 64}};
};

TEST_F(DeviceLockTest, TheHolderReentersAndOthersWaitForTheLastRelease) {
    Camera.Acquire();
    Camera.Acquire();
    TOtherTaker other(Camera);
    EXPECT_FALSE(other.Entered(50ms));
    Camera.Release();
    // One of two holds is still open, so the other thread must stay out.
    EXPECT_FALSE(other.Entered(50ms));
    Camera.Release();
    EXPECT_TRUE(other.Entered(10s));
}

TEST_F(DeviceLockTest, AcquiredMakesTheHoldersInnerCallsNoOps) {
    Camera.Acquire();
    Camera.Acquired = true;
    Camera.Acquire();
    // Two releases against one inner Acquire: with the flag set neither counts, and the hold from
    // the first Acquire remains.
    Camera.Release();
    Camera.Release();  // would free the lock without the flag
    TOtherTaker other(Camera);
    EXPECT_FALSE(other.Entered(50ms));
    // The flag has to be cleared first, or the real Release would do nothing either.
    Camera.Acquired = false;
    Camera.Release();
    EXPECT_TRUE(other.Entered(10s));
}

// The flag is set by the holder but seen by all threads. It may excuse only the thread that holds
// the lock; otherwise the other taker would walk in at once.
TEST_F(DeviceLockTest, AcquiredOfAnotherThreadStillKeepsThisOneOut) {
    std::promise<void> holding;
    std::promise<void> letGo;
    std::thread holder([this, &holding, future = letGo.get_future()]() mutable {
        Camera.Acquire();
        Camera.Acquired = true;
        holding.set_value();
        future.wait();
        Camera.Acquired = false;
        Camera.Release();
    });
    // Waits until the holder has both the lock and the flag, so that the other thread cannot win
    // the race for the lock.
    holding.get_future().wait();
    {
        TOtherTaker other(Camera);
        EXPECT_FALSE(other.Entered(50ms));
        letGo.set_value();
        EXPECT_TRUE(other.Entered(10s));
    }
    holder.join();
}

// The increment is a separate read and write, so without exclusion some would be lost; 2 threads
// of 200 rounds must give 400.
TEST_F(DeviceLockTest, GrabsFromTwoThreadsUnderTheLock) {
    auto grab = [this] {
        for (int i = 0; i < 200; ++i) {
            Camera.Acquire();
            Camera.Buf[0] = static_cast<uint16_t>(Camera.Buf[0] + 1);
            Camera.Release();
        }
    };
    std::thread a(grab);
    std::thread b(grab);
    a.join();
    b.join();
    EXPECT_EQ(Camera.Buf[0], 400);
}

}  // namespace
}  // namespace zentrel
