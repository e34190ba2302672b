#pragma once
// The clustering routines show their decision curves (merge distances,
// cluster counts) to the operator. They know the window only through this
// narrow interface: the Quick View module registers its implementation at
// start-up and removes it at shut-down; without one, curves are not shown.
// Main thread only.

#include "platform/numerics/MatrixTypes.h"

#include <QString>

namespace zentrel {

class TCurveDisplay {
public:
    virtual ~TCurveDisplay() = default;
    // Shows the curve (i, data[i]) in a new window with the given caption.
    virtual void ShowCurve(const TDoubleVector& data, const QString& caption) = 0;
    virtual void ShowCurve(const TIntVector& data, const QString& caption) = 0;
};

// The registered display, or nullptr.
TCurveDisplay* CurveDisplay();
// Registers display (nullptr removes it); the caller keeps ownership.
void SetCurveDisplay(TCurveDisplay* display);

}  // namespace zentrel
