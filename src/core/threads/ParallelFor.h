#pragma once
// A small parallel loop for per-row and per-sample work: Body(i) runs once
// for every i in 0 .. Count - 1, spread over one thread per logical processor
// (the calling thread included), and ParallelFor returns when all have run.
//
// The iterations run in no fixed order and concurrently: Body must write only
// the output of its own i (its row, column or sample), so the result does not
// depend on the number of threads. Shared flags it writes must be atomic.
// The loop makes its own threads, so it may be nested and may run inside a
// worker pool's callback.
//
// When Body raises an error, no further iteration starts, the running ones
// end, and the first error is raised again in the caller.

#include <functional>

namespace zentrel {

void ParallelFor(int Count, const std::function<void(int i)>& Body);

// As above with at most Threads threads; Threads 0 means one per logical
// processor.
void ParallelFor(int Count, int Threads, const std::function<void(int i)>& Body);

}  // namespace zentrel
