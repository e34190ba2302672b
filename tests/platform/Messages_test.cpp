#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "platform/Exceptions.h"

using namespace zentrel;

namespace {

struct TRecorder {
    std::vector<std::tuple<unsigned, WPARAM, LPARAM>> seen;
    TMessageWindow window{[this](unsigned m, WPARAM w, LPARAM l) {
        seen.emplace_back(m, w, l);
        return static_cast<LRESULT>(w + l);
    }};
};

}  // namespace

TEST(Messages, PostsFromAThreadArriveInOrderOnTheOwnerThread) {
    TRecorder r;
    std::thread worker([h = r.window.Handle()] {
        for (int i = 0; i < 500; ++i) ASSERT_TRUE(PostMessage(h, WM_USER + 1, i, -i));
    });
    worker.join();
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return r.seen.size() == 500; }));
    for (int i = 0; i < 500; ++i) EXPECT_EQ(r.seen[i], std::make_tuple(WM_USER + 1, i, -i));
}

TEST(Messages, PostToAClosedWindowFailsAndIsDropped) {
    HWND handle;
    {
        TRecorder r;
        handle = r.window.Handle();
        EXPECT_TRUE(PostMessage(handle, WM_USER, 1, 2));
        EXPECT_TRUE(IsWindow(handle));
    }  // queued message dropped with the window
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_FALSE(PostMessage(handle, WM_USER, 1, 2));
    EXPECT_EQ(SendMessage(handle, WM_USER, 1, 2), 0);
    QCoreApplication::processEvents();
}

TEST(Messages, HandlesAreNotReused) {
    HWND first;
    { TRecorder r; first = r.window.Handle(); }
    TRecorder second;
    EXPECT_NE(first, second.window.Handle());
}

TEST(Messages, SendMessageFromAnotherThreadWaitsForTheResult) {
    TRecorder r;
    std::atomic<LRESULT> result{-1};
    std::thread worker([&] { result = SendMessage(r.window.Handle(), WM_USER + 5, 40, 2); });
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return result != -1; }));
    worker.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(SendMessage(r.window.Handle(), WM_USER, 1, 1), 2);  // same thread: direct
}

TEST(Messages, SynchronizeRunsOnTheMainThreadAndCarriesExceptions) {
    std::atomic<bool> onMain{false}, caught{false}, finished{false};
    std::thread worker([&] {
        Synchronize([&] { onMain = IsMainThread(); });
        try {
            Synchronize([] { throw Exception("boom"); });
        } catch (const Exception& e) {
            caught = e.Message() == "boom";
        }
        finished = true;
    });
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return finished.load(); }));
    worker.join();
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(caught);
}
