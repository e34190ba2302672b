#include "cameras/application/Idle.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>

#include "cameras/application/UGetPicture.h"

namespace zentrel {

TIdle::TIdle(TCustomCamera* Camera) : cam(Camera) {
    Rest.SetEvent();
    FThread = std::thread([this] { Execute(); });
}

TIdle::~TIdle() {
    Terminate();
    if (FThread.joinable()) FThread.join();
    Ready.WaitFor(LongestThreadWait);
}

void TIdle::Terminate() {
    FTerminated = true;
    Ready.SetEvent();
    Rest.SetEvent();
}

void TIdle::Execute() {
    LowerPriority();
    for (;;) {
        Ready.WaitFor(LongestThreadWait);
        Ready.ResetEvent();
        Rest.WaitFor(LongestThreadWait);
        if (FTerminated) {
            Ready.SetEvent();
            return;
        }
        cam->Take(nullptr);
    }
}

// Runs on the thread itself: the idle scheduling class where the system
// grants it, else the lowest nice level for this thread alone.
void TIdle::LowerPriority() {
    sched_param param{};
    if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &param) == 0) {
        FIdleScheduling = true;
        return;
    }
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 19);
}

}  // namespace zentrel
