/*
 * Keeps the registered resolver in an atomic pointer, so threads can set and read it without a
 * lock; the object's lifetime is not guarded.
 */
#include "database/connection/NickResolver.h"

#include <atomic>

namespace zentrel {

namespace {
std::atomic<TNickResolver*> resolver{nullptr};
}

void SetNickResolver(TNickResolver* value) { resolver.store(value); }

TNickResolver* NickResolver() { return resolver.load(); }

}  // namespace zentrel
