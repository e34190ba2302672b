#pragma once
// The time-lapse state of an instrument window. TestMode is set while a
// time-lapse run is on; the scan end reads the rest: the stop time, the
// number of plate images so far, whether plates are saved and their colonies
// scanned, and the plate information the saved plates take.

#include <memory>

#include "platform/DateTime.h"

namespace zentrel {

class TPlate;

struct TLapseInfo {
    bool TestMode = false;
    TDateTime StopTime = 0;
    int Count = 0;
    bool Save = false;
    bool SaveColonies = false;
    bool TimerEnabled = false;  // the time-lapse timer takes the next image
    std::shared_ptr<TPlate> PlateInfo;  // none: the plates are named "Test" + Count
};

}  // namespace zentrel
