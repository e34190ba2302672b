#pragma once
// The narrow view of an instrument that the motor set-up wizard and the
// jukebox use: its description (model number, laser and plate-light
// switches) and its stage. The instrument object implements
// TStagedInstrument; the hidden main window's list of instrument windows
// implements TInstrumentList (index 0 is the first instrument, side A of the
// two-sided model; index 1 the second, side B).
//
// Main thread, except where a user says otherwise (the jukebox reads its
// instrument on its own thread while the window keeps the instrument alive).

#include "devices/constants/DeviceInfo.h"
#include "devices/stages/Gizmo.h"

namespace zentrel {

class TStagedInstrument {
public:
    virtual ~TStagedInstrument() = default;
    virtual TDeviceInfo& Info() = 0;
    // The stage, or null when the instrument has none.
    virtual TGizmo* Gear() = 0;
};

class TInstrumentList {
public:
    virtual ~TInstrumentList() = default;
    virtual int DeviceCount() = 0;
    // The instrument at index, or null outside 0 .. DeviceCount() - 1.
    virtual TStagedInstrument* Device(int index) = 0;
};

}  // namespace zentrel
