#include "analysis/FeatureRegistry.h"

#include "analysis/HistoEqualization.h"
#include "analysis/models/Neurotic.h"
#include "analysis/svmtest.h"

namespace zentrel {

namespace {

std::unique_ptr<TFeatureExtractorList> Filters;
std::unique_ptr<TFeatureExtractorList> Extractors;

}  // namespace

TFeatureExtractorList* RegisteredFilters() { return Filters.get(); }
TFeatureExtractorList* RegisteredExtractors() { return Extractors.get(); }

void RegisterFeatureExtractors() {
    if (Filters) return;
    Filters = std::make_unique<TFeatureExtractorList>();
    Extractors = std::make_unique<TFeatureExtractorList>();
    // Filters in their table order: STANDARD, HISTOEQU, ROUNDSQR.
    Filters->Add(std::make_unique<THistogramEqualization>());
    // Extractors in their table order: Haralick, Zernike, PZernike, TestTest,
    // MaxFrequ, GLCMCorr, Radialds, KerasMDL, TESTSVM.
    Extractors->Add(std::make_unique<TKeras>());
    Extractors->Add(std::make_unique<TSvmTest>());
}

void UnregisterFeatureExtractors() {
    Extractors.reset();
    Filters.reset();
}

}  // namespace zentrel
