#pragma once
// The label file of an external clustering: one integer cluster label a
// line, line j labelling sample j. Lines past the last sample are not read;
// samples past the last line keep their label.

#include "platform/numerics/MatrixTypes.h"

#include <QByteArray>
#include <cstdint>

namespace zentrel {

// Fills labels[j] from line j while both exist; kn = the largest label + 1
// (0 when no line was read). A line that is not an integer, or a negative
// label, stops the reading: false with BadLine its 1-based number, labels
// all 0 and kn 0. A final line end does not start another line.
bool ReadClusterLabels(const QByteArray& text, TIntVector& labels, int32_t& kn, int& BadLine);

}  // namespace zentrel
