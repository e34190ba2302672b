#pragma once
// An allocator for the large working buffers of the image filters. Blocks of
// several megabytes are aligned to 2 MiB and marked for transparent huge
// pages, so that touching a fresh plate-sized buffer costs a few page faults
// instead of thousands (on virtual machines each fault is expensive).

#include <cstddef>
#include <cstdlib>
#include <new>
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
    bool operator==(const TLargeBufferAllocator<U>&) const {
        return true;
    }
};

template <typename T>
using TLargeBuffer = std::vector<T, TLargeBufferAllocator<T>>;

}  // namespace zentrel
