#pragma once
// The liquid-handling robot's line (kind "robot"): a text-line peer that
// records the instrument's answers ("OVER", "AYE SIR", "GOT IT", "GET
// LOST") and sends the robot's lines. LayPlate does what the robot does
// before it names a plate: it lays a colony plate, seeded, on the stage
// (side A) and then sends "PLATE" + the name.

#include "TextLinePeer.h"

namespace zentrel::sim {

class TRobotPeer : public TTextLinePeer {
public:
    using TTextLinePeer::TTextLinePeer;

    // The colony plate of that seed on the stage, then the line
    // "PLATE" + Name (Name as it stands: a leading blank stays).
    void LayPlate(const QByteArray& Name, uint32_t Seed);
};

}  // namespace zentrel::sim
