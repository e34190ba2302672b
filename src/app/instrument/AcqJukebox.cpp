// The jukebox page: a tune played on this instrument's stage. Play starts a
// tune, or stops the one playing; nothing happens during a scan.

#include <QComboBox>

#include "app/instrument/AcqForm.h"
#include "devices/instrument/Device.h"
#include "devices/jukebox/JingleBells.h"
#include "platform/Dialogs.h"

namespace zentrel {

void TAcqForm::songClick() { JukeboxTune = Song->currentIndex(); }

void TAcqForm::SongButtonClick() {
    if (Instrument->GetGizmoType() == 5) {
        ShowMessage(QStringLiteral("Chantera pas"));
        return;
    }
    JukeboxDevice = Instrument.get();
    if (ScanRunning()) return;
    // A tune told to stop ends after its note; Play then starts the next one.
    if (TJingleBells* tune = JukeboxThread(); tune && !tune->Terminated()) tune->Terminate();
    else StartJukebox();
}

// The tune plays on this window's instrument, which goes with the window.
void TAcqForm::StopJukeboxOfWindow() {
    if (JukeboxDevice == Instrument.get()) {
        StopJingleBells();
        JukeboxDevice = nullptr;
    }
}

}  // namespace zentrel
