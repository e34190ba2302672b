// Round trips over one simulated line: the peer answers the command
// "CMD 01234" CR (10 bytes) with "OK 1234" CR LF. Prints microseconds per
// round trip and the ratio of each serial-port mode to the bare loop.

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <unistd.h>

#include "SimWorld.h"
#include "TextLinePeer.h"
#include "platform/serial/ComPort.h"
#include "platform/serial/LineSettings.h"
#include "RecordingReporter.h"

namespace {

using namespace zentrel;

// Measures one command-and-reply exchange in four ways: through a raw file descriptor, a blocking
// port read, a receive callback that wakes a waiting thread, and a callback delivered through the
// event loop. main scripts the peer and sets Line before the benchmarks run, and each benchmark
// opens that line's path for itself. The summary then divides each time by the raw loop's.
const QByteArray Command = "CMD 01234\r";
const QByteArray Reply = "OK 1234\r\n";

// Not owned here: the world in main owns the peer, so this is valid only while that world lives.
sim::TTextLinePeer* Line = nullptr;

void BM_BareLoop(benchmark::State& state) {
    const int fd = ::open(Line->Path().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ApplyLineSettings(fd, {});
    char buffer[64];
    for (auto _ : state) {
        if (::write(fd, Command.constData(), Command.size()) != Command.size()) state.SkipWithError("write");
        qsizetype got = 0;
        while (got < Reply.size()) {
            pollfd in{fd, POLLIN, 0};
            ::poll(&in, 1, 1000);
            // The 9-byte reply may come in pieces. If 4 bytes arrive first, got becomes 4 and the
            // next read appends at offset 4 with room for 60.
            const ssize_t n = ::read(fd, buffer + got, sizeof buffer - size_t(got));
            if (n <= 0) break;
            got += n;
        }
    }
    ::close(fd);
}

void OpenPort(TComPort& port, TSyncMethod method) {
    port.SetPort(Line->Path());
    port.SetSyncMethod(method);
    port.SetReadTotalTimeout(1000);
    port.Open();
}

void BM_SynchronousRead(benchmark::State& state) {
    TComPort port;
    OpenPort(port, TSyncMethod::smNone);
    for (auto _ : state) {
        port.WriteStr(Command);
        benchmark::DoNotOptimize(port.Read(int(Reply.size())));
    }
}

void BM_ReaderThread(benchmark::State& state) {
    std::mutex lock;
    std::condition_variable complete;
    QByteArray received;
    // Declared after the mutex, condition and buffer, so it is destroyed before them; its callback
    // uses all three.
    TComPort port;
    port.SetOnRxChar([&](int count) {
        const QByteArray bytes = port.Read(count);
        std::lock_guard guard(lock);
        received += bytes;
        if (received.endsWith('\n')) complete.notify_all();
    });
    OpenPort(port, TSyncMethod::smNone);
    for (auto _ : state) {
        port.WriteStr(Command);
        std::unique_lock wait(lock);
        // The predicate looks at the buffer itself, so a reply completed before this wait begins
        // is not missed.
        complete.wait(wait, [&] { return received.endsWith('\n'); });
        // Cleared while the lock is held; a line feed left over would end the next round's wait at
        // once.
        received.clear();
    }
}

void BM_MainThread(benchmark::State& state) {
    QByteArray received;
    TComPort port;
    // Needs no lock, unlike the reader-thread case: the handler runs inside the processEvents call
    // below, on the thread that tests the buffer.
    port.SetOnRxChar([&](int count) { received += port.Read(count); });
    OpenPort(port, TSyncMethod::smThreadSync);
    for (auto _ : state) {
        port.WriteStr(Command);
        while (!received.endsWith('\n')) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        received.clear();
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    sim::TSimWorld world;
    auto line = std::make_unique<sim::TTextLinePeer>(world, "bench");
    line->Script("CMD 01234", {"OK 1234"});
    Line = static_cast<sim::TTextLinePeer*>(&world.AddLine(std::move(line)));

    const char* names[] = {"BareLoop", "SynchronousRead", "ReaderThread", "MainThread"};
    void (*functions[])(benchmark::State&) = {BM_BareLoop, BM_SynchronousRead, BM_ReaderThread,
                                              BM_MainThread};
    for (int i = 0; i < 4; ++i)
        benchmark::RegisterBenchmark(names[i], functions[i])->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    TRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto bare = reporter.Times.find("BareLoop/real_time");
    // The bare loop is the divisor, so without its result, for instance when a filter leaves it
    // out, there is no summary.
    if (bare == reporter.Times.end()) return 0;
    std::printf("\nRound trip of a 10-byte command and a one-line reply over a pseudo-terminal\n");
    for (const char* name : names) {
        const auto run = reporter.Times.find(std::string(name) + "/real_time");
        if (run == reporter.Times.end()) continue;
        std::printf("  %-16s %7.1f us  %.2f x the bare loop\n", name, run->second, run->second / bare->second);
    }
    return 0;
}
