/*
 * Runs TFeatureExecutor on synthetic samples and checks which of them end up extracted and what
 * the global ExtractionError holds afterwards. The fixture registers the extractors and starts the
 * shared pool; a test then adjusts checks or parameters, calls InitRegistries so that they take
 * effect, makes samples and calls Run. A sample counts as extracted when its FilterSet and
 * FeaturesNew match the registries as they stand now, so a later registry change makes it stale.
 * Registries, pool and error are shared by the whole process, which is why each test sets them up
 * and takes them down again.
 */
#include "analysis/executor/FeatureExecutor.h"

#include "../extractors/ExtractorImages.h"
#include "analysis/FeatureData.h"
#include "analysis/FeatureRegistry.h"
#include "analysis/plates/Sample.h"
#include "core/threads/UMultiThread.h"
#include "core/windows/Executioner.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zentrel {
namespace {

// An extractor that aborts the shared pool at its first extraction.
class TAbortingExtractor : public TFeatureExtractor {
public:
    TAbortingExtractor() : TFeatureExtractor(false) {}
    TFeatureID FeatureID() const override { return FeatureIdFromText(QStringLiteral("ABORTING")); }
    int Extraction(const uint8_t* M, TFeatureData& fp) override {
        // The flag goes up in the middle of an extraction that still returns its value normally,
        // so the sample in hand can be completed. The abort test's lower bound of one finished
        // sample rests on this.
        SharedPool()->Aborted = true;
        fp.Data = {double(M[0])};
        return 1;
    }
};

class FeatureExecutor : public ::testing::Test {
protected:
    void SetUp() override {
        ExtractionError = 0;
        RegisterFeatureExtractors();
        StartSharedPool();
        RegisteredFilters()->CheckAll(true);
        RegisteredExtractors()->CheckAll(true);
        RegisteredFilters()->Extractor("STANDARD")->SetParValue(0, 95);
        RegisteredExtractors()->Extractor("GLCMCorr")->SetParValue(0, 5);
        RegisteredExtractors()->Extractor("GLCMCorr")->SetParValue(1, 2);
        // The trailing blank is part of the key; the identifier of this extractor is built from
        // the same text.
        RegisteredExtractors()->Extractor("Zernike ")->SetParValue(0, 8);
        // One entry is enough to let the executor work. With an empty set it leaves the samples
        // alone and reports 3.
        FeatureSet.Add(std::make_unique<TFeatureData>());
    }
    void TearDown() override {
        // Reverse order of SetUp: the pool goes first, since its workers call the extractors that
        // are unregistered next.
        StopSharedPool();
        UnregisterFeatureExtractors();
        ExtractionError = 0;
    }

    void InitRegistries() {
        RegisteredFilters()->Init(TSample::ImageSide);
        RegisteredExtractors()->Init(TSample::ImageSide);
    }

    // count samples with different images.
    void MakeSamples(int count) {
        for (int i = 0; i < count; ++i) {
            auto sample = std::make_unique<TSample>();
            auto image = std::make_unique<TSampleBitmap>();
            // Painted once and then copied for each sample, because painting evaluates several
            // transcendental functions per pixel.
            static const test::TImage blotchy = test::Blotchy(TSample::ImageSide);
            test::TImage pixels = blotchy;
            // Every 97th pixel is shifted by 13 * i modulo 256, so sample 0 keeps the pattern and
            // in sample 1 a grey of 250 becomes 263 - 256 = 7. The image depends on the index
            // alone, so a second call on an empty list makes the same images again.
            for (size_t k = 0; k < pixels.size(); k += 97) pixels[k] = uint8_t(pixels[k] + 13 * i);
            TByteMatrix rows(TSample::ImageSide);
            for (int y = 0; y < TSample::ImageSide; ++y)
                rows[size_t(y)].assign(pixels.begin() + y * TSample::ImageSide,
                                       pixels.begin() + (y + 1) * TSample::ImageSide);
            image->Assign(rows);
            sample->SetImage(std::move(image));
            Samples.push_back(std::move(sample));
        }
    }

    // The pointers do not own the samples. They stay valid while Samples holds them, even if that
    // vector grows, since each sample lives in its own allocation.
    std::vector<TSample*> Pointers() const {
        std::vector<TSample*> result;
        for (const auto& s : Samples) result.push_back(s.get());
        return result;
    }

    void Run() {
        TFeatureExecutor executor(&FeatureSet, Pointers());
        executor.Extract(nullptr);
    }

    bool Extracted(const TSample& s) const {
        return RegisteredFilters()->SameExtractors(s.FilterSet) && RegisteredExtractors()->SameExtractors(s.FeaturesNew);
    }

    TFeatureDataList FeatureSet;
    std::vector<std::unique_ptr<TSample>> Samples;
};

TEST_F(FeatureExecutor, EmptySampleArrayLeavesTheErrorAlone) {
    // A marker unlike the 1 and 3 that other tests expect: it survives only if Extract neither
    // resets nor sets the error when there are no samples.
    ExtractionError = 7;
    TFeatureExecutor executor(&FeatureSet, {});
    executor.Extract(nullptr);
    EXPECT_EQ(ExtractionError, 7);
}

TEST_F(FeatureExecutor, DestroyRestoresTheDefaultCursor) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Qt keeps override cursors on a stack. With two pushed, a single restore would leave one
    // behind, so the null check below needs both to be popped.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    { TFeatureExecutor executor(&FeatureSet, {}); }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(FeatureExecutor, EmptyFeatureSetLeavesEverySampleAndGivesThree) {
    InitRegistries();
    MakeSamples(3);
    FeatureSet.Clear();
    Run();
    EXPECT_EQ(ExtractionError, 3);
    for (const auto& s : Samples) {
        EXPECT_EQ(s->FeaturesNew.Count(), 0);
        EXPECT_EQ(s->FilterSet.Count(), 0);
    }
}

TEST_F(FeatureExecutor, SampleWithoutImageGivesOneAndTheOthersAreExtracted) {
    InitRegistries();
    MakeSamples(4);
    Samples[1]->SetImage(nullptr);
    Run();
    EXPECT_EQ(ExtractionError, 1);
    // Exactly sample 1 must stay unextracted; a missing image may not stop the samples after it.
    for (size_t i = 0; i < Samples.size(); ++i) EXPECT_EQ(Extracted(*Samples[i]), i != 1) << i;
    EXPECT_EQ(Samples[0]->FeaturesNew.Count(), RegisteredExtractors()->Count());
    EXPECT_EQ(Samples[0]->FilterSet.Count(), RegisteredFilters()->Count());
}

TEST_F(FeatureExecutor, SecondRunExtractsNothingButAChangeExtractsAllAgain) {
    // Left out at first so that checking it later is a real change of the filter set.
    RegisteredFilters()->Extractor("ROUNDSQR")->Checked = false;
    InitRegistries();
    MakeSamples(3);
    Run();
    ASSERT_TRUE(Extracted(*Samples[0]));
    // Mark the values: a run that extracts again overwrites the marks.
    auto mark = [&] {
        for (const auto& s : Samples) s->FeaturesNew.Items(0).Data = {-1.0};
    };
    auto marked = [&] {
        int n = 0;
        for (const auto& s : Samples) n += s->FeaturesNew.Items(0).Data == TDoubleVector{-1.0};
        return n;
    };
    mark();
    Run();
    EXPECT_EQ(marked(), 3) << "the second run extracts nothing";
    // The parameter change is followed by InitRegistries before the run; the stored features then
    // no longer match the registry.
    RegisteredExtractors()->Extractor("Haralick")->SetParValue(0, 2);
    InitRegistries();
    Run();
    EXPECT_EQ(marked(), 0) << "a changed parameter extracts all again";
    // The run above overwrote the marks. Without setting them again, the last count would be 0
    // whether or not the added filter caused an extraction.
    mark();
    RegisteredFilters()->Extractor("ROUNDSQR")->Checked = true;
    InitRegistries();
    Run();
    EXPECT_EQ(marked(), 0) << "one more filter extracts all again";
    EXPECT_EQ(ExtractionError, 0);
}

TEST_F(FeatureExecutor, FiltersWorkOnACopy) {
    InitRegistries();
    MakeSamples(1);
    // Held by value, so the comparison is with the pixels as they were before the run.
    const std::vector<uint8_t> before = Samples[0]->Image()->Matrix();
    Run();
    EXPECT_TRUE(Extracted(*Samples[0]));
    EXPECT_EQ(Samples[0]->Image()->Matrix(), before);
}

TEST_F(FeatureExecutor, AbortKeepsTheUnprocessedSamples) {
    RegisteredExtractors()->CheckAll(false);
    RegisteredExtractors()->Add(std::make_unique<TAbortingExtractor>()).Checked = true;
    InitRegistries();
    const int workers = SharedPool()->NumberOfThreads();
    // Four samples per worker keep the upper bound well below the total: with 8 workers there are
    // 32 samples, of which 1 to 8 may be finished, because each worker can already be inside one
    // when the flag goes up.
    MakeSamples(4 * workers);
    Run();
    int done = 0;
    for (const auto& s : Samples) {
        if (Extracted(*s)) {
            ++done;
        } else {
            // A sample is either complete or empty; an abort may not leave one of its two sets
            // filled.
            EXPECT_EQ(s->FeaturesNew.Count(), 0);
            EXPECT_EQ(s->FilterSet.Count(), 0);
        }
    }
    EXPECT_GE(done, 1);
    EXPECT_LE(done, workers) << "each worker stops before its next sample";
}

TEST_F(FeatureExecutor, RunsAsTheTaskOfTheExecutorWindow) {
    InitRegistries();
    MakeSamples(SharedPool()->NumberOfThreads() + 2);
    TExecutor window;
    const bool done = window.Execute(QStringLiteral("Feature Extraction"), [&](const TOnProgress& progress) {
        TFeatureExecutor executor(&FeatureSet, Pointers());
        executor.Extract(progress);
    });
    EXPECT_TRUE(done);
    for (const auto& s : Samples) EXPECT_TRUE(Extracted(*s));
}

// All members checked; the pool's workers give what one thread gives
// sample after sample (but for the test extractor, whose values count its calls).
TEST_F(FeatureExecutor, AllWorkersGiveWhatOneGives) {
    InitRegistries();
    MakeSamples(2 * SharedPool()->NumberOfThreads() + 1);
    Run();
    EXPECT_EQ(ExtractionError, 0);
    // The pooled results move out, so the fixture can build an equal batch for the single-threaded
    // pass.
    std::vector<std::unique_ptr<TSample>> pooled = std::move(Samples);
    Samples.clear();
    MakeSamples(int(pooled.size()));
    TFeatureExecutor single(&FeatureSet, Pointers());
    // Calls the per-sample step directly on the test's thread, bypassing Extract and the pool.
    for (TSample* s : single.fSamples) single.ExtractFeaturesNew(*s);
    const TFeatureID svm = FeatureIdFromText(QStringLiteral("TESTSVM"));
    for (size_t i = 0; i < pooled.size(); ++i) {
        ASSERT_EQ(pooled[i]->FeaturesNew.Count(), Samples[i]->FeaturesNew.Count());
        for (int k = 0; k < Samples[i]->FeaturesNew.Count(); ++k) {
            const TFeatureData& a = pooled[i]->FeaturesNew.Items(k);
            if (a.FeatureID == svm) continue;
            EXPECT_EQ(a.Data, Samples[i]->FeaturesNew.Items(k).Data) << i << " " << a.FeatureName().toStdString();
        }
    }
}

}  // namespace
}  // namespace zentrel
