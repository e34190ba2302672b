/*
 * Puts a seeded colony plate in stage scene 0 before sending its name, so the name never precedes
 * the plate.
 */
#include "RobotPeer.h"

#include "SimWorld.h"
#include "optics/SimScene.h"

namespace zentrel::sim {

void TRobotPeer::LayPlate(const QByteArray& Name, uint32_t Seed) {
    World().Optics().SetScene(0, ColonyPlate(Seed));
    SendLine("PLATE" + Name);
}

}  // namespace zentrel::sim
