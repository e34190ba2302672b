#pragma once
// The camera benchmarks' set-up: a program folder, an in-process world with
// the plate light on, its socket and the pylon stand-in where the program
// looks for them, a feature file for each camera (so no question is asked),
// and the Basler driver's camera of a serial opened on it. The benchmark's
// CMake defines ZENTREL_PYLON_STANDIN, the stand-in's path.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>

#include "SimWorld.h"
#include "cameras/drivers/Basler.h"
#include "cameras/drivers/BaslerAPI.h"
#include "core/services/DefaultIniFile.h"
#include "core/services/ErrorMessages.h"

namespace zentrel::bench {

inline std::unique_ptr<sim::TSimWorld> StartBaslerBenchWorld(const QTemporaryDir& dir, const sim::TSimOptions& options) {
    QDir(dir.path()).mkdir("program");
    StartDefaultIniFile({dir.path() + "/program/Zentrel", dir.path() + "/roaming", "", "", QString()});
    StartErrorMessages();
    auto world = std::make_unique<sim::TSimWorld>(options);
    world->Stage().SetSwitch(sim::TSimSwitch::PlateLight, true);
    world->OpenSdkSocket(dir.filePath("world"));
    qputenv("ZENTREL_SIM_SOCKET", dir.filePath("world").toLocal8Bit());
    qputenv("LD_LIBRARY_PATH", dir.path().toLocal8Bit());
    QFile::copy(ZENTREL_PYLON_STANDIN, dir.filePath("libPylonC_v7_4.so"));
    for (const sim::TSimCameraSettings& c : options.Cameras) {
        QFile file(ExePath() + QString::fromStdString(c.Model) + "_" + QString::number(c.Serial) + ".pfs");
        if (file.open(QIODevice::WriteOnly)) file.write("# Zentrel camera features 1\n");
    }
    LoadPylon();
    return world;
}

// Undoes StartBaslerBenchWorld once the benchmark's cameras are gone.
inline void StopBaslerBenchWorld(std::unique_ptr<sim::TSimWorld>& world) {
    TBasler::Free();
    UnloadPylon();
    world.reset();
    qunsetenv("ZENTREL_SIM_SOCKET");
    StopErrorMessages();
    StopDefaultIniFile();
}

// The driver's camera of the serial; null when the library lists none.
inline std::unique_ptr<TBaslerCamera> OpenBenchBasler(uint32_t serial) {
    for (int i = 0; i < TBasler::Create()->Count(); ++i)
        if (TBasler::Create()->GetSerialNumber(i) == serial) return std::make_unique<TBaslerCamera>(i);
    return nullptr;
}

}  // namespace zentrel::bench
