#pragma once
// The last code the barcode scanner delivered, for windows below the device
// layer (the plate dialogs) that act on WM_BARCODE. The barcode listener
// implements it and registers itself while it runs; without one there is no
// code. Main thread only.

#include <QString>

namespace zentrel {

class TBarcodeSource {
public:
    virtual ~TBarcodeSource() = default;
    // The last complete code, or the partial one being collected.
    virtual QString LastCode() const = 0;
};

// The registered source, or nullptr.
TBarcodeSource* BarcodeSource();
// Registers source (nullptr removes it); the caller keeps ownership.
void SetBarcodeSource(TBarcodeSource* source);

}  // namespace zentrel
