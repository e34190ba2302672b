#pragma once
// TDeviceInfo, the abstract description of one instrument: its settings file,
// the window that receives its messages, scale and calibration values, switch
// states and the transforms between plate-camera pixels, plate millimetres and
// stage coordinates. It owns none of the objects it refers to; TDevice is its
// concrete form.
//
// Frames: image points are plate-camera pixels (X right, Y down) with Origin
// the pixel of the plate centre; plate points are millimetres from the plate
// centre (X right, Y up); stage points are the stage's own coordinates (mm for
// the XY stages, turntable angle in degrees and radial travel in mm for the
// rotary ones). Angles of TPointDouble::Turn are counter-clockwise.
//
// LastEventTime is stamped by stage workers as well as by the main thread; the
// other fields are set on the main thread before the threads that read them
// start.

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>

#include "imaging/geometry/Points.h"
#include "imaging/spots/PlateParametersRecord.h"
#include "platform/DateTime.h"
#include "platform/IniFile.h"
#include "platform/PointTypes.h"

namespace zentrel {

class TDeviceInfo;

// A switch notification: 0 off, non-zero on.
using TIntMethod = std::function<void(int OnOff)>;
using TDeviceNotifyEvent = std::function<void(TDeviceInfo* Sender)>;

class TDeviceInfo {
public:
    TDeviceInfo();
    virtual ~TDeviceInfo() = default;
    TDeviceInfo(const TDeviceInfo&) = delete;
    TDeviceInfo& operator=(const TDeviceInfo&) = delete;

    TIniFile* ConfigFile = nullptr;  // the instrument's (and its stage's) settings file
    uint64_t ParentHandle = 0;       // window that receives the instrument's messages
    double DotPerMMCal = 0;          // calibrated plate-camera scale, pixels per mm
    double Dot_Per_MM = 0;           // scale in use, pixels per mm
    TPlateParametersRecord PlateParameters;
    std::atomic<TDateTime> LastEventTime{0};  // last switch change, owner change, move or park
    bool LaserIsOn = false;
    bool PlateLightIsOn = false;
    bool HeaterFanIsOn = false;
    bool HeaterCoilIsOn = false;
    int DefaultPlateRadius = 0;  // plate outline in plate-image pixels
    int DefaultPlateWidth = 0;
    int DefaultPlateHeight = 0;
    float AgarThiknessCorrection = 0;
    int TestPlateTempRadius1 = 0;
    // The model's default stage positions (mm), filled by the stage driver.
    float DefaultPlatePositionX = 0, DefaultPlatePositionY = 0;
    float DefaultLaserPositionX = 0, DefaultLaserPositionY = 0;
    float DefaultLoadingPositionX = 0, DefaultLoadingPositionY = 0;
    float PlatePositionX = 0, PlatePositionY = 0;          // stage position for the plate image
    float LaserPositionX = 0, LaserPositionY = 0;          // plate centre under the laser
    float MicroscopPositionX = 0, MicroscopPositionY = 0;  // plate centre under the microscope
    float LaserEclipseX = 0, LaserEclipseY = 0;
    float DefaultDotPerMM = 0;
    // Rotary stages: turntable centre (stage mm), plate-image and laser
    // positions, and the angle (radians) between radial axis and plate frame.
    float RotationCenterX = 0, RotationCenterY = 0;
    float BB_PlatePositionX = 0, BB_PlatePositionY = 0;
    float BB_LaserPositionX = 0, BB_LaserPositionY = 0;
    float Deviation = 0;
    float MinExcludeRadius = 0;  // rotary: spots nearer the centre are left out (mm)
    int DefaultRadius = 0;       // the model's default plate radius in pixels
    int ImageToStageOrder = 0, Radius0 = 0, RadiusDelta = 0;
    int DefaultPlateExposurePosition = 0, DefaultLaserExposurePosition = 0;
    bool RectPlate = false;
    TIntMethod OnLaser, OnPlateLight, OnHeaterFan, OnHeaterCoil;
    TDeviceNotifyEvent OnChangeDPM;

    double XPos() { return GetXPos(); }
    double YPos() { return GetYPos(); }
    // The settings file's name without folder and extension.
    QString DeviceName() const;
    // The settings file's name with its extension replaced by ".bgr", ".tab"
    // (distortion map) or ".cpt" (calibration points).
    QString BackgroundFileName() const;
    QString DistortionFileName() const;
    QString VectorsFileName() const;
    TPointF PlatePosition() const { return {PlatePositionX, PlatePositionY}; }
    TPointDouble LaserPosition() const { return {LaserPositionX, LaserPositionY}; }
    TPointDouble BB_LaserPosition() const { return {BB_LaserPositionX, BB_LaserPositionY}; }

    virtual double GetXPos() = 0;
    virtual double GetYPos() = 0;
    // Plate mm to stage coordinates.
    virtual void PlateToStage(const TPointDouble& ip, TPointDouble& sp) = 0;
    // Stage coordinates to image pixels about Origin.
    virtual void StageToImage(const TPointDouble& sp, const TPointDouble& Origin,
                              TPointDouble& ip) = 0;
    virtual void PlateLight(int OnOff) = 0;
    virtual void Laser(int OnOff) = 0;
    virtual void HeaterFan(int OnOff) = 0;
    virtual void HeaterCoil(int OnOff) = 0;
    virtual TPointDouble GetDelta(double dx, double dy) = 0;
    virtual uint8_t GetGizmoType() = 0;  // the instrument's model number

    // Image pixels about Origin to plate mm, then PlateToStage.
    void ImageToStage(const TPointDouble& ip, const TPointDouble& Origin, TPointDouble& sp);
    void ImageToStage(const TPoint& ip, const TPointDouble& Origin, TPointDouble& sp);
    TPointDouble ImageToStage(const TPointDouble& ip, const TPointDouble& Origin);
    TPointDouble ImageToStage(const TPoint& ip, const TPointDouble& Origin);
    // The virtual StageToImage, each coordinate rounded (halves to even).
    void StageToImage(const TPointDouble& sp, const TPointDouble& Origin, TPoint& ip);
    TPoint StageToImage(const TPointDouble& sp, const TPointDouble& Origin);
    TPointDouble StageToImaged(const TPointDouble& sp, const TPointDouble& Origin);

    // Rotary stages: a plate-frame point (stage mm) to (turntable angle in
    // degrees, radial travel in mm) that brings it under the laser, and back.
    TPointDouble BB_PlateToStage(const TPointDouble& ip);
    TPointDouble BB_StageToPlate(const TPointDouble& sp);

    void DoChangeDPM();
};

}  // namespace zentrel
