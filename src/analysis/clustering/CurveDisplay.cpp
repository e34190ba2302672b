/*
 * Holds one process-wide display pointer, null until set, without owning or locking it.
 */
#include "analysis/clustering/CurveDisplay.h"

namespace zentrel {

namespace {
TCurveDisplay* Registered = nullptr;
}

TCurveDisplay* CurveDisplay() { return Registered; }

void SetCurveDisplay(TCurveDisplay* display) { Registered = display; }

}  // namespace zentrel
