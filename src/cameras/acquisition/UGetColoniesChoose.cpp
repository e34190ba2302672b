// Choosing the colonies of a scan: the selected spot in single-sample mode;
// otherwise the accepted spots measured from the plate centre, sorted when
// the scan has a colony limit, stripped of those the stage cannot reach, and
// elected by the colony cache or taken in list order up to the limit. The
// tour then orders them from the stage's present position.

#include <cmath>

#include "analysis/plates/Plate.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "core/services/Syslogger.h"
#include "core/threads/UMultiThread.h"
#include "database/constants/Constants1.h"
#include "devices/constants/DeviceInfo.h"
#include "devices/stages/Gizmo.h"
#include "imaging/cache/Caches.h"

namespace zentrel {

void TGetColoniesThread::ChooseColonies() {
    pointList = std::make_unique<TPointDoubleList>();
    if (!Plate || !Plate->SpotList) return;
    if (GetOne)
        ChooseSelectedSpot();
    else
        ChooseAcceptedSpots();
    TGizmo* gear = Gear;
    if (pointList->Count() > 1 && gear)
        Salesman.Start(gear->Xpos(), gear->Ypos(), *pointList,
                       [gear](const TPointDouble& p1, const TPointDouble& p2) { return gear->Dist(p1, p2); });
}

void TGetColoniesThread::ChooseSelectedSpot() {
    const TSpotList& spots = *Plate->SpotList;
    TGizmo* gear = Gear;
    if (spots.ItemIndex < 0 || spots.ItemIndex >= spots.Count() || !gear) return;
    pointList->Add(gear->Xpos(), gear->Ypos(), spots.ItemIndex);
}

void TGetColoniesThread::ChooseAcceptedSpots() {
    MeasureSpots();
    Plate->ColonyLimit = ColonyLimit;
    if (ColonyLimit > 0) Plate->SpotList->SortBySuperPar(float(Plate->DPM));
    DropUnreachable();
    if (UseCache && GlobalCache()) {
        *pointList = GlobalCache()->Track(QString(), *Plate);
        return;
    }
    if (UseCache) LogIfStarted("Colony cache is not started; taking the accepted spots");
    *pointList = Plate->OkSpotPoints(ColonyLimit);
}

void TGetColoniesThread::MeasureSpots() {
    TSpotList& spots = *Plate->SpotList;
    TGizmo* gear = Gear;
    if (!gear || !Owner || Owner->Dot_Per_MM == 0) return;
    const double dpm = Owner->Dot_Per_MM;
    TMultiThread pool;
    pool.ProcessItem = [&](int, int Index, int Size, std::atomic<int>& Count, std::atomic<bool>&) {
        for (int i = Index; i < Index + Size; ++i) {
            TPointList& spot = spots[i];
            if (!spot.Ok) continue;
            const TPointDouble c = spots.Centered(TPointDouble(spot.xydr.X, spot.xydr.Y));
            const TPointDouble m(c.X / dpm, c.Y / dpm);
            spot.Radius = std::hypot(m.X, m.Y);
            spot.ActualPoint = gear->LaserToStage(m);
            spot.ActualPoint.Index = i;
        }
        Count += Size;
    };
    pool.RunAndWait(spots.Count());
}

void TGetColoniesThread::DropUnreachable() {
    TSpotList& spots = *Plate->SpotList;
    TGizmo* gear = Gear;
    const bool rotary = IsRotaryModel(Owner ? Owner->GetGizmoType() : GizmoUnknown);
    for (int i = 0; i < spots.Count(); ++i) {
        TPointList& spot = spots[i];
        if (!spot.Ok) continue;
        if (rotary && Owner->MinExcludeRadius > spot.Radius)
            spot.Ok = false;
        else if (!gear || !gear->IsPointReacheable(spot.ActualPoint, 0))
            spot.Ok = false;
    }
}

}  // namespace zentrel
