#pragma once
// Marks an object handed from one thread to another through Qt's event queue.
// Qt is not built with ThreadSanitizer, so the lock inside its queue is
// invisible to the sanitizer and the receiving thread's first reads would be
// reported as races; the pair below states the hand-off. Without the
// sanitizer both do nothing.

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZENTREL_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define ZENTREL_THREAD_SANITIZER 1
#endif

#ifdef ZENTREL_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace zentrel {

// Called by the sending thread after it filled the object, before posting it.
inline void HandOver([[maybe_unused]] const void* object) {
#ifdef ZENTREL_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(object));
#endif
}

// Called by the receiving thread before it reads the object.
inline void TakeOver([[maybe_unused]] const void* object) {
#ifdef ZENTREL_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(object));
#endif
}

}  // namespace zentrel
