/*
 * Runs filters and extractors over samples by lending its own callbacks to the shared worker pool.
 * Extract installs the callbacks, blocks until the run ends and puts the previous ones back. The
 * pool calls SampleStep with a range of indices, and that passes each sample to
 * ExtractFeaturesNew, which works on a private copy of the pixels.
 */
#include "analysis/executor/FeatureExecutor.h"

#include "analysis/FeatureData.h"
#include "analysis/FeatureRegistry.h"
#include "analysis/plates/Sample.h"
#include "platform/Exceptions.h"

#include <QGuiApplication>
#include <QThread>
#include <new>

namespace zentrel {

TFeatureExecutor::TFeatureExecutor(const TFeatureDataList* FeatureSet, std::vector<TSample*> Samples)
    : fSamples(std::move(Samples)), FSetNew(FeatureSet) {}

TFeatureExecutor::~TFeatureExecutor() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // The override cursor belongs to the GUI thread, so nothing is touched from another thread or
    // without a GUI application.
    if (!app || QThread::currentThread() != app->thread()) return;
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

void TFeatureExecutor::Extract(TOnProgress Progress) {
    if (fSamples.empty()) return;
    TMultiThread* pool = SharedPool();
    if (!pool) throw EAssertionFailed(QStringLiteral("The worker pool is not started"));
    const TOnProgress previousProgress = pool->OnProgress;
    const TOnProcessItem previousItem = pool->ProcessItem;
    pool->OnProgress = std::move(Progress);
    pool->ProcessItem = [this](int, int Index, int Size, std::atomic<int>& Count, std::atomic<bool>& Aborted) {
        SampleStep(Index, Size, Count, Aborted);
    };
    // Called on both the normal and the throwing path; otherwise the pool would keep a callback
    // holding this executor's pointer after its destruction.
    auto restore = [&] {
        pool->OnProgress = previousProgress;
        pool->ProcessItem = previousItem;
    };
    try {
        pool->RunAndWait(static_cast<int>(fSamples.size()), nullptr, 0);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TFeatureExecutor::SampleStep(int Index, int Size, std::atomic<int>& Count,
                                  const std::atomic<bool>& Aborted) {
    // An abort is noticed between samples, so a sample once begun is finished. Count also rises
    // for samples that fail, as it measures progress.
    for (int i = Index; i < Index + Size && !Aborted; ++i) {
        ExtractFeaturesNew(*fSamples[size_t(i)]);
        ++Count;
    }
}

void TFeatureExecutor::ExtractFeaturesNew(TSample& Sample) {
    const TSampleBitmap* image = Sample.Image();
    if (!image) {
        ExtractionError = 1;
        return;
    }
    if (!FSetNew || FSetNew->Count() == 0) {
        ExtractionError = 3;
        return;
    }
    std::vector<uint8_t> buffer;
    try {
        // Running out of memory fails this sample alone instead of ending the worker's range.
        buffer = image->MemCopy();
    } catch (const std::bad_alloc&) {
        ExtractionError = 3;
        return;
    }
    if (buffer.size() != size_t(image->Size())) {
        ExtractionError = 3;
        return;
    }
    TFeatureExtractorList& filters = *RegisteredFilters();
    TFeatureExtractorList& extractors = *RegisteredExtractors();
    if (filters.SameExtractors(Sample.FilterSet) && extractors.SameExtractors(Sample.FeaturesNew)) return;
    // Both stages share the buffer, so the filters must run before the extractors.
    filters.ApplyFilters(buffer.data(), &Sample.FilterSet);
    extractors.Extract(buffer.data(), Sample.FeaturesNew);
}

}  // namespace zentrel
