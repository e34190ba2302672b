// The plate camera's white balance on the "Color Camera" page: each track's
// position is its colour's gain x 100.

#include <QLabel>
#include <QSlider>

#include "app/instrument/AcqForm.h"
#include "cameras/application/PlateCamera.h"
#include "cameras/drivers/VideoDevice.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

// Gives null both when the instrument has no plate camera and when that camera has no driver, so
// callers need a single test.
TVideoDevice* PlateCameraDriver(TDevice& instrument) {
    return instrument.PlateCamera ? instrument.PlateCamera->Cam() : nullptr;
}

}  // namespace

void TAcqForm::RedTrackChange() {
    // While code is moving the tracks this must do nothing: after the first setValue in
    // LoadWhiteBalance, it would write the old positions of the other two tracks over gains not
    // yet read.
    if (ProgrammaticChange) return;
    if (TVideoDevice* camera = PlateCameraDriver(*Instrument)) {
        // All three gains are rewritten together, whichever track moved. Position 125 gives a gain
        // of 1.25.
        camera->WhiteShading.fRedGain = RedTrack->value() / 100.0f;
        camera->WhiteShading.fGreenGain = GreenTrack->value() / 100.0f;
        camera->WhiteShading.fBlueGain = BlueTrack->value() / 100.0f;
    }
    ShowWhiteBalance();
}

void TAcqForm::ShowWhiteBalance() {
    for (auto [track, number] : {std::pair{RedTrack, Redn}, std::pair{GreenTrack, Greenn}, std::pair{BlueTrack, Bluen}})
        number->setText(QString::asprintf("%4.2f", track->value() / 100.0));
}

void TAcqForm::LoadWhiteBalance() {
    TProgrammaticScope programmatic;
    if (TVideoDevice* camera = PlateCameraDriver(*Instrument)) {
        const TWhiteShading& gains = camera->WhiteShading;
        // Rounding keeps a gain stored slightly below its decimal value from losing a step.
        RedTrack->setValue(RoundToInt32(gains.fRedGain * 100));
        GreenTrack->setValue(RoundToInt32(gains.fGreenGain * 100));
        BlueTrack->setValue(RoundToInt32(gains.fBlueGain * 100));
    }
    // Called directly so that the numbers match the tracks even without a camera, when the
    // positions stay as they were.
    ShowWhiteBalance();
}

}  // namespace zentrel
