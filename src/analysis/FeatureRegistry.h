#pragma once
// The two program-wide registries of filters and extractors. They are made
// by RegisterFeatureExtractors at start-up (after the model catalogue) and
// freed by UnregisterFeatureExtractors at exit, both on the main thread; null
// before and after. Members keep their registration order, which is the
// order of the tables below; each gets its position as Index.

#include "analysis/FeatureExtractorList.h"

namespace zentrel {

TFeatureExtractorList* RegisteredFilters();
TFeatureExtractorList* RegisteredExtractors();
void RegisterFeatureExtractors();
void UnregisterFeatureExtractors();

}  // namespace zentrel
