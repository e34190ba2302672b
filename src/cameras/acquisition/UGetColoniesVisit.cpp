// Visiting the chosen colonies: the move to each one, the centring by
// CenterMode, the final image or images at the best position and the
// hand-over of the sample to the main thread. A pass that raises ends the
// scan with one log line; the samples already added stay.

#include <exception>

#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/ImageData.h"
#include "cameras/application/LaserCamera.h"
#include "core/services/Syslogger.h"
#include "devices/stages/Gizmo.h"
#include "platform/Exceptions.h"
#include "platform/Messages.h"
#include "platform/ThreadHandoff.h"

namespace zentrel {

namespace {

QString ColonyText(const TPointDouble& p) { return "Colony " + QString::number(p.Index); }

// Runs one step of a scan; an error it raises, of any kind, is logged and
// ends the scan (false).
template <class F>
bool Guarded(F&& Step) {
    try {
        return Step();
    } catch (const std::exception& e) {
        LogIfStarted("Main Loop Error: " + QString::fromUtf8(e.what()));
    } catch (...) {
        LogIfStarted("Main Loop Error: unknown error");
    }
    return false;
}

// Up while the scan waits for its sample to be added, also when that raised.
class THandOverFlag {
public:
    explicit THandOverFlag(std::atomic<bool>& Flag) : FFlag(Flag) { FFlag = true; }
    ~THandOverFlag() { FFlag = false; }
    THandOverFlag(const THandOverFlag&) = delete;
    THandOverFlag& operator=(const THandOverFlag&) = delete;

private:
    std::atomic<bool>& FFlag;
};

}  // namespace

void TGetColoniesThread::ScanColonies() {
    const bool chosen = Guarded([this] {
        ChooseColonies();
        return true;
    });
    PostToOwner(WM_REDRAWPLATE, 0);
    SaveHistory = false;
    if (chosen) VisitColonies();
    if (TLaserCamera* camera = LaserCamera()) camera->Play();
    pointList.reset();
    PostToOwner(WM_SCANFINISHED, ErrorFlag);
}

void TGetColoniesThread::VisitColonies() {
    TLaserCamera* camera = LaserCamera();
    double E = camera ? camera->Exposure() : 0;
    const int count = pointList->Count();
    for (int i = 0; i < count; ++i)
        if (!Guarded([&] { return VisitColony((*pointList)[i], E); })) return;
}

bool TGetColoniesThread::VisitColony(const TPointDouble& p, double& E) {
    TLaserCamera* camera = LaserCamera();
    TGizmo* gear = Gear;
    if (!camera || !gear) throw Exception("No laser camera or stage");
    if (UseAutoExposure) camera->SetExposure(float(E));
    if (!gear->MoveWait(float(p.X), float(p.Y))) {
        LogIfStarted(ColonyText(p) + " skipped: the stage did not reach it");
        return !Killed;
    }
    if (Killed) return false;
    History.clear();
    // Centring strategies improve on the colony's own position.
    BestX = gear->Xpos();
    BestY = gear->Ypos();
    if (maxTrys > 1) {
        if (!CenterByMode(CenterMode)) {
            ErrorFlag = 1;
            return false;
        }
    } else if (Killed) {
        return false;
    }
    if (GetOne) gear->MoveWait(float(BestX), float(BestY));
    if (Killed) return false;
    IndexInSpotList = p.Index;
    if (!Plate) return true;
    if (!gear->MoveWait(float(BestX), float(BestY))) {
        LogIfStarted(ColonyText(p) + " skipped: the stage did not reach the best position");
        return !Killed;
    }
    if (!TakeFinalImages(E)) {
        LogIfStarted(ColonyText(p) + " skipped: the laser camera gave no image");
        return !Killed;
    }
    return HandOverSample();
}

bool TGetColoniesThread::CenterByMode(int Mode) {
    switch (Mode) {
        // Each centring strategy is one case here: it centres from the
        // stage's present position and returns true.
        case 0:
        case 1:
            FindCenterNew(*ImDat, Killed, false);
            return true;
        case 2:
        case 3:
        case 4:
            CenterBySimplex();
            return true;
        case 5:
        case 6:
        case 7:
            CenterByPraxis();
            return true;
        case 8:
            CenterByPairs();
            return true;
        case 9:
            // The sample keeps the grid's whole record.
            SaveHistory = true;
            CenterByGrid();
            return true;
        case 10:
            CenterByModel();
            return true;
        case 11:
            CenterByHunting();
            return true;
        default:
            return false;
    }
}

bool TGetColoniesThread::TakeFinalImages(double& E) {
    TLaserCamera* camera = LaserCamera();
    const int kind = HDRSample;
    if (kind == 1 || kind == 2) {
        hdr = camera->TakeHDR(HDRExposure, HDRDecades);
        if (hdr.Width() == 0) return false;
    }
    if (UseAutoExposure) {
        SeekExposure(camera, *ImDat, 0.5, 0.1);
        E = 0.75 * E + 0.25 * camera->Exposure();
        return ImDat->Error == 0;
    }
    return camera->Take(ImDat.get());
}

bool TGetColoniesThread::HandOverSample() {
    // A thread that Kill gave up on adds nothing more.
    if (FAbandoned) return false;
    if (!CritSection.try_lock()) {
        LogIfStarted("Critical Section is busy. Terminating Colony Loop");
        return false;
    }
    {
        std::unique_lock section(CritSection, std::adopt_lock);
        THandOverFlag flag(FHandingOver);
        HandOver(this);
        Synchronize([this] {
            TakeOver(this);
            AddSample();
            HandOver(this);
        });
        TakeOver(this);
    }
    PostToOwner(WM_SAMPLECAPTURED, 0);
    return true;
}

}  // namespace zentrel
