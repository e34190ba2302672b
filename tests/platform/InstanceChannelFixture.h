#pragma once
// What the instance channel's tests share: a top-level window of a form
// class that records its messages, and a fixture with a channel in a
// temporary folder, its log, and peers run on threads of their own while
// the event loop runs.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>
#include <atomic>
#include <mutex>
#include <thread>

#include "TestSupport.h"
#include "platform/FormClass.h"
#include "platform/InstanceChannel.h"
#include "platform/Messages.h"

namespace zentrel::test {

// A top-level window of a form class that records its messages.
struct TClassWindow {
    explicit TClassWindow(const char* className) { SetFormClass(widget, className); }
    QWidget widget;
    std::vector<std::tuple<unsigned, WPARAM, LPARAM>> seen;
    TMessageWindow* messages = new TMessageWindow(
        [this](unsigned m, WPARAM w, LPARAM l) {
            seen.emplace_back(m, w, l);
            return static_cast<LRESULT>(w + l);
        },
        &widget);
    HWND Handle() const { return messages->Handle(); }
};

class TInstanceChannelTest : public ::testing::Test {
protected:
    QString SocketPath() const { return folder.filePath("zentrel.socket"); }

    std::unique_ptr<TInstanceChannel> Listen() {
        return std::make_unique<TInstanceChannel>(SocketPath(), [this](const QString& line) {
            std::lock_guard guard(logLock);
            log << line;
        });
    }

    QStringList Log() {
        std::lock_guard guard(logLock);
        return log;
    }

    // Runs a peer's part on a thread of its own while the event loop runs.
    template <typename F>
    void AsPeer(F part) {
        std::atomic<bool> done{false};
        std::thread peer([&] {
            part();
            done = true;
        });
        const bool finished = test::ProcessEventsUntil([&] { return done.load(); }, std::chrono::seconds(20));
        peer.join();
        ASSERT_TRUE(finished);
    }

    QTemporaryDir folder;
    std::mutex logLock;
    QStringList log;
};


}  // namespace zentrel::test
