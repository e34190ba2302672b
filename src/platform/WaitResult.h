#pragma once
// The outcome of a wait or of a device exchange built on one: the event came
// (success), the time ran out, the object waited on went away, or the
// operation failed.

namespace zentrel {

enum class TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError };

}  // namespace zentrel
