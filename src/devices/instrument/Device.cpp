/*
 * Ties one instrument's stage, plate, cameras and worker threads together and keeps it usable when
 * there is no stage. Positions, transforms and movements go to the stage; without one, positions
 * are 0, coordinates pass through unchanged and movements do nothing. Each switch records the
 * requested state and the event time, drives the stage and then tells the window through its
 * callback. The threads and several cameras hold plain pointers to the stage, so construction sets
 * the stage up first and destruction frees it after them.
 */
#include "devices/instrument/Device.h"

#include <exception>

#include "analysis/plates/Plate.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/LaserCamera.h"
#include "cameras/application/PlateCamera.h"
#include "cameras/application/TakeImage.h"
#include "core/services/ErrorMessages.h"
#include "core/services/Syslogger.h"
#include "database/constants/Constants1.h"

namespace zentrel {

// The stage gets its owner while it is still outside fGear, so during SetOwner this object reports
// no stage: Gear() is null and GetGizmoType() gives GizmoUnknown. Plate already exists by then.
// Its DPM is copied only afterwards, so that it picks up a scale set during that call.
TDevice::TDevice(std::unique_ptr<TGizmo> aGear) : Plate(std::make_unique<TPlate>()) {
    Plate->DeviceID = StrToGizmoModel(InstrumentID);
    Plate->RobotID = InstrumentRobotID;
    if (aGear) aGear->SetOwner(this);
    fGear = std::move(aGear);
    Plate->DPM = Dot_Per_MM;
    if (fGear) ConfigFile = fGear->ConfigFile;
    // The description's initial values, after the stage has written the
    // model's defaults.
    LastEventTime = Now();
    DefaultPlateRadius = 320;
    DefaultPlateWidth = 650;
    DefaultPlateHeight = 1010;
    AgarThiknessCorrection = 0;
    TestPlateTempRadius1 = 320;
    GetColonies = std::make_unique<TGetColoniesThread>(this, false);
    GetColonies->Gear = fGear.get();
    TakeImage = std::make_unique<TTakeImage>(this);
    TakeImage->Gear = fGear.get();
}

// The switches need the stage and so come first; HeaterFan(0) turns the coil off as well. The
// colony thread goes before the cameras, and the plain camera pointers are cleared before their
// owners free the objects. Stage and plate go last, after the objects that were given pointers to
// them or to this instrument.
TDevice::~TDevice() {
    Laser(0);
    PlateLight(0);
    HeaterFan(0);
    GetColonies.reset();
    PlateCamera.reset();
    fLaserCamera = nullptr;
    fMicroscopCamera = nullptr;
    fLaserCameraStatic.reset();
    fMicroscopCameraStatic.reset();
    FLaterCameras.clear();
    TakeImage.reset();
    fGear.reset();
    Plate.reset();
}

// A repeated call replaces the earlier camera and frees it, so pointers to the old one become
// invalid. A false result because of serial number 0 still leaves the new camera in PlateCamera.
bool TDevice::CreatePlateCamera(TVideoDevice* cam) {
    if (!cam) {
        ShowError("Cannot Create Plate Camera: Unknown Device");
        return false;
    }
    PlateCamera = std::make_unique<TPlateCamera>(this, cam, GetGizmoType());
    PlateCamera->CameraMission = cmPlate;
    PlateCamera->Gear = fGear.get();
    PlateCamera->LoadBackground();
    PlateCamera->LoadMap();
    return PlateCamera->Serial() != 0;
}

bool TDevice::CreateLaserCamera(TVideoDevice* cam) {
    if (!cam) {
        ShowError("Cannot Create Laser Camera: Unknown Device");
        return false;
    }
    // MakeLaserCamera has already stored the camera with an owner, so the static pointer is filled
    // and SetLaserCamera only switches the camera in use, without taking ownership a second time.
    SetLaserCamera(MakeLaserCamera(cam, false, fLaserCameraStatic));
    return fLaserCamera->Serial() != 0;
}

bool TDevice::CreateMicroscopCamera(TVideoDevice* cam) {
    if (!cam) {
        ShowError("Cannot Create Microscop Camera: Unknown Device");
        return false;
    }
    SetMicroscopCamera(MakeLaserCamera(cam, true, fMicroscopCameraStatic));
    return fMicroscopCamera->Serial() != 0;
}

// Static is the owner slot for the camera's kind, and a filled slot is never replaced. Only a
// laser camera is given the stage here. The plain pointer is taken before the move, since the
// local owner is empty afterwards.
TLaserCamera* TDevice::MakeLaserCamera(TVideoDevice* cam, bool Microscope, std::unique_ptr<TLaserCamera>& Static) {
    auto camera = std::make_unique<TLaserCamera>(this, cam, GetGizmoType(), Microscope);
    camera->CameraMission = Microscope ? cmMicroscope : cmLaser;
    if (!Microscope) camera->Gear = fGear.get();
    TLaserCamera* made = camera.get();
    if (!Static)
        Static = std::move(camera);
    else
        FLaterCameras.push_back(std::move(camera));
    return made;
}

// With an empty static slot the instrument takes ownership of Value, so the caller must not free
// it. Null clears the camera in use and leaves the static one alone.
void TDevice::SetLaserCamera(TLaserCamera* Value) {
    fLaserCamera = Value;
    if (!fLaserCameraStatic && Value) fLaserCameraStatic.reset(Value);
}

void TDevice::SetMicroscopCamera(TLaserCamera* Value) {
    fMicroscopCamera = Value;
    if (!fMicroscopCameraStatic && Value) fMicroscopCameraStatic.reset(Value);
}

void TDevice::GoHome() {
    if (fGear) fGear->GoHome();
}

void TDevice::Eject(unsigned EndMoveMessage) {
    if (fGear) fGear->Eject(EndMoveMessage);
}

void TDevice::ClearRedZone() {
    if (fGear) fGear->ClearRedZone();
}

double TDevice::GetXPos() { return fGear ? fGear->Xpos() : 0; }

double TDevice::GetYPos() { return fGear ? fGear->Ypos() : 0; }

// Rotary models use the coordinates as they are, like an instrument without a stage. StageToImage
// makes the same distinction and goes through StageToLaser, so the two conditions must stay alike.
void TDevice::PlateToStage(const TPointDouble& ip, TPointDouble& sp) {
    sp = (!fGear || IsRotaryModel(GetGizmoType())) ? ip : fGear->LaserToStage(ip);
}

void TDevice::StageToImage(const TPointDouble& sp, const TPointDouble& Origin, TPointDouble& ip) {
    const TPointDouble q = (!fGear || IsRotaryModel(GetGizmoType())) ? sp : fGear->StageToLaser(sp);
    // Image Y grows downwards while the other axis grows upwards, hence the minus. With Origin
    // (300, 300) and 10 dots per mm, the point (2, 3) becomes (320, 270).
    ip = TPointDouble(Origin.X + q.X * Dot_Per_MM, Origin.Y - q.Y * Dot_Per_MM);
}

TPointDouble TDevice::GetDelta(double dx, double dy) {
    return fGear ? fGear->GetDelta(float(dx), float(dy)) : TPointDouble(dx, dy);
}

uint8_t TDevice::GetGizmoType() { return fGear ? fGear->Model() : GizmoUnknown; }

void TDevice::SetDPM() {
    if (OnChangeDPM) OnChangeDPM(nullptr);
}

void TDevice::PlateLight(int OnOff) {
    PlateLightIsOn = OnOff != 0;
    LastEventTime = Now();
    if (fGear) fGear->PlateLight(OnOff);
    if (OnPlateLight) OnPlateLight(OnOff);
}

void TDevice::Laser(int OnOff) {
    LaserIsOn = OnOff != 0;
    LastEventTime = Now();
    if (fGear) fGear->Laser(OnOff);
    if (OnLaser) OnLaser(OnOff);
}

// Without a stage nothing is switched, but the caller still runs its callback. Only exceptions
// derived from std::exception are caught; the log line is the switch's name, a colon and the error
// text.
template <class F>
void TDevice::SwitchStage(const char* Name, F&& Switch) {
    if (!fGear) return;
    try {
        Switch(*fGear);
    } catch (const std::exception& e) {
        LogIfStarted(QString::fromLatin1(Name) + ": " + QString::fromUtf8(e.what()));
    }
}

void TDevice::HeaterFan(int OnOff) {
    HeaterFanIsOn = OnOff != 0;
    LastEventTime = Now();
    // The coil must not heat without the fan, so it goes off first. HeaterCoil calls back only for
    // a non-zero value, so the two cannot recurse endlessly.
    if (OnOff == 0) HeaterCoil(0);
    SwitchStage("HeaterFan", [OnOff](TGizmo& gear) { gear.HeaterFan(OnOff); });
    if (OnHeaterFan) OnHeaterFan(OnOff);
}

void TDevice::HeaterCoil(int OnOff) {
    HeaterCoilIsOn = OnOff != 0;
    LastEventTime = Now();
    // The fan starts before the coil. Turning the coil off leaves the fan running.
    if (OnOff != 0) HeaterFan(1);
    SwitchStage("HeaterCoil", [OnOff](TGizmo& gear) { gear.HeaterCoil(OnOff); });
    if (OnHeaterCoil) OnHeaterCoil(OnOff);
}

}  // namespace zentrel
