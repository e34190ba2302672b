// Extraction, training, testing, clustering and the report of a project on
// the real libsvm, the feature registries and the executor window.
#include "analysis/project/ClassList.h"

#include "../svm/SvmTestSupport.h"
#include "ProjectTestSupport.h"
#include "analysis/FeatureRegistry.h"
#include "analysis/FeatureExtractorList.h"
#include "analysis/windows/ClusterDialogs.h"
#include "analysis/windows/ClusterForm.h"
#include "analysis/windows/qview.h"

#include <QApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace zentrel {
namespace {

// Two values: the first pixels of rows 0 and 1.
class TPixelExtractor : public TFeatureExtractor {
public:
    TPixelExtractor() : TFeatureExtractor(false) {}
    TFeatureID FeatureID() const override { return FeatureIdFromText(QStringLiteral("PIXELS")); }
    // Reads M as rows of Width() bytes, so the image needs at least two rows. The result, 2,
    // equals the number of values put into Data.
    int Extraction(const uint8_t* M, TFeatureData& fp) override {
        fp.Data = {double(M[0]), double(M[Width()])};
        return 2;
    }
};

// One plate of samples around each (a, b) centre, five apiece.
std::unique_ptr<TPlateList> ImageList(const QString& name, const std::vector<std::pair<int, int>>& centres) {
    // Within a centre the first value climbs by 3 and the second switches between b and b + 4:
    // (10, 10) gives (10, 10), (13, 14), (16, 10), (19, 14) and (22, 10). The values are cast to
    // uint8_t, so a may be at most 243 and b at most 251 before they wrap. x goes on counting
    // across centres, so no two samples share it.
    auto plate = std::make_unique<TPlate>();
    plate->PlateName = name;
    float x = 1;
    for (auto [a, b] : centres)
        for (int k = 0; k < 5; ++k) plate->Add(test::ImageSample(uint8_t(a + 3 * k), uint8_t(b + (k % 2) * 4), x++));
    auto list = std::make_unique<TPlateList>();
    list->cname = name;
    list->Add(plate);
    return list;
}

// Runs a project with the pixel extractor as the only one checked, which makes the features
// predictable from the centres given to ImageList. Message boxes are recorded as caption, bar and
// text; those that offer No are also kept in questions and get the reply held in answer, which a
// test may change before it acts.
class ProjectWork : public test::LoadedSvmTest {
protected:
    TModalResult answer = mrYes;
    QStringList questions;

    void SetUp() override {
        LoadedSvmTest::SetUp();
        RegisterFeatureExtractors();
        RegisteredFilters()->CheckAll(false);
        // Has to come before the pixel extractor is added, or that one would be unchecked as well.
        RegisteredExtractors()->CheckAll(false);
        RegisteredExtractors()->Add(std::make_unique<TPixelExtractor>()).Checked = true;
        TDialogHook hook = DefaultDialogHook();
        hook.MessageBox = [this](const TMessageBoxRequest& r) {
            messages << r.Caption + "|" + r.Text;
            if (r.Buttons & mbNo) questions << r.Text;
            // A box without a No button is a plain notice and gets mrOk, whatever answer holds.
            return (r.Buttons & mbNo) ? answer : mrOk;
        };
        SetDialogHook(hook);
        // The project gets a parameter copy of its own, apart from the extractor that stays in the
        // registry.
        project.FeatureSetNew.Add(RegisteredExtractors()->Extractor("PIXELS")->CreateParsCopy());
    }
    void TearDown() override {
        UnregisterFeatureExtractors();
        LoadedSvmTest::TearDown();
    }

    // Dark becomes class 0 and bright class 1, by the order of the Add calls. Features are
    // extracted before training, which works on them. The helper returns void because ASSERT_TRUE
    // needs that, and a failed assert ends the helper, not the test that called it.
    void TwoTrainedClasses() {
        project.Add(ImageList("dark", {{10, 10}}));
        project.Add(ImageList("bright", {{200, 200}}));
        ASSERT_TRUE(project.CalculateFeatures(project.GetSampleList()));
        project.Classifier = cSVM;
        TAllParams pars = test::RbfParams(10, 0.001);
        // Asks libsvm to build a model that can also give probability estimates.
        pars.svm_pars.probability = 1;
        project.TeachSVM(pars, nullptr);
        ASSERT_TRUE(project.Trained);
    }

    TClassList project;
};

TEST_F(ProjectWork, OneClassAskedForCsvcTrainsOneClassWithTheWarning) {
    project.Add(ImageList("only", {{10, 10}}));
    ASSERT_TRUE(project.CalculateFeatures(project.GetSampleList()));
    TAllParams pars = test::RbfParams();
    project.TeachSVM(pars, nullptr);
    // TeachSVM writes the type it really used back into the caller's parameters; 2 is one-class in
    // libsvm.
    EXPECT_EQ(pars.svm_pars.svm_type, 2);
    EXPECT_EQ(LinesWith("Switching to one-class SVM for it is only one class defined").size(), 1);
    EXPECT_TRUE(project.Trained);
    EXPECT_FALSE(project.Saved());
}

TEST_F(ProjectWork, TwoClassesAskedForOneClassTrainCsvcAndMarkSupportVectors) {
    project.Add(ImageList("dark", {{10, 10}}));
    project.Add(ImageList("bright", {{200, 200}}));
    ASSERT_TRUE(project.CalculateFeatures(project.GetSampleList()));
    TAllParams pars = test::RbfParams(10, 0.001);
    pars.svm_pars.svm_type = 2;
    project.TeachSVM(pars, nullptr);
    // The switch goes the other way here: 0 is C-SVC in libsvm.
    EXPECT_EQ(pars.svm_pars.svm_type, 0);
    EXPECT_EQ(LinesWith("Can not apply one-class SVM to multi-class data !").size(), 1);
    ASSERT_TRUE(project.Trained);
    int marked = 0;
    for (TSample* s : project.GetSampleList()) marked += s->SupportVector;
    // One sample is flagged for each support vector of the model; the check after it keeps 0 == 0
    // from passing.
    EXPECT_EQ(marked, project.SVM->SVCount());
    EXPECT_GT(marked, 0);
}

TEST_F(ProjectWork, NoClassesAndNoFeaturesSelected) {
    TAllParams pars = test::RbfParams();
    project.TeachSVM(pars, nullptr);
    EXPECT_EQ(LinesWith("No classes").size(), 1);
    // The project's own set still holds PIXELS from SetUp, so the refusal below shows that the
    // checks in the registry decide what is extracted.
    RegisteredExtractors()->CheckAll(false);
    project.Add(ImageList("only", {{10, 10}}));
    EXPECT_FALSE(project.CalculateFeatures(project.GetSampleList()));
    EXPECT_TRUE(messages.contains("|No features selected"));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor comes back";
    RegisteredExtractors()->Extractor("PIXELS")->Checked = true;
    EXPECT_TRUE(project.CalculateFeatures(project.GetSampleList()));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Two lines for two calls: the refused extraction reports its end just as the successful one
    // does.
    EXPECT_EQ(LinesWith("Feature extraction ended").size(), 2);
}

// A new project used to extract nothing, its feature set being filled only
// by a database load, and still report success.
TEST_F(ProjectWork, RegressionAFreshProjectExtractsWhatTheRegistryHasChecked) {
    TClassList fresh;
    fresh.Add(ImageList("only", {{10, 20}}));
    ASSERT_TRUE(fresh.CalculateFeatures(fresh.GetSampleList()));
    ASSERT_EQ(fresh.FeatureSetNew.Count(), 1);
    // The name comes back padded with asterisks to eight characters.
    EXPECT_EQ(fresh.FeatureSetNew.Items(0).FeatureName(), "PIXELS**");
    EXPECT_EQ(fresh.FilterSet.Count(), 0);
    const std::vector<TSample*> samples = fresh.GetSampleList();
    ASSERT_EQ(samples.size(), 5u);
    // Sample 1 is k = 1 of the centre (10, 20): 10 + 3 = 13 and 20 + 4 = 24.
    EXPECT_EQ(samples[1]->FeaturesNew.AsOneVector(), (TDoubleVector{13, 24}));
    EXPECT_EQ(ExtractionError, 0);
    EXPECT_TRUE(messages.isEmpty());

    RegisteredExtractors()->CheckAll(false);
    TClassList none;
    none.Add(ImageList("only", {{10, 20}}));
    EXPECT_FALSE(none.CalculateFeatures(none.GetSampleList()));
    EXPECT_EQ(messages, QStringList{"|No features selected"});
}

TEST_F(ProjectWork, RegressionNothingExtractedIsAFailureWithItsReason) {
    TClassList fresh;
    auto plate = std::make_unique<TPlate>();
    // The samples are checked and an extractor is active, so the absent images are the one reason
    // left for the failure.
    for (int i = 0; i < 3; ++i) plate->Add(std::make_unique<TSample>()).Checked = true;  // no images
    auto list = std::make_unique<TPlateList>();
    list->Add(plate);
    fresh.Add(std::move(list));
    EXPECT_FALSE(fresh.CalculateFeatures(fresh.GetSampleList()));
    EXPECT_EQ(messages, QStringList{"|No features extracted: the samples have no image"});
    // Three samples fail, yet the error is logged once.
    EXPECT_EQ(LinesWith("Feature Extraction Error 1").size(), 1);
}

// Testing used to replace the trained axes with the test list's own.
TEST_F(ProjectWork, TestSetsClassNAndKeepsTheTrainedAxes) {
    TwoTrainedClasses();
    project.DoPCA(true);
    const TDoubleMatrix trained = project.PC;
    // Without this, two empty matrices would compare equal further down and prove nothing.
    ASSERT_FALSE(trained.empty());
    auto test = ImageList("unknown", {{200, 200}, {10, 10}});
    project.Test(*test);
    const auto samples = test->GetSampleList();
    ASSERT_EQ(samples.size(), 10u);
    // The unknown list puts the bright centre first, so samples 0 to 4 belong to class 1 and 5 to
    // 9 to class 0, the reverse of the training order.
    for (size_t i = 0; i < samples.size(); ++i) EXPECT_EQ(samples[i]->ClassN, i < 5 ? 1 : 0) << i;
    EXPECT_EQ(project.PC, trained);
    // The axes of the tested list go into TestPC, which leaves PC to the training data.
    EXPECT_FALSE(project.TestPC.empty());
    EXPECT_EQ(LinesWith("SVM classification ended").size(), 1);
}

TEST_F(ProjectWork, KMeansMakesClustersNamedInOrder) {
    auto test = ImageList("plate", {{10, 10}, {120, 20}, {240, 240}});
    test->ClusterPars.Clusterer = clKMeans;
    test->ClusterPars.NumberOfClusters = 3;
    test->ClusterPars.NumberOfRestarts = 5;
    project.Cluster(*test, nullptr);
    ASSERT_EQ(project.Count(), 3);
    EXPECT_EQ(project.NameOfClass(0), "Cluster_1");
    EXPECT_EQ(project.NameOfClass(2), "Cluster_3");
    EXPECT_EQ(project.SelTotal(), 15);
    EXPECT_TRUE(questions.isEmpty()) << "an empty project counts as saved";
    // A new plate is named after the plate its samples came from, followed by the name of the
    // cluster.
    EXPECT_EQ(project.GetPlateList(0)->GetList(0)->PlateName, "plate_Cluster_1");
}

// k-means with fewer samples than clusters used to leave no labels to read.
TEST_F(ProjectWork, KMeansWithFewerSamplesThanClustersMakesNoClasses) {
    auto test = ImageList("plate", {{10, 10}});
    test->ClusterPars.Clusterer = clKMeans;
    // Eight clusters are asked of the five samples made by one centre.
    test->ClusterPars.NumberOfClusters = 8;
    project.Cluster(*test, nullptr);
    EXPECT_EQ(project.Count(), 0);
    EXPECT_EQ(LinesWith("k-means failed").size(), 1);
}

// The cut chosen in the cluster dialog is the one the classes are made at;
// Cancel keeps the suggested cut.
TEST_F(ProjectWork, HierarchicalClusteringCutsWhereTheDialogSays) {
    StartQuickview();
    StartClusterDialogs();
    auto test = ImageList("plate", {{10, 10}, {120, 20}, {240, 240}});
    test->ClusterPars.Clusterer = clHierarchical;
    int suggested = -1;
    // The executor window comes first; the cluster dialog is answered when
    // it is the modal window.
    auto answer = [&suggested](int step) {
        // The timer must be running before Cluster is called, because Cluster does not return
        // until its modal windows are closed. Each tick leaves early until the active modal window
        // is a TClusterForm, which lets the executor window pass. The timer is stopped before a
        // button is clicked, so one call to answer handles one dialog.
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, &suggested, step] {
            auto* form = dynamic_cast<TClusterForm*>(QApplication::activeModalWidget());
            if (!form) return;
            poll->deleteLater();
            poll->stop();
            suggested = form->SpinEdit->value();
            // A negative step stands for Cancel. The suggested value has been read by then, while
            // the form is still open.
            if (step < 0) return form->CancelBtn->click();
            form->SpinEdit->setValue(step);
            form->Okbtn->click();
        });
        poll->start(5);
    };
    answer(-1);
    project.Cluster(*test, nullptr);
    EXPECT_EQ(project.Count(), 3) << "the suggested cut at step " << suggested;
    // Marks the classes of the first run as saved, so that the second run does not ask about an
    // unsaved model.
    project.SetSaved(true);
    answer(12);
    project.Cluster(*test, nullptr);
    // The second run ends with 2 classes and not 5, so Cluster replaces the classes of the project
    // instead of adding to them.
    EXPECT_EQ(project.Count(), 2) << "the chosen cut";
    StopClusterDialogs();
    StopQuickview();
}

TEST_F(ProjectWork, NoToTheQuestionChangesNothing) {
    project.Add(ImageList("kept", {{10, 10}}));
    auto test = ImageList("plate", {{10, 10}, {240, 240}});
    test->ClusterPars.Clusterer = clKMeans;
    test->ClusterPars.NumberOfClusters = 2;
    // The added class leaves the project unsaved, which is what raises the question. No has to
    // stop the clustering before the existing class is removed.
    answer = mrNo;
    project.Cluster(*test, nullptr);
    EXPECT_EQ(questions, QStringList{"The Model is not saved. Continue?"});
    ASSERT_EQ(project.Count(), 1);
    EXPECT_EQ(project.NameOfClass(0), "kept");
}

TEST_F(ProjectWork, CreateClustersNumbersAfterTheExistingClasses) {
    project.Add(ImageList("a", {{10, 10}}));
    project.Add(ImageList("b", {{20, 20}}));
    auto test = ImageList("plate", {{10, 10}, {120, 20}, {240, 240}});
    const auto samples = test->GetSampleList();
    TIntVector labels;
    // Five samples per centre make i / 5 the index of the centre: 0 to 4 get label 0, 5 to 9 label
    // 1 and 10 to 14 label 2.
    for (size_t i = 0; i < samples.size(); ++i) labels.push_back(int(i / 5));
    project.CreateClusters(*test, samples, labels, 3);
    ASSERT_EQ(project.Count(), 5);
    // Unlike Cluster, this call keeps the classes already there. With two of them, label 0 lands
    // at index 2 as Cluster_3 and label 2 at index 4 as Cluster_5.
    EXPECT_EQ(project.NameOfClass(2), "Cluster_3");
    EXPECT_EQ(project.NameOfClass(4), "Cluster_5");
    EXPECT_EQ(project.GetPlateList(4)->SelTotal(), 5);
}

TEST_F(ProjectWork, ReportLines) {
    project.Classifier = cSVM;
    auto unknown = std::make_unique<TFeatureData>();
    // No extractor is registered under this ID, so the report can only print the padded ID itself,
    // without the indent a known feature gets.
    unknown->FeatureID = FeatureIdFromText(QStringLiteral("GONE"));
    project.FeatureSetNew.Add(std::move(unknown));
    const QString pixels = RegisteredExtractors()->Extractor("PIXELS")->GetFeatureName();
    EXPECT_EQ(project.Report(), (QStringList{"Features", "  " + pixels, "GONE****", "Classifier: SVM"}));
}

}  // namespace
}  // namespace zentrel
