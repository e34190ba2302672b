#pragma once
// A small concrete instrument for tests of the instrument description and the
// stage: the XY transforms go through its stage, the rotary models pass stage
// points through, and switches do nothing.

#include "database/constants/Constants1.h"
#include "devices/constants/DeviceInfo.h"
#include "devices/stages/Gizmo.h"

namespace zentrel::test {

class TTestDevice : public TDeviceInfo {
public:
    explicit TTestDevice(uint8_t model = 2, TGizmo* stage = nullptr) : Model(model), Stage(stage) {}

    uint8_t Model;
    TGizmo* Stage;

    using TDeviceInfo::StageToImage;

    double GetXPos() override { return Stage ? Stage->Xpos() : 0; }
    double GetYPos() override { return Stage ? Stage->Ypos() : 0; }
    void PlateToStage(const TPointDouble& ip, TPointDouble& sp) override {
        sp = IsRotaryModel(Model) ? ip : Stage->LaserToStage(ip);
    }
    void StageToImage(const TPointDouble& sp, const TPointDouble& Origin,
                      TPointDouble& ip) override {
        const TPointDouble q = IsRotaryModel(Model) ? sp : Stage->StageToLaser(sp);
        ip = TPointDouble(Origin.X + q.X * Dot_Per_MM, Origin.Y - q.Y * Dot_Per_MM);
    }
    void PlateLight(int) override {}
    void Laser(int) override {}
    void HeaterFan(int) override {}
    void HeaterCoil(int) override {}
    TPointDouble GetDelta(double dx, double dy) override { return TPointDouble(dx, dy); }
    uint8_t GetGizmoType() override { return Model; }
};

}  // namespace zentrel::test
