#pragma once
// An instrument for the camera benchmarks: no stage and no switches, the
// identity for its transforms; it only names the window of its messages
// (ParentHandle) and the model number 2.

#include "devices/constants/DeviceInfo.h"

namespace zentrel::bench {

class TBenchInstrument : public TDeviceInfo {
public:
    double GetXPos() override { return 0; }
    double GetYPos() override { return 0; }
    void PlateToStage(const TPointDouble& ip, TPointDouble& sp) override { sp = ip; }
    void StageToImage(const TPointDouble& sp, const TPointDouble&, TPointDouble& ip) override { ip = sp; }
    void PlateLight(int) override {}
    void Laser(int) override {}
    void HeaterFan(int) override {}
    void HeaterCoil(int) override {}
    TPointDouble GetDelta(double dx, double dy) override { return {dx, dy}; }
    uint8_t GetGizmoType() override { return 2; }
};

}  // namespace zentrel::bench
