#pragma once
// The two-sided stage's world for tests: four simulated drives AX, AY, BX,
// BY with serial numbers 1001 to 1004 named in [Motors], and the GPIO
// chip's stand-in reaching the world through its SDK socket in a folder of
// the test. StopPelsoraWorld undoes it.

#include <QString>
#include <array>

#include "SimHarness.h"
#include "devices/io/FintekGPIO.h"
#include "devices/stages/PelsoraMotors.h"

namespace zentrel::test {

inline std::array<sim::TServoDrivePeer*, 4> AddPelsoraDrives(TSimHarness& sim, TIniFile& ini,
                                                             const std::array<int, 4>& encoders,
                                                             const QString& socketFolder) {
    std::array<sim::TServoDrivePeer*, 4> drives{};
    for (int axis = 0; axis < 4; ++axis) {
        drives[axis] = &sim.AddServoLine(PelsoraAxisName(axis));
        drives[axis]->SetSerialNumber(QString::number(1001 + axis));
        drives[axis]->SetEncoder(encoders[axis]);
        ini.WriteString("Motors", PelsoraAxisName(axis) + "_serial", QString::number(1001 + axis));
    }
    const QString socket = socketFolder + "/world";
    sim.World().OpenSdkSocket(socket);
    qputenv("ZENTREL_SIM_SOCKET", socket.toLocal8Bit());
    SetGpioLibraryName("libfitsdk.so");
    return drives;
}

// Frees the drives and the GPIO stand-in, after the stage sides have gone.
inline void StopPelsoraWorld() {
    StopPelsoraMotors();
    StopFintekGPIO();
    qunsetenv("ZENTREL_SIM_SOCKET");
}

}  // namespace zentrel::test
