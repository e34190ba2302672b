// What every centring strategy shares: the laser's target pixel, the score
// of an image (its found centre's distance from the target in pixels) and the
// record of each centring image with the best position so far.

#include <cmath>

#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/ImageData.h"
#include "cameras/application/LaserCamera.h"
#include "devices/stages/Gizmo.h"

namespace zentrel {

namespace {

// The image of a laser camera without a device.
constexpr double NoDeviceWidth = 1024, NoDeviceHeight = 1280;

}  // namespace

TPointDouble TGetColoniesThread::TargetPixel() const {
    if (const TLaserCamera* camera = LaserCamera()) return camera->CenterInfo();
    return TPointDouble((NoDeviceWidth - 1) / 2, (NoDeviceHeight - 1) / 2);
}

double TGetColoniesThread::TargetDistance(const TImageInfo& info) const {
    const TPointDouble t = TargetPixel();
    return std::hypot(info.CenterX - t.X, info.CenterY - t.Y);
}

void TGetColoniesThread::RecordShot(double score, double X, double Y, const TImageInfo& info) {
    History.push_back(info);
    if (!(score < BestResult)) return;
    BestResult = score;
    BestX = X;
    BestY = Y;
}

bool TGetColoniesThread::ShotAt(double X, double Y) {
    TLaserCamera* camera = LaserCamera();
    return camera && camera->TakeAt(X, Y, ImDat.get());
}

TPointDouble TGetColoniesThread::StagePosition() const {
    TGizmo* gear = Gear;
    return TPointDouble(gear->Xpos(), gear->Ypos());
}

}  // namespace zentrel
