#pragma once
// The simulated instrument of model 2 for the benchmarks that drive its
// stage: the Basler bench world at a time factor with the laser switched on,
// the stepper motor controller's line and the lights' relay board, both named
// in the instrument settings at the speeds the stage asks for.

#include <QTemporaryDir>
#include <memory>

#include "BaslerBenchWorld.h"
#include "RelayBoardPeer.h"
#include "SimWorld.h"
#include "StepperPeer.h"
#include "database/constants/Constants1.h"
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
    w.Motor = &static_cast<sim::TStepperPeer&>(w.World->AddLine(std::make_unique<sim::TStepperPeer>(*w.World, "motor")));
    auto& relay = w.World->AddLine(std::make_unique<sim::TRelayBoardPeer>(*w.World, "relay", sim::TRelayRole::Lights));
    ini.WriteString("Main", "MotorPort", w.Motor->Path());
    ini.WriteInteger("Main", "MotorBaud", 7);
    ini.WriteString("Main", "RelayPort", relay.Path());
    ini.WriteInteger("Main", "RelayBaud", 13);
    InstrumentID = "DRUV";
    return w;
}

}  // namespace zentrel::bench
