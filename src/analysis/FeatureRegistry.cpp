/*
 * Builds, hands out and frees the two program-wide lists of filters and extractors. Registration
 * fills both in a fixed order, and the position of each member becomes its Index through Add. The
 * accessors return plain pointers, which stay valid only until UnregisterFeatureExtractors runs.
 */
#include "analysis/FeatureRegistry.h"

#include "analysis/HistoEqualization.h"
#include "analysis/extractors/Haralick.h"
#include "analysis/extractors/Imagination.h"
#include "analysis/extractors/Tembrook.h"
#include "analysis/extractors/ZMoments.h"
#include "analysis/extractors/ZMomentsPseudo.h"
#include "analysis/models/Neurotic.h"
#include "analysis/svmtest.h"

namespace zentrel {

namespace {

std::unique_ptr<TFeatureExtractorList> Filters;
std::unique_ptr<TFeatureExtractorList> Extractors;

}  // namespace

std::atomic<int> ExtractionError{0};

TFeatureExtractorList* RegisteredFilters() { return Filters.get(); }
TFeatureExtractorList* RegisteredExtractors() { return Extractors.get(); }

void RegisterFeatureExtractors() {
    // Filters stands for both lists, as they are made and freed together. A repeated call changes
    // nothing, so pointers already handed out remain valid.
    if (Filters) return;
    Filters = std::make_unique<TFeatureExtractorList>();
    Extractors = std::make_unique<TFeatureExtractorList>();
    // Filters in their table order.
    Filters->Add(std::make_unique<TStandardImage>());
    Filters->Add(std::make_unique<THistogramEqualization>());
    Filters->Add(std::make_unique<TRoundToSquare>());
    // Extractors in their table order; the first five at the *Pos positions.
    Extractors->Add(std::make_unique<THaralick>());
    // New extractors belong at the end: inserting one among the first five would shift the members
    // that the *Pos constants address.
    Extractors->Add(std::make_unique<TZernike>());
    Extractors->Add(std::make_unique<TPseudoZernike>());
    Extractors->Add(std::make_unique<TTembrook>());
    Extractors->Add(std::make_unique<TMaxFreq>());
    Extractors->Add(std::make_unique<TPixelCorrelation>());
    Extractors->Add(std::make_unique<TRadialHisto>());
    Extractors->Add(std::make_unique<TKeras>());
    Extractors->Add(std::make_unique<TSvmTest>());
}

void UnregisterFeatureExtractors() {
    // Destroys the members too, so pointers to them, such as those kept in list widget items, must
    // no longer be used.
    Extractors.reset();
    Filters.reset();
}

}  // namespace zentrel
