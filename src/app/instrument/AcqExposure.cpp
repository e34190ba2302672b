// Exposure and camera controls of the instrument window: the three exposure
// bars (ten times the camera's percent-log exposure), the live buttons, the
// laser zoom, high dynamic range and auto-exposure settings, and the plate
// camera's switches.

#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <optional>

#include "app/instrument/AcqForm.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/LaserCamera.h"
#include "cameras/application/PlateCamera.h"
#include "cameras/drivers/VideoDevice.h"
#include "cameras/windows/MicroscopLive.h"
#include "core/text/TextHelpers.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "platform/NumberText.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

// Sets the camera's exposure from the bar and shows it in seconds in the hint.
void ApplyExposure(TCustomCamera* camera, QSlider* bar) {
    // Without a camera, or while Cam() is null, nothing is set and the hint keeps its last text;
    // the callers may still store the bar's position.
    if (!camera || !camera->Cam()) return;
    // The bar works in tenths, so position 655 sets 65.5.
    camera->Cam()->SetPercentLogExposure(bar->value() / 10.0);
    // The hint is read back from the camera after the setting, so it shows the time the camera
    // reports and not one worked out from the bar.
    bar->setToolTip(FloatToText(camera->Exposure()));
}

// The way back, from camera to bar. Signals are blocked while the bar moves, so showing a value
// does not count as a change that is applied and stored again.
void ShowExposure(TCustomCamera* camera, QSlider* bar) {
    if (!camera || !camera->Cam()) return;
    const QSignalBlocker quiet(bar);
    // Rounding guards against a value just below a step: 65.49999 becomes 655, where cutting off
    // the fraction would give 654.
    bar->setValue(RoundToInt32(camera->PercentLogExposure() * 10));
}

// The runtime's text-to-float conversion and its error.
double StrToFloat(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

// The same parsing as StrToFloat, but a text that is no number gives an empty result instead of an
// exception, for fields that are read while they are being typed.
std::optional<double> Number(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

}  // namespace

// The file gets the bar's position, not the percentage, and gets it even when no plate camera is
// there to take the exposure.
void TAcqForm::PlateExposureChange() {
    ApplyExposure(Instrument->PlateCamera.get(), PlateExposure);
    Settings().Write("Main", "PlateExposure", PlateExposure->value());
}

// The front panel's bar is brought into line last, from the window's bar.
void TAcqForm::LaserExposureChange() {
    ApplyExposure(Instrument->LaserCamera(), LaserExposure);
    Settings().Write("Main", "LaserExposure", LaserExposure->value());
    MirrorLaserExposure();
}

// Unlike the plate and laser handlers, this one stores nothing when its camera is missing.
void TAcqForm::MicroscopExposureChange() {
    TLaserCamera* microscope = Instrument->MicroscopCamera();
    if (!microscope) return;
    ApplyExposure(microscope, MicroscopExposure);
    Settings().Write("Main", "MicroscopExposure", MicroscopExposure->value());
}

void TAcqForm::SetPlateExposurePosition() { ShowExposure(Instrument->PlateCamera.get(), PlateExposure); }

// ShowExposure blocks the bar's signals, so LaserExposureChange does not run and the front panel's
// bar has to be mirrored here explicitly.
void TAcqForm::SetLaserExposurePosition() {
    ShowExposure(Instrument->LaserCamera(), LaserExposure);
    MirrorLaserExposure();
}

void TAcqForm::MirrorLaserExposure() {
    // The front panel may have no such bar. Its signals are blocked because the value comes from
    // this window and must not be reported back as a new change.
    if (!RemoteControls.LaserExposure) return;
    const QSignalBlocker quiet(RemoteControls.LaserExposure);
    RemoteControls.LaserExposure->setValue(LaserExposure->value());
}

// Only the bar is moved here. setValue signals nothing when the bar already stands at the default,
// so a repeated double click has no further effect.
void TAcqForm::LivePlateImageDblClick() { PlateExposure->setValue(Instrument->DefaultPlateExposurePosition); }

void TAcqForm::LiveLaserImageDblClick() { LaserExposure->setValue(Instrument->DefaultLaserExposurePosition); }

// The defaults are kept twice: in Instrument, where the double clicks on the live images read
// them, and in the settings file. The current positions are written along with them.
void TAcqForm::SaveExposureBtnClick() {
    Instrument->DefaultPlateExposurePosition = PlateExposure->value();
    Instrument->DefaultLaserExposurePosition = LaserExposure->value();
    Settings().Write("Main", "PlateExposure", PlateExposure->value());
    Settings().Write("Main", "DefaultPlateExposurePosition", PlateExposure->value());
    Settings().Write("Main", "LaserExposure", LaserExposure->value());
    Settings().Write("Main", "DefaultLaserExposurePosition", LaserExposure->value());
}

void TAcqForm::LivePlateBtnClick() {
    // Only switching the button on takes a picture; switching it off does nothing here.
    if (LivePlateBtn->isChecked() && Instrument->PlateCamera) Instrument->PlateCamera->Shoot();
}

void TAcqForm::LiveLaserBtnClick() {
    if (RemoteControls.Exists && RemoteControls.LiveLaserBtn) {
        // IsOn decides which button leads. When it is set, the window's button copies the front
        // panel's; otherwise the front panel's copies the window's. The copied button's signals
        // are blocked, so the copy is not taken for another switch.
        if (RemoteControls.IsOn) {
            const QSignalBlocker quiet(LiveLaserBtn);
            LiveLaserBtn->setChecked(RemoteControls.LiveLaserBtn->isChecked());
        } else {
            const QSignalBlocker quiet(RemoteControls.LiveLaserBtn);
            RemoteControls.LiveLaserBtn->setChecked(LiveLaserBtn->isChecked());
        }
    }
    // Comes after the copying, so with the front panel leading it is that panel's button that
    // decides whether a picture is taken.
    if (TLaserCamera* laser = Instrument->LaserCamera(); laser && LiveLaserBtn->isChecked()) laser->Shoot();
}

void TAcqForm::LiveMicroscopBtnClick() {
    // The view can be null, so the camera is started whether or not there is a window to show.
    TMicroscopView* view = MicroscopView();
    if (LiveMicroscopBtn->isChecked()) {
        if (TLaserCamera* microscope = Instrument->MicroscopCamera()) microscope->Shoot();
        if (view) view->show();
    } else if (view) {
        view->hide();
    }
}

// Applies and stores the zoom, while ApplyZoom alone leaves the settings file untouched.
void TAcqForm::SetZoom(int AZoom) {
    ApplyZoom(AZoom);
    if (Instrument) Settings().Write("Main", "LaserCameraZoom", Zoom);
}

void TAcqForm::ApplyZoom(int AZoom) {
    Zoom = AZoom;
    // Without an instrument only the number is remembered; neither a camera nor a button is
    // touched.
    if (!Instrument) return;
    if (TLaserCamera* laser = Instrument->LaserCamera()) laser->NewZoom = Zoom;
    const auto press = [this](QToolButton* one, QToolButton* two, QToolButton* four) {
        // A zoom without a button, such as 3, still goes to the camera but leaves the buttons as
        // they are.
        QToolButton* button = Zoom == 1 ? one : Zoom == 2 ? two : Zoom == 4 ? four : nullptr;
        if (!button) return;
        const QSignalBlocker quiet(button);
        button->setChecked(true);
    };
    press(Zoom1, Zoom2, Zoom4);
    if (RemoteControls.Exists && RemoteControls.Zoom1)
        press(RemoteControls.Zoom1, RemoteControls.Zoom2, RemoteControls.Zoom4);
}

void TAcqForm::ApplyHDRSettings() {
    // While the program fills the controls they may hold a mix of old and new values, so none of
    // them is passed on.
    if (ProgrammaticChange) return;
    TGetColoniesThread& colonies = *Instrument->GetColonies;
    colonies.HDRSample = std::clamp(DynamicRange->currentIndex(), 0, DynamicRange->count() - 1);
    // A half-typed number such as "-" gives no value, and the thread keeps the last one it was
    // given.
    if (const auto exposure = Number(HDRExposure->text())) colonies.HDRExposure = *exposure;
    if (const auto decades = Number(HDRDecades->text())) colonies.HDRDecades = *decades;
}

void TAcqForm::DynamicRangeClick() {
    ApplyHDRSettings();
    // The value is read back from the colony thread's object, so the file gets what is in force
    // there.
    Settings().Write("Main", "DynamicRange", Instrument->GetColonies->HDRSample.load());
}

void TAcqForm::HDRExposureChange() {
    // setText clears the modified flag of a line edit, so texts set by the program stop here and
    // only the operator's typing goes on. If the text is no number, the last accepted exposure is
    // stored again.
    if (ProgrammaticChange || !HDRExposure->isModified()) return;
    ApplyHDRSettings();
    Settings().Write("Main", "HDRExposure", Instrument->GetColonies->HDRExposure.load());
}

void TAcqForm::HDRDecadesChange() {
    if (ProgrammaticChange || !HDRDecades->isModified()) return;
    ApplyHDRSettings();
    Settings().Write("Main", "HDRDecades", Instrument->GetColonies->HDRDecades.load());
}

void TAcqForm::AutoExposureBoxClick() {
    // One state goes to the settings, the colony thread and both panels. The front panel's box is
    // set with its signals blocked, so it does not answer with a click of its own.
    const bool on = AutoExposureBox->isChecked();
    Settings().Write("Main", "AutoExposure", on);
    Instrument->GetColonies->UseAutoExposure = on;
    MagicNumberBar->setVisible(on);
    if (RemoteControls.MagicNumberBar) RemoteControls.MagicNumberBar->setVisible(on);
    if (RemoteControls.AutoExposureBox) {
        const QSignalBlocker quiet(RemoteControls.AutoExposureBox);
        RemoteControls.AutoExposureBox->setChecked(on);
    }
}

void TAcqForm::AutoExposureAlgChange() {
    Settings().Write("Main", "AutoExposureAlg", AutoExposureAlg->currentIndex());
    MagicNumberMethod = AutoExposureAlg->currentIndex();
}

void TAcqForm::AutoexpFractionChange() {
    if (!AutoexpFraction->isModified()) return;
    Settings().Write("Main", "AutoExpFraction", AutoexpFraction->text());
    AutoExposureFraction = float(StrToFloat(AutoexpFraction->text()));
}

void TAcqForm::InvertClick() {
    // This switch and the three below it act on the plate camera alone: without one they do
    // nothing, and the choice is not written to the settings here.
    if (Instrument->PlateCamera) Instrument->PlateCamera->Raw = Invert->isChecked();
}

void TAcqForm::NoCorrectionClick() {
    if (Instrument->PlateCamera) Instrument->PlateCamera->NoCorrection = NoCorrection->isChecked();
}

void TAcqForm::NoBackgroundClick() {
    if (Instrument->PlateCamera) Instrument->PlateCamera->NoBackground = NoBackground->isChecked();
}

void TAcqForm::PositiveImageClick() {
    if (Instrument->PlateCamera) Instrument->PlateCamera->PositiveImage = PositiveImage->isChecked();
}

void TAcqForm::Mapto255boxChange() {
    // A combo box with no selection reports -1, which is turned into 0 before the cast to the
    // enumeration.
    const int type = std::max(0, Mapto255box->currentIndex());
    if (TLaserCamera* laser = Instrument->LaserCamera()) laser->SetMapTo255(static_cast<TMapTo255Type>(type));
    Settings().Write("Main", "MapTo255Type", type);
}

void TAcqForm::AutobtnClick() {
    if (Instrument->PlateCamera && Instrument->PlateCamera->Cam()) Instrument->PlateCamera->Cam()->WhiteBalanceOnce();
}

void TAcqForm::MicroscopBoxClick() {
    const bool on = MicroscopBox->isChecked();
    if (TGizmo* stage = Instrument->Gear()) stage->Microscop = on;
    Settings().Write("Microscop", "MicroscopBox", on);
    // Changing the spin box runs MaxStepsChange once the finding handlers are connected, so the
    // colony thread gets the new limit of 1 or 25 too.
    MaxSteps->setValue(on ? 1 : 25);
    // The laser camera is exchanged only when the wanted one exists; otherwise the present one
    // stays in use, although the box and the stage flag have changed.
    if (on && Instrument->MicroscopCamera()) Instrument->SetLaserCamera(Instrument->MicroscopCamera());
    else if (!on && Instrument->LaserCameraStatic()) Instrument->SetLaserCamera(Instrument->LaserCameraStatic());
}

}  // namespace zentrel
