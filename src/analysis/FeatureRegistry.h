#pragma once
// The two program-wide registries of filters and extractors. They are made
// by RegisterFeatureExtractors at start-up (after the model catalogue) and
// freed by UnregisterFeatureExtractors at exit, both on the main thread; null
// before and after. Members keep their registration order, which is the
// order of the tables below; each gets its position as Index.

#include "analysis/FeatureExtractorList.h"

#include <atomic>

namespace zentrel {

// Registration positions of the extractors that old feature sets name.
inline constexpr int HaralickPos = 0;
inline constexpr int ZernikePos = 1;
inline constexpr int PZernikePos = 2;
inline constexpr int TembrookPos = 3;
inline constexpr int MaxFreqPos = 4;

// The last error code of any feature extraction (TFeatureExecutor): 0 none,
// 1 a sample without image, 3 no feature set or no copy of the image.
// Written by the pool's workers, a later code overwriting an earlier one;
// reset and read by the caller between runs.
extern std::atomic<int> ExtractionError;

TFeatureExtractorList* RegisteredFilters();
TFeatureExtractorList* RegisteredExtractors();
void RegisterFeatureExtractors();
void UnregisterFeatureExtractors();

}  // namespace zentrel
