#include "devices/constants/DeviceInfo.h"

#include <QFileInfo>
#include <cmath>
#include <numbers>

namespace zentrel {

namespace {

constexpr double DegPerRad = 180 / std::numbers::pi;

int Sign(double v) { return (v > 0) - (v < 0); }

// The file name with its extension (after the last dot of the name part)
// replaced, or added when there is none.
QString ChangeFileExt(const QString& fileName, const QString& ext) {
    const int slash = fileName.lastIndexOf(u'/');
    const int dot = fileName.lastIndexOf(u'.');
    return (dot > slash ? fileName.left(dot) : fileName) + ext;
}

}  // namespace

TDeviceInfo::TDeviceInfo()
    : LastEventTime(Now()),
      DefaultPlateRadius(320),
      DefaultPlateWidth(650),
      DefaultPlateHeight(1010),
      TestPlateTempRadius1(320) {}

QString TDeviceInfo::DeviceName() const {
    return ConfigFile ? QFileInfo(ConfigFile->FileName()).completeBaseName() : QString();
}

QString TDeviceInfo::BackgroundFileName() const {
    return ConfigFile ? ChangeFileExt(ConfigFile->FileName(), ".bgr") : QString();
}

QString TDeviceInfo::DistortionFileName() const {
    return ConfigFile ? ChangeFileExt(ConfigFile->FileName(), ".tab") : QString();
}

QString TDeviceInfo::VectorsFileName() const {
    return ConfigFile ? ChangeFileExt(ConfigFile->FileName(), ".cpt") : QString();
}

void TDeviceInfo::ImageToStage(const TPointDouble& ip, const TPointDouble& Origin,
                               TPointDouble& sp) {
    const TPointDouble plate((ip.X - Origin.X) / Dot_Per_MM, (Origin.Y - ip.Y) / Dot_Per_MM);
    PlateToStage(plate, sp);
}

void TDeviceInfo::ImageToStage(const TPoint& ip, const TPointDouble& Origin, TPointDouble& sp) {
    ImageToStage(TPointDouble(ip.X, ip.Y), Origin, sp);
}

TPointDouble TDeviceInfo::ImageToStage(const TPointDouble& ip, const TPointDouble& Origin) {
    TPointDouble sp;
    ImageToStage(ip, Origin, sp);
    return sp;
}

TPointDouble TDeviceInfo::ImageToStage(const TPoint& ip, const TPointDouble& Origin) {
    return ImageToStage(TPointDouble(ip.X, ip.Y), Origin);
}

void TDeviceInfo::StageToImage(const TPointDouble& sp, const TPointDouble& Origin, TPoint& ip) {
    ip = StageToImaged(sp, Origin).Round();
}

TPoint TDeviceInfo::StageToImage(const TPointDouble& sp, const TPointDouble& Origin) {
    return StageToImaged(sp, Origin).Round();
}

TPointDouble TDeviceInfo::StageToImaged(const TPointDouble& sp, const TPointDouble& Origin) {
    TPointDouble ip;
    StageToImage(sp, Origin, ip);
    return ip;
}

// The laser lies on the line x = Lx of the turned frame about the centre. A
// point p at distance |p| from the centre meets that line where y = Ly - f
// with (Ly - f)^2 = |p|^2 - Lx^2; model 3 takes the root e >= 0, model 4 the
// other one. The angle turns p onto (Lx, Ly - f), the radial travel moves the
// centre so that this point is the laser's.
TPointDouble TDeviceInfo::BB_PlateToStage(const TPointDouble& ip) {
    const TPointDouble C(RotationCenterX, RotationCenterY);
    const TPointDouble p = (ip - C).Turn(Deviation);
    const TPointDouble L = (BB_LaserPosition() - C).Turn(Deviation);
    const double c = p.X * p.X + p.Y * p.Y - L.X * L.X;
    if (c < 0) {
        const double angle = Sign(p.X) == Sign(L.X) ? 0 : 180;
        return TPointDouble(angle, BB_PlatePositionY - L.Y);
    }
    const double e = GetGizmoType() == 3 ? std::sqrt(c) : -std::sqrt(c);
    const double f = L.Y + e;
    double angle = std::atan2(p.X * (L.Y - f) - p.Y * L.X, p.X * L.X + p.Y * (L.Y - f)) * DegPerRad;
    if (angle <= -180) angle += 360;
    return TPointDouble(angle, BB_PlatePositionY - f);
}

// The inverse: the radial travel gives f, so the laser's point in the turned
// frame is q = (Lx, Ly - f); the point was q turned back by the stage angle,
// then back by Deviation and shifted by the centre.
TPointDouble TDeviceInfo::BB_StageToPlate(const TPointDouble& sp) {
    const TPointDouble C(RotationCenterX, RotationCenterY);
    const TPointDouble L = (BB_LaserPosition() - C).Turn(Deviation);
    const double f = BB_PlatePositionY - sp.Y;
    const TPointDouble q(L.X, L.Y - f);
    return q.Turn(-sp.X / DegPerRad).Turn(-Deviation) + C;
}

void TDeviceInfo::DoChangeDPM() {
    if (OnChangeDPM) OnChangeDPM(this);
}

}  // namespace zentrel
