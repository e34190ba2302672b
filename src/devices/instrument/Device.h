#pragma once
// TDevice, the instrument: one object per configured instrument, made by the
// hidden main window with the stage that suits the instrument's model and
// handed to that instrument's window. It owns the stage, the current plate,
// the plate camera, the first laser and microscope cameras ever set, the
// colony-acquisition thread and the move-and-shoot thread. It implements the
// transforms, switches and model number of TDeviceInfo on top of its stage,
// forwards the stage operations that the windows use, and gives the motor
// wizard and the jukebox their narrow view (TStagedInstrument) and the colony
// thread its cameras (TAcquisitionOwner).
//
// Cameras: LaserCamera and MicroscopCamera are the cameras in use; the first
// camera ever set through each is kept as the static one, owned and freed by
// the instrument. A camera set later (the window swapping cameras) belongs to
// its creator.
//
// Threads: made and destroyed on the main thread (the move-and-shoot thread
// answers through the main thread's event loop). The switches and the
// forwarders run on the calling thread, the main thread or an acquisition
// thread; motion runs on the stage's worker.

#include <memory>
#include <vector>

#include "cameras/acquisition/AcquisitionOwner.h"
#include "devices/constants/DeviceInfo.h"
#include "devices/stages/Gizmo.h"
#include "devices/stages/StagedInstrument.h"

namespace zentrel {

class TGetColoniesThread;
class TLaserCamera;
class TPlate;
class TPlateCamera;
class TTakeImage;
class TVideoDevice;

class TDevice final : public TDeviceInfo, public TStagedInstrument, public TAcquisitionOwner {
public:
    // Takes aGear over (null: no stage). In this order: the plate with the
    // program's model and robot numbers, the stage's owner (the driver
    // writes the model's defaults into the instrument), the plate's scale and
    // the settings file from the stage, the description's initial values,
    // then the colony thread and the move-and-shoot thread on the stage.
    explicit TDevice(std::unique_ptr<TGizmo> aGear);
    // Laser, plate light, fan (and coil) off, then the objects freed in the
    // order the threads and cameras need.
    ~TDevice() override;

    // False and the error procedure's line for a null device; otherwise the
    // camera is made for this instrument, and the result is whether it has a
    // serial number.
    bool CreatePlateCamera(TVideoDevice* cam);
    bool CreateLaserCamera(TVideoDevice* cam);
    bool CreateMicroscopCamera(TVideoDevice* cam);

    // Forwarders to the stage (nothing without one).
    void GoHome();
    void Eject(unsigned EndMoveMessage);
    void ClearRedZone();

    // TDeviceInfo.
    double GetXPos() override;
    double GetYPos() override;
    void PlateToStage(const TPointDouble& ip, TPointDouble& sp) override;
    void StageToImage(const TPointDouble& sp, const TPointDouble& Origin, TPointDouble& ip) override;
    using TDeviceInfo::StageToImage;
    void PlateLight(int OnOff) override;
    void Laser(int OnOff) override;
    void HeaterFan(int OnOff) override;
    void HeaterCoil(int OnOff) override;
    TPointDouble GetDelta(double dx, double dy) override;
    // The stage's model number; 255 without a stage.
    uint8_t GetGizmoType() override;
    // Asks the window to recompute Dot_Per_MM (OnChangeDPM with no sender).
    void SetDPM();

    // Properties. Setting a camera while the static one is still empty makes
    // the instrument its owner.
    TGizmo* Gear() override { return fGear.get(); }
    TLaserCamera* LaserCamera() const { return fLaserCamera; }
    void SetLaserCamera(TLaserCamera* Value);
    TLaserCamera* MicroscopCamera() const { return fMicroscopCamera; }
    void SetMicroscopCamera(TLaserCamera* Value);
    TLaserCamera* LaserCameraStatic() const override { return fLaserCameraStatic.get(); }
    TLaserCamera* MicroscopCameraStatic() const override { return fMicroscopCameraStatic.get(); }

    // TStagedInstrument.
    TDeviceInfo& Info() override { return *this; }

private:
    std::unique_ptr<TGizmo> fGear;
    TLaserCamera* fLaserCamera = nullptr;
    std::unique_ptr<TLaserCamera> fLaserCameraStatic;
    TLaserCamera* fMicroscopCamera = nullptr;
    std::unique_ptr<TLaserCamera> fMicroscopCameraStatic;
    std::vector<std::unique_ptr<TLaserCamera>> FLaterCameras;

public:
    std::unique_ptr<TPlate> Plate;
    std::unique_ptr<TGetColoniesThread> GetColonies;
    std::unique_ptr<TTakeImage> TakeImage;
    std::unique_ptr<TPlateCamera> PlateCamera;

private:
    // A laser (or microscope) camera made for this instrument: the first of
    // its kind becomes the static one, a later one is kept until the
    // instrument goes.
    TLaserCamera* MakeLaserCamera(TVideoDevice* cam, bool Microscope, std::unique_ptr<TLaserCamera>& Static);
    // Turns each switch of the stage under a guard: an error of the stage is
    // logged and the requested state kept.
    template <class F>
    void SwitchStage(const char* Name, F&& Switch);
};

}  // namespace zentrel
