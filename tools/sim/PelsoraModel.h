#pragma once
// The two-sided servo stage in the world: four drive lines named "AX", "AY",
// "BX", "BY" (one per axis) and the Super-I/O chip, wired by the stage's
// hardware version to what they switch.
//
// - Lasers: below and above version 2 each side's laser hangs on its own X
//   drive's output; at version 2 on the other side's X drive.
// - Plate light: at version 1 the output of BY; otherwise GPIO pin 6, lit
//   while low at version 2 and while high at the other versions.
// - Grippers: pin 4 (side A) and pin 5 (side B), closed while high, at
//   version 3 while low; version 1 has no gripper pins.
// - Loading deck: pin 0, low while a plate lies on it.
// - Positions: side A's X counts run negative toward larger mm (the drive is
//   mounted reversed), side B's run with its mm.
//
// Any thread.

#include "ServoDrivePeer.h"
#include "SimWorld.h"

namespace zentrel::sim {

class TPelsoraModel {
public:
    TPelsoraModel(TSimWorld& world, int version) : FWorld(world), FVersion(version) {}
    bool LaserOn(bool aSide) const;
    bool PlateLightOn() const;
    bool GripperClosed(bool aSide) const;
    void SetPlateOnDeck(bool plate) { FWorld.GpioChip().SetDeckBusy(plate); }
    // A side's position in mm from its drives' encoders and counts per mm.
    static double XMillimetres(const TServoDrivePeer& x, bool aSide, int spm);
    static double YMillimetres(const TServoDrivePeer& y, int spm);

private:
    TSimWorld& FWorld;
    int FVersion;
};

}  // namespace zentrel::sim
