#pragma once
// Reads of the sample and plate streams that trust no length: a fixed-size
// value must lie whole in the bytes left, else EReadError "Stream Read
// Error" is raised and nothing is read.

#include "core/streams/Streams.h"
#include "platform/Exceptions.h"

#include <cstdint>

namespace zentrel {

[[noreturn]] inline void RaiseReadError() { throw EReadError(QStringLiteral("Stream Read Error")); }

template <typename T>
T Take(TStream& st) {
    T value{};
    if (st.BytesLeft() < int64_t(sizeof(T)) || st.Read(&value, sizeof(T)) != sizeof(T)) RaiseReadError();
    return value;
}

inline bool TakeBool(TStream& st) { return Take<uint8_t>(st) != 0; }

}  // namespace zentrel
