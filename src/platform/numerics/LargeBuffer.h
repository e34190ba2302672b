#pragma once
// An allocator for large working buffers (image filters, distance matrices). Blocks of
// several megabytes are aligned to 2 MiB and marked for transparent huge
// pages, so that touching a fresh plate-sized buffer costs a few page faults
// instead of thousands (on virtual machines each fault is expensive).
// Elements are default-initialised: a buffer of Doubles starts undefined, so
// that its first touch happens in the parallel passes that fill it, and the
// users write every element before reading it.

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include <sys/mman.h>

namespace zentrel {

template <typename T>
struct TLargeBufferAllocator {
    using value_type = T;
    static constexpr std::size_t HugePage = std::size_t(2) << 20;

    TLargeBufferAllocator() = default;
    template <typename U>
    TLargeBufferAllocator(const TLargeBufferAllocator<U>&) {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < HugePage) return static_cast<T*>(::operator new(bytes));
        const std::size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
        void* p = std::aligned_alloc(HugePage, rounded);
        if (!p) throw std::bad_alloc();
        madvise(p, rounded, MADV_HUGEPAGE);  // a hint: without huge pages it still works
        return static_cast<T*>(p);
    }

    void deallocate(T* p, std::size_t n) {
        if (n * sizeof(T) < HugePage)
            ::operator delete(p);
        else
            std::free(p);
    }

    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <typename U>
    bool operator==(const TLargeBufferAllocator<U>&) const {
        return true;
    }
};

template <typename T>
using TLargeBuffer = std::vector<T, TLargeBufferAllocator<T>>;

}  // namespace zentrel
