#pragma once
// TFeatureExecutor: filtering and feature extraction over an array of colony
// samples on the program-wide worker pool. Each sample's image is copied,
// passed through the checked filters of RegisteredFilters and measured by the
// checked extractors of RegisteredExtractors; the results go to the sample's
// FilterSet and FeaturesNew. A sample whose two lists already match the
// registries is skipped, so running the same extraction again costs nothing.
//
// Threads: Extract blocks its caller (the executor window's task thread)
// until the pool is done; ExtractFeaturesNew runs on the pool's workers, each
// on its own contiguous run of samples. The registries' members are shared by
// the workers; the ones that are not safe on several threads extract under
// one lock (TFeatureExtractor::ConcurrentExtraction). Registry parameters
// must not change during a run.
//
// Errors do not stop a run: a failing sample keeps its lists and sets
// ExtractionError (FeatureRegistry.h), the last code set surviving.

#include "core/threads/UMultiThread.h"

#include <atomic>
#include <vector>

namespace zentrel {

class TFeatureDataList;
class TSample;

class TFeatureExecutor {
public:
    // Keeps both; neither the feature set nor the samples are owned.
    TFeatureExecutor(const TFeatureDataList* FeatureSet, std::vector<TSample*> Samples);
    // Sets the screen cursor back to the default.
    ~TFeatureExecutor();
    TFeatureExecutor(const TFeatureExecutor&) = delete;
    TFeatureExecutor& operator=(const TFeatureExecutor&) = delete;

    // Processes every sample on SharedPool (one contiguous run per worker),
    // reporting the percentage done through Progress every 500 ms, and
    // returns when all are done or the pool was aborted. Raises
    // EAssertionFailed when the pool is not started.
    void Extract(TOnProgress Progress);
    // Processes one sample.
    void ExtractFeaturesNew(TSample& Sample);

    std::vector<TSample*> fSamples;
    // The project's feature set; only whether it has entries is read.
    const TFeatureDataList* FSetNew;

private:
    void SampleStep(int Index, int Size, std::atomic<int>& Count, const std::atomic<bool>& Aborted);
};

}  // namespace zentrel
