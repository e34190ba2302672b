/*
 * Builds simulated lines inside the test's process, and runs child processes where a test needs a
 * real second one. The harness hands each new peer to its world and returns a reference to it.
 * Both child-process classes fork, learn over a pipe when the child is ready, and kill and reap it
 * in the destructor, so no child outlives its object.
 */
#include "SimHarness.h"

#include <fcntl.h>
#include <poll.h>
#include <vector>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zentrel::test {

TSimHarness::TSimHarness(sim::TSimOptions options)
    : FWorld(std::make_unique<sim::TSimWorld>(std::move(options))) {}

// The world takes the peer over, so the reference must not outlive the harness. The cast relies on
// AddLine returning the very peer it was given.
sim::TTextLinePeer& TSimHarness::AddTextLine(const QString& name) {
    return static_cast<sim::TTextLinePeer&>(
        FWorld->AddLine(std::make_unique<sim::TTextLinePeer>(*FWorld, name)));
}

sim::TServoDrivePeer& TSimHarness::AddServoLine(const QString& name) {
    return static_cast<sim::TServoDrivePeer&>(
        FWorld->AddLine(std::make_unique<sim::TServoDrivePeer>(*FWorld, name)));
}

sim::THotelPeer& TSimHarness::AddHotelLine(const QString& name) {
    return static_cast<sim::THotelPeer&>(
        FWorld->AddLine(std::make_unique<sim::THotelPeer>(*FWorld, name)));
}

sim::TRotaryControllerPeer& TSimHarness::AddRotaryLine(const QString& name) {
    return static_cast<sim::TRotaryControllerPeer&>(
        FWorld->AddLine(std::make_unique<sim::TRotaryControllerPeer>(*FWorld, name)));
}

sim::TStepperPeer& TSimHarness::AddStepperLine(const QString& name, bool oneMotor) {
    return static_cast<sim::TStepperPeer&>(
        FWorld->AddLine(std::make_unique<sim::TStepperPeer>(*FWorld, name, oneMotor)));
}

sim::TRelayBoardPeer& TSimHarness::AddRelayLine(const QString& name, sim::TRelayRole role) {
    return static_cast<sim::TRelayBoardPeer&>(
        FWorld->AddLine(std::make_unique<sim::TRelayBoardPeer>(*FWorld, name, role)));
}

TSimProcess::~TSimProcess() {
    if (FChild > 0) {
        ::kill(FChild, SIGKILL);
        ::waitpid(FChild, nullptr, 0);
    }
    if (FOut >= 0) ::close(FOut);
}

QByteArray TSimProcess::Start(const QString& program, const QStringList& arguments) {
    // Built before the fork: the child of a threaded process may only make
    // async-signal-safe calls.
    std::vector<QByteArray> storage{program.toLocal8Bit()};
    for (const QString& a : arguments) storage.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    // These pointers lead into storage, which must not grow or change from here to execv.
    for (QByteArray& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return {};
    FChild = ::fork();
    if (FChild == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(out[1], STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // With the parent's write end closed, read reports the end once the child's copies are gone.
    // After a failed fork that happens at once, and Start returns an empty output.
    FOut = out[0];
    ReadUntilReady();
    return FOutput;
}

void TSimProcess::ReadUntilReady() {
    char buffer[1024];
    // Tests the whole output so far, so a "ready" split over two reads is still found.
    while (!FOutput.endsWith("ready\n")) {
        pollfd in{FOut, POLLIN, 0};
        if (::poll(&in, 1, 10000) <= 0) return;  // bounds a failing test only
        const ssize_t n = ::read(FOut, buffer, sizeof buffer);
        if (n <= 0) return;
        FOutput.append(buffer, n);
    }
}

int TSimProcess::Terminate() {
    if (FChild <= 0) return -1;
    ::kill(FChild, SIGTERM);
    return Wait();
}

int TSimProcess::Wait() {
    if (FChild <= 0) return -1;
    int status = 0;
    ::waitpid(FChild, &status, 0);
    // Once reaped, the number may go to another process; -1 keeps the destructor from killing that
    // one.
    FChild = -1;
    // An exit with 3 gives 3, a program that could not be run gives 127, and death by a signal
    // gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Returns only after the child has reported its lock attempt, so Holding() is settled from the
// start.
THeldByOtherProcess::THeldByOtherProcess(const QString& path) {
    const QByteArray name = path.toLocal8Bit();
    int ready[2];
    if (::pipe(ready) != 0) return;
    FChild = ::fork();
    if (FChild == 0) {
        // Only async-signal-safe calls in the child of a threaded process.
        const int fd = ::open(name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        const char held = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? '1' : '0';
        [[maybe_unused]] auto written = ::write(ready[1], &held, 1);
        // The lock lasts as long as the child keeps the file open, so it sleeps until killed.
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char held = '0';
    if (FChild > 0 && ::read(ready[0], &held, 1) == 1) FHolding = held == '1';
    ::close(ready[0]);
}

THeldByOtherProcess::~THeldByOtherProcess() {
    if (FChild <= 0) return;
    ::kill(FChild, SIGKILL);
    ::waitpid(FChild, nullptr, 0);
}

}  // namespace zentrel::test
