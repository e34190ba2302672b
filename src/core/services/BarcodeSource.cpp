/*
 * Holds one plain pointer that each registration overwrites, so the latest source wins.
 */
#include "core/services/BarcodeSource.h"

namespace zentrel {

namespace {
TBarcodeSource* registered = nullptr;
}

TBarcodeSource* BarcodeSource() { return registered; }

void SetBarcodeSource(TBarcodeSource* source) { registered = source; }

}  // namespace zentrel
