#pragma once
// A test instrument seen through the narrow view the wizard and the jukebox
// use: its laser and plate light go to its stage, as the instrument object's
// do, and their states are kept.

#include <vector>

#include "TestDevice.h"
#include "devices/stages/StagedInstrument.h"

namespace zentrel::test {

class TTestInstrument : public TTestDevice, public TStagedInstrument {
public:
    explicit TTestInstrument(uint8_t model = 2, TGizmo* stage = nullptr) : TTestDevice(model, stage) {}

    void Laser(int OnOff) override {
        LaserIsOn = OnOff != 0;
        if (Stage) Stage->Laser(OnOff);
    }
    void PlateLight(int OnOff) override {
        PlateLightIsOn = OnOff != 0;
        if (Stage) Stage->PlateLight(OnOff);
    }
    TDeviceInfo& Info() override { return *this; }
    TGizmo* Gear() override { return Stage; }
};

// The hidden main window's list as the wizard reads it.
class TTestInstrumentList : public TInstrumentList {
public:
    std::vector<TStagedInstrument*> Devices;
    int DeviceCount() override { return int(Devices.size()); }
    TStagedInstrument* Device(int index) override {
        return index >= 0 && index < DeviceCount() ? Devices[size_t(index)] : nullptr;
    }
};

}  // namespace zentrel::test
