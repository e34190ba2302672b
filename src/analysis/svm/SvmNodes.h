#pragma once
// Nodes and counts in the support-vector streams. A node is written in its
// packed 12-byte form (int32 index, then the Double); streams of the oldest
// versions hold 16-byte nodes (index, 4 padding bytes, Double).
// Counts read from a stream are checked against the bytes left before
// anything is allocated; a bad count raises EReadError.

#include <cstdint>

#include "analysis/svm/libsvm.h"
#include "core/streams/Streams.h"

namespace zentrel {

void WriteNode(TStream& st, const svm_node& node);
svm_node ReadNode(TStream& st, bool wide);
inline int NodeSize(bool wide) { return wide ? 16 : 12; }

// Raises EReadError("Stream Read Error") unless 0 <= count and count items
// of itemSize bytes lie in the bytes left.
void CheckCount(const TStream& st, int64_t count, int64_t itemSize);
// An int32 count read and checked as above.
int32_t ReadCount(TStream& st, int64_t itemSize);

}  // namespace zentrel
