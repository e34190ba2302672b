#pragma once
// The simulated instrument of model 2 for the benchmarks that drive its
// stage: the Basler bench world at a time factor with the laser switched on
// and the model's stage lines named in the instrument settings.

#include <QTemporaryDir>
#include <memory>

#include "BaslerBenchWorld.h"
#include "ModelTwoLines.h"
#include "SimWorld.h"
#include "StepperPeer.h"
#include "platform/IniFile.h"

namespace zentrel::bench {

struct TStepperBenchWorld {
    std::unique_ptr<sim::TSimWorld> World;
    sim::TStepperPeer* Motor = nullptr;
};

inline TStepperBenchWorld StartStepperBenchWorld(const QTemporaryDir& dir, double timeFactor, TIniFile& ini) {
    sim::TSimOptions options;
    options.TimeFactor = timeFactor;
    TStepperBenchWorld w;
    w.World = StartBaslerBenchWorld(dir, options);
    w.World->Stage().SetSwitch(sim::TSimSwitch::Laser, true);
    w.Motor = &AddModelTwoLines(*w.World, ini);
    return w;
}

}  // namespace zentrel::bench
