/*
 * Moves single nodes to and from a stream and refuses counts that the remaining bytes cannot hold.
 */
#include "analysis/svm/SvmNodes.h"

#include "core/streams/Streamtools.h"

namespace zentrel {

void WriteNode(TStream& st, const svm_node& node) {
    WriteInt32(st, node.index);
    WriteDouble(st, node.value);
}

svm_node ReadNode(TStream& st, bool wide) {
    CheckCount(st, 1, NodeSize(wide));
    svm_node node{};
    node.index = ReadInt32(st);
    if (wide) ReadInt32(st);
    node.value = ReadDouble(st);
    return node;
}

void CheckCount(const TStream& st, int64_t count, int64_t itemSize) {
    // Dividing the bytes left avoids an overflow in count * itemSize; with 30 bytes left, 2 nodes
    // of 12 bytes pass and 3 do not.
    if (count < 0 || (itemSize > 0 && count > st.BytesLeft() / itemSize))
        throw EReadError(QStringLiteral("Stream Read Error"));
}

int32_t ReadCount(TStream& st, int64_t itemSize) {
    CheckCount(st, 1, 4);
    const int32_t count = ReadInt32(st);
    CheckCount(st, count, itemSize);
    return count;
}

}  // namespace zentrel
