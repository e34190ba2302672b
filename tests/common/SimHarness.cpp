#include "SimHarness.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zentrel::test {

TSimHarness::TSimHarness(sim::TSimOptions options)
    : FWorld(std::make_unique<sim::TSimWorld>(std::move(options))) {}

sim::TTextLinePeer& TSimHarness::AddTextLine(const QString& name) {
    return static_cast<sim::TTextLinePeer&>(
        FWorld->AddLine(std::make_unique<sim::TTextLinePeer>(*FWorld, name)));
}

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
