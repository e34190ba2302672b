#pragma once
// A file-size limit for the child process of a death test, so that a save
// fails part-way as on a full disk: a write past the limit fails with EFBIG
// instead of raising SIGXFSZ.

#include <csignal>
#include <sys/resource.h>

namespace zentrel::test {

inline void LimitFileSize(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace zentrel::test
