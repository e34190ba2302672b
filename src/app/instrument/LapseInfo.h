#pragma once
// The time-lapse state of an instrument window. TestMode is set while a
// time-lapse run is on; the run's other state belongs to the time-lapse unit.

namespace zentrel {

struct TLapseInfo {
    bool TestMode = false;
};

}  // namespace zentrel
