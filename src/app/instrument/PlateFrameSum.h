#pragma once
// The plate image as the sum of several plate-camera frames: the frames
// added up, then the sum scaled to 0 .. 255 by the gamma curve of a gain
// (linear at 0, concave for a negative gain, convex for a positive one).

#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

// Adds Frame to Sum; an empty Sum takes the frame. Frames of another size
// than the sum raise "Matrix dimensions must match for accumulation".
void AccumulateFrame(TDoubleMatrix& Sum, const TDoubleMatrix& Frame);

// Scales Sum so that its largest value becomes 255 through the gamma curve
// of |Gain| (the concave shape for a negative gain); an all-zero sum stays.
void ScaleFrameSum(TDoubleMatrix& Sum, double Gain);

}  // namespace zentrel
