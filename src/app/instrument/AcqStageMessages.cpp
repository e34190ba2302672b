// The stage's messages to the instrument window: the end of every move
// (WM_STAGEMOVED, with the move's follow-up message), the other side's
// request to leave the shared zone of the two-sided stage (WM_CLEARREDZONE)
// and the end of the Load button's eject (WM_EJECTDONE), which also starts a
// waiting calibration (AcqCalibration.cpp).

#include <QPushButton>

#include "analysis/plates/Plate.h"
#include "app/instrument/AcqForm.h"
#include "devices/instrument/Device.h"

namespace zentrel {

void TAcqForm::ConnectStageMessages() {
    BindMessage(WM_STAGEMOVED, [this](WPARAM w, LPARAM l) { return WMStageMoved(w, l); });
    BindMessage(WM_CLEARREDZONE, [this](WPARAM w, LPARAM l) { return WMClearRedZone(w, l); });
    BindMessage(WM_EJECTDONE, [this](WPARAM w, LPARAM l) { return WMEjectDone(w, l); });
}

// A message that arrives while the instrument is being freed (its threads
// end then, answering the queue) finds no instrument and is ignored.
LRESULT TAcqForm::WMStageMoved(WPARAM wParam, LPARAM lParam) {
    if (Closing || !Instrument) return 0;
    const bool scanning = ScanRunning();
    if (!scanning) ShowStagePosition();
    TGizmo* stage = Instrument->Gear();
    if (stage && (stage->Xpos() != LaserX || stage->Ypos() != LaserY)) {
        // During a scan the plate is drawn again only when a sample came.
        if (!scanning) {
            DrawPlate();
        } else if (Plate().Count() != FDrawnSamples) {
            FDrawnSamples = Plate().Count();
            DrawPlate();
            ShowStagePosition();
        }
    }
    if (wParam != 0) PostMessage(Handle(), static_cast<unsigned>(wParam), static_cast<WPARAM>(lParam), 0);
    return 0;
}

LRESULT TAcqForm::WMClearRedZone(WPARAM, LPARAM) {
    if (!Instrument || ScanRunning()) return 0;
    // The plate image leaves the zone once it is complete.
    if (TakingPlateImage) GetlostFlag = true;
    else Instrument->ClearRedZone();
    return 0;
}

// The end of every eject of the load button; after a calibration's eject
// the calibration starts. A failed move neither drops the grip nor starts
// the calibration, and gives the load button back.
LRESULT TAcqForm::WMEjectDone(WPARAM wParam, LPARAM) {
    if (!Instrument) return 0;
    const bool calibrating = StartingCalibration;
    StartingCalibration = false;
    if (wParam != 0) {
        if (calibrating) LoadBtn->setEnabled(true);
        return 0;
    }
    if (TGizmo* stage = Instrument->Gear()) stage->Drop();
    if (calibrating) StartCalibration();
    return 0;
}

}  // namespace zentrel
