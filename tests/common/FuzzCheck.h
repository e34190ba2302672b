#pragma once
// The invariant test of the fuzz targets: a broken invariant names itself on
// stderr and aborts, so libFuzzer keeps the input that broke it.

#include <cstdio>
#include <cstdlib>

namespace zentrel::test {

inline void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

}  // namespace zentrel::test
