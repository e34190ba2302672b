#pragma once
// The model-2 benchmarks' stage lines: the world's stepper peer and relay
// board on lines of their own, and the instrument settings that name them
// (the instrument identifier set as the program reads it).

#include <memory>

#include "RelayBoardPeer.h"
#include "SimWorld.h"
#include "StepperPeer.h"
#include "database/constants/Constants1.h"
#include "platform/IniFile.h"

namespace zentrel::bench {

// The stepper peer's line added to World; Ini gets the settings of both lines.
inline sim::TStepperPeer& AddModelTwoLines(sim::TSimWorld& World, TIniFile& Ini) {
    auto& motor = static_cast<sim::TStepperPeer&>(World.AddLine(std::make_unique<sim::TStepperPeer>(World, "motor", false)));
    auto& relay = World.AddLine(std::make_unique<sim::TRelayBoardPeer>(World, "relay", sim::TRelayRole::Lights));
    Ini.WriteString("Main", "MotorPort", motor.Path());
    Ini.WriteInteger("Main", "MotorBaud", 7);
    Ini.WriteString("Main", "RelayPort", relay.Path());
    Ini.WriteInteger("Main", "RelayBaud", 13);
    InstrumentID = "DRUV";
    return motor;
}

}  // namespace zentrel::bench
