#include "cameras/acquisition/UGetColoniesThread.h"

#include <QCoreApplication>
#include <chrono>
#include <future>

#include "cameras/acquisition/AcquisitionOwner.h"
#include "cameras/application/ImageData.h"
#include "cameras/application/LaserCamera.h"
#include "core/services/Syslogger.h"
#include "devices/constants/DeviceInfo.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"

namespace zentrel {

namespace {

// How long the main thread sleeps between looks while it answers its events.
constexpr std::chrono::milliseconds ColonyEventSlice{5};

// Delivers the main thread's posted events (a queued hand-over among them)
// without taking user input, so that no second Kill can start inside a
// first one.
void AnswerPostedEvents() {
    if (!QCoreApplication::instance() || !IsMainThread()) return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

TGetColoniesThread::TGetColoniesThread(TDeviceInfo* aOwner, bool CreateSuspended,
                                       std::shared_ptr<TWaitClock> Clock)
    : Ready(Clock ? Clock : std::make_shared<TSteadyWaitClock>(), true, true),
      Owner(aOwner),
      ImDat(std::make_unique<TImageData>()),
      FClock(Clock) {
    if (!CreateSuspended) Start();
}

TGetColoniesThread::~TGetColoniesThread() {
    FTerminated = true;
    Killed = true;
    TerminatedSet();
    while (FThread.joinable() && !FFinished) {
        AnswerPostedEvents();
        std::this_thread::sleep_for(ColonyEventSlice);
    }
    if (FThread.joinable()) FThread.join();
}

void TGetColoniesThread::Start() {
    if (!FThread.joinable()) FThread = std::thread([this] { Execute(); });
}

void TGetColoniesThread::TerminatedSet() { StartEvent.SetEvent(); }

TLaserCamera* TGetColoniesThread::LaserCamera() const {
    const auto* owner = dynamic_cast<const TAcquisitionOwner*>(Owner);
    return owner ? owner->LaserCameraStatic() : nullptr;
}

TLaserCamera* TGetColoniesThread::MicroscopCamera() const {
    const auto* owner = dynamic_cast<const TAcquisitionOwner*>(Owner);
    return owner ? owner->MicroscopCameraStatic() : nullptr;
}

void TGetColoniesThread::Run(TPlate* aPlate, double aReasonableDoubt, int aMode, int aColonyLimit,
                             bool GetOneSample, bool aUseCache) {
    if (Running) return;
    PanoramaMode = false;
    UseCache = aUseCache;
    reasonabledoubt = 2 * aReasonableDoubt;
    Plate = aPlate;
    CenterMode = aMode;
    GetOne = GetOneSample;
    ColonyLimit = aColonyLimit;
    Running = true;
    Killed = false;
    StartEvent.SetEvent();
}

void TGetColoniesThread::Kill() {
    // A scan that holds the section waits for this thread to add its sample:
    // answer events until the hand-over is through.
    while (!CritSection.try_lock()) {
        AnswerPostedEvents();
        std::this_thread::sleep_for(ColonyEventSlice);
    }
    std::unique_lock section(CritSection, std::adopt_lock);
    if (!Running) return;
    Killed = true;
    while (!WaitReadySlice()) {
        if (MessageDlg("Kill TimeOut. Keep waiting?", TMsgDlgType::mtWarning, mbYes | mbNo) == mrYes) continue;
        FAbandoned = true;
        LogIfStarted("Colony thread did not stop; it is left to end on its own and takes no further run");
        return;
    }
}

bool TGetColoniesThread::WaitReadySlice() {
    auto idle = std::async(std::launch::async,
                           [this] { return Ready.WaitFor(std::chrono::milliseconds(KillSliceMs)); });
    while (idle.wait_for(ColonyEventSlice) != std::future_status::ready) AnswerPostedEvents();
    return idle.get();
}

void TGetColoniesThread::PostToOwner(unsigned Message, intptr_t lParam) {
    if (Owner) PostMessage(static_cast<HWND>(Owner->ParentHandle), Message, 0, lParam);
}

void TGetColoniesThread::Execute() {
    // maxTrys starts at 10 when the object is made, not when the thread
    // first runs: a value the window wrote in between would be lost.
    for (;;) {
        Running = false;
        Ready.SetEvent();
        StartEvent.WaitFor();
        if (FTerminated || FAbandoned) break;
        Ready.ResetEvent();
        Running = true;
        StartEvent.ResetEvent();
        TLaserCamera* camera = LaserCamera();
        if (camera) camera->Pause();
        ErrorFlag = 0;
        // Killed was cleared when the run was queued (Run, Panorama): a stop
        // that came before the thread woke up stays.
        if (PanoramaMode) {
            RunPanorama();
            if (camera) camera->Play();
            continue;
        }
        ScanColonies();
        if (FAbandoned) break;
    }
    FFinished = true;
}

}  // namespace zentrel
