// Extraction, training, testing, clustering and the report of a project.
#include "analysis/project/ClassList.h"

#include "analysis/FeatureExtractorList.h"
#include "analysis/FeatureRegistry.h"
#include "analysis/clustering/Rclustering.h"
#include "analysis/clustering/kmeans.h"
#include "analysis/executor/FeatureExecutor.h"
#include "chart/control/LumoChart.h"
#include "core/numerics/Metrics.h"
#include "core/numerics/NumericTools.h"
#include "core/services/ErrorMessages.h"
#include "core/windows/BusyCursor.h"
#include "core/windows/Executioner.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <cmath>

namespace zentrel {

namespace {

// A function-local static is built on the first call, so the dialogs exist however early another
// file calls SetClusterDialogs. ClusterLabels reads the same object.
TClusterDialogs& Dialogs() {
    static TClusterDialogs dialogs;
    return dialogs;
}

// True when a sample holds the filters and features that the registries
// have checked, freshly extracted or from an earlier run.
bool AnyExtracted(const std::vector<TSample*>& SampleList) {
    // One matching sample is enough, and both its filters and its features have to match. An empty
    // list gives false, so the caller tests for that case itself.
    return std::any_of(SampleList.begin(), SampleList.end(), [](const TSample* s) {
        return RegisteredFilters()->SameExtractors(s->FilterSet) &&
               RegisteredExtractors()->SameExtractors(s->FeaturesNew);
    });
}

// Codes without a case of their own show their number. That includes 0, when the run reported no
// error and yet no sample matches.
QString ExtractionErrorText(int code) {
    switch (code) {
    case 1: return QStringLiteral("the samples have no image");
    case 3: return QStringLiteral("no feature set or no copy of the image");
    default: return QStringLiteral("error %1").arg(code);
    }
}

}  // namespace

// After the swap the parameter holds the former dialogs, so a caller can keep the returned set and
// put it back later.
TClusterDialogs SetClusterDialogs(TClusterDialogs dialogs) {
    std::swap(Dialogs(), dialogs);
    return dialogs;
}

// Returns true when the run completed and at least one sample now holds the checked filters and
// features. The results themselves are stored in the samples.
bool TClassList::CalculateFeatures(const std::vector<TSample*>& SampleList) {
    LogIfStarted(QStringLiteral("Feature extraction started"));
    const TBusyCursor busy;  // the cursor comes back on every way out
    // Cleared before the run because it is read afterwards; a code left by an earlier run would
    // otherwise be logged as this one's.
    ExtractionError = 0;
    // This exit comes before FeatureSetNew and FilterSet are touched, so the project keeps its
    // former sets. It logs the end itself to pair with the start line.
    if (RegisteredExtractors()->Init(512) == 0) {
        ShowMessage(QStringLiteral("No features selected"));
        LogIfStarted(QStringLiteral("Feature extraction ended"));
        return false;
    }
    RegisteredFilters()->Init(512);
    // The project's sets name what is extracted now: the checked members of
    // the registries, also in a project that no database load has filled.
    RegisteredExtractors()->GetCheckedData(FeatureSetNew);
    RegisteredFilters()->GetCheckedData(FilterSet);
    // The executor gets the address of FeatureSetNew, so the set has to be filled by now. Declared
    // before the window, it is also destroyed after it, which keeps the reference in the lambda
    // valid.
    TFeatureExecutor executor(&FeatureSetNew, SampleList);
    TExecutor window;
    bool result = window.Execute(QStringLiteral("Feature Extraction"),
                                 [&executor](const TOnProgress& p) { executor.Extract(p); });
    const int error = ExtractionError.load();
    if (error != 0) LogIfStarted(QStringLiteral("Feature Extraction Error %1").arg(error));
    // A completed run still counts as failed when no sample received anything. An empty list is
    // let through as a success.
    if (result && !SampleList.empty() && !AnyExtracted(SampleList)) {
        ShowMessage(QStringLiteral("No features extracted: ") + ExtractionErrorText(error));
        result = false;
    }
    LogIfStarted(QStringLiteral("Feature extraction ended"));
    return result;
}

// An empty result stands for both an empty list and a failed extraction, so callers need only test
// for emptiness.
std::vector<TSample*> TClassList::CalculateFeatures(const TPlateList& TestList) {
    if (TestList.Count() == 0) return {};
    std::vector<TSample*> S = TestList.GetSampleList();
    return CalculateFeatures(S) ? S : std::vector<TSample*>{};
}

// pars is the caller's own object, so a corrected SVM type stays in it after the call. Any earlier
// model is replaced before training starts.
void TClassList::TeachSVM(TAllParams& pars, TOnProgress Progress) {
    if (Count() == 0) {
        ShowError(QStringLiteral("No classes"));
        return;
    }
    // The type has to fit the number of classes: with one class, type 0 becomes 2 and probability
    // is switched off; with three classes, type 2 becomes 0.
    if (Count() == 1 && pars.svm_pars.svm_type != 2) {
        ShowWarning(QStringLiteral("Switching to one-class SVM for it is only one class defined"));
        pars.svm_pars.svm_type = 2;
        pars.svm_pars.probability = 0;
    } else if (Count() > 1 && pars.svm_pars.svm_type == 2) {
        ShowWarning(QStringLiteral("Can not apply one-class SVM to multi-class data !\rSwitching to C-SVC."));
        pars.svm_pars.svm_type = 0;
    }
    TDoubleVector classes;
    const TDoubleMatrix X = FeatureMatrix(classes);
    SVM = std::make_unique<TSVMmodel>();
    SVM->OnProgress = std::move(Progress);
    Trained = SVM->Train(pars, classes, X);
    if (Trained) {
        // Marks from an earlier training are wiped first, since a sample that was a support vector
        // then need not be one now.
        for (const auto& c : *this)
            for (const auto& plate : *c)
                for (const auto& s : *plate) s->SupportVector = false;
        const std::vector<TSample*> all = GetSampleList();
        for (int k = 0; k < SVM->SVCount(); ++k) {
            // The index is a zero-based row of the training matrix and is used directly on
            // GetSampleList, so FeatureMatrix must list the samples in that same order.
            const int row = SVM->GetIndexOfSV(k);
            if (row >= 0 && row < static_cast<int>(all.size())) all[size_t(row)]->SupportVector = true;
        }
    } else {
        // Without a model, Test takes its "not trained" branch and does not classify with an
        // unfinished one.
        SVM.reset();
        ShowMessage(QStringLiteral("Error in SVM.Train"));
    }
    // Set after a failed training too, because the previous model is already gone by then.
    fSaved = false;
}

// Extracts, classifies if an SVM is ready, then runs the PCA. The PCA also runs without a trained
// SVM, but not after a failed extraction.
void TClassList::Test(const TPlateList& TestList) {
    const std::vector<TSample*> S = CalculateFeatures(TestList);
    if (S.empty()) return;
    if (SVM && SVM->model && Classifier == cSVM) {
        LogIfStarted(QStringLiteral("SVM classification started"));
        const TDoubleMatrix X = FeatureMatrix(TestList);
        if (!X.empty() && !X[0].empty()) {
            // Row i of the matrix belongs to S[i]. The model's labels start at 1 and ClassN at 0,
            // so an answer of 3.0 is stored as class 2.
            for (size_t i = 0; i < S.size() && i < X.size(); ++i)
                S[i]->ClassN = static_cast<int32_t>(std::nearbyint(SVM->Test(X[i], S[i]->probability))) - 1;
        } else {
            ShowMessage(QStringLiteral("Feature Matrix is empty"));
        }
        LogIfStarted(QStringLiteral("SVM classification ended"));
    } else {
        LogIfStarted(QStringLiteral("SVM is not trained"));
    }
    DoPCA(TestList);
}

// Returns one label per row, in the order of rows, with the number of clusters in kn. An empty
// result means that nothing was clustered.
TIntVector TClassList::ClusterLabels(const TPlateList& TestList, const std::vector<TSample*>& S,
                                     const TDoubleMatrix& rows, int32_t& kn) {
    TIntVector labels;
    kn = 0;
    const TClusterPars& cp = TestList.ClusterPars;
    switch (cp.Clusterer) {
    case clKMeans: {
        int32_t info = 0;
        TDoubleMatrix centres;
        const int32_t vars = rows.empty() ? 0 : static_cast<int32_t>(rows[0].size());
        RunKMeans(rows, static_cast<int32_t>(rows.size()), vars, cp.NumberOfClusters,
                  cp.NumberOfRestarts, info, centres, labels, true);
        // kn is still 0 here and is set only after this test, so a failure never reports clusters.
        if (info != KMeansDone) {
            LogIfStarted(QStringLiteral("k-means failed (%1): %2 samples for %3 clusters")
                    .arg(info).arg(rows.size()).arg(cp.NumberOfClusters));
            return {};
        }
        kn = cp.NumberOfClusters;
        break;
    }
    case clHierarchical: {
        THgCluster hg;
        hg.Mean_Distance = true;
        hg.DistanceFunction = EuclideanDistance;
        hg.ClusterMetric = cp.ClusterDistance;
        int32_t step = hg.HGCluster(rows);
        // The dialog works on a copy. If it returns false after changing chosen, the step found by
        // HGCluster still decides where the tree is cut.
        int32_t chosen = step;
        if (Dialogs().ClusterForm &&
            Dialogs().ClusterForm(hg, TestList, S, chosen))
            step = chosen;
        labels = hg.CutAtStep(step, kn);
        break;
    }
    case clRcut:
        RCutCluster(labels, rows, SelectedDistance, kn);
        break;
    case clExternal:
        // Both statements joined by the comma belong to the condition: a missing or refused dialog
        // discards labels and count together, even if it had filled them in part.
        if (!Dialogs().ExternalCluster || !Dialogs().ExternalCluster(rows, labels, kn)) labels.clear(), kn = 0;
        break;
    case clNone:
        break;
    }
    return labels;
}

void TClassList::Cluster(const TPlateList& TestList, TLumoChart* Chart) {
    if (!Saved() && MessageDlg(QStringLiteral("The Model is not saved. Continue?"), TMsgDlgType::mtWarning,
                               mbYes | mbNo | mbCancel) != mrYes)
        return;
    // The classes are cleared before extraction, so a failed extraction does not bring the former
    // ones back.
    Clear();
    const std::vector<TSample*> S = CalculateFeatures(TestList);
    if (S.empty()) return;
    // A sample that gets no label keeps -1, which matches no cluster index in CreateClusters.
    for (const auto& plate : TestList)
        for (const auto& s : *plate) s->ClassN = -1;
    TDoubleMatrix rows;
    for (TSample* s : S) rows.push_back(s->FeaturesNew.AsOneVector());
    // Scaling happens in place before the histogram and the clustering, so both see the same
    // values. Otherwise the offsets of an earlier run are dropped.
    if (ClassifierPars.NormalizeColumns)
        StandardizeColumns(rows, FeatureOffset, FeatureNorm);
    else
        FeatureOffset.clear();
    if (Chart) Chart->QuickPlot(DistanceHistogram(rows, SelectedDistance));
    LogIfStarted(QStringLiteral("Clustering started"));
    int32_t kn = 0;
    const TIntVector labels = ClusterLabels(TestList, S, rows, kn);
    LogIfStarted(QStringLiteral("Clustering ended"));
    CreateClusters(TestList, S, labels, labels.empty() ? 0 : kn);
}

// Builds a class per cluster from clones of the plates, each holding only clones of that cluster's
// samples. The samples in TestList stay where they are and keep the label as ClassN.
void TClassList::CreateClusters(const TPlateList& TestList, const std::vector<TSample*>& SampleList,
                                const TIntVector& Labels, int32_t kn) {
    for (size_t i = 0; i < SampleList.size() && i < Labels.size(); ++i) SampleList[i]->ClassN = Labels[i];
    // Taken before the loop because Add raises Count. With two classes present, cluster 0 becomes
    // Cluster_3; an empty cluster is not added and leaves a gap in the numbers.
    const int b = Count();
    for (int32_t i = 0; i < kn; ++i) {
        auto list = std::make_unique<TPlateList>();
        list->cname = QStringLiteral("Cluster_%1").arg(b + i + 1);
        for (const auto& plate : TestList) {
            std::unique_ptr<TPlate> clone = plate->ClonNoSamples();
            clone->PlateName = plate->PlateName + QStringLiteral("_") + list->cname;
            for (const auto& s : *plate)
                if (s->ClassN == i) clone->Add(s->Clon());
            if (clone->Count() > 0) list->Add(clone);  // a refused clone is freed here
        }
        if (list->Count() > 0) Add(std::move(list));
    }
    fSaved = false;
}

QStringList TClassList::Report() const {
    QStringList lines{QStringLiteral("Features")};
    TFeatureExtractorList* registry = RegisteredExtractors();
    for (int i = 0; i < FeatureSetNew.Count(); ++i) {
        const TFeatureData& fd = FeatureSetNew.Items(i);
        // A missing registry and an unknown feature both give -1, and then only the stored name is
        // listed. Otherwise the parameter values come from the registry's entry, not from
        // FeatureSetNew.
        const int k = registry ? registry->IndexOfExtractor(fd.FeatureID) : -1;
        if (k < 0) {
            lines << fd.FeatureName();
            continue;
        }
        const TFeatureExtractor& fe = registry->Items(k);
        lines << QStringLiteral("  ") + fe.GetFeatureName();
        for (int p = 0; p < fe.ParCount(); ++p)
            lines << QStringLiteral("    ") + fe.ParName(p) + QStringLiteral(" = ") + fe.ParText(p);
    }
    lines << (Classifier == cSVM ? QStringLiteral("Classifier: SVM") : QStringLiteral("Classifier: None"));
    return lines;
}

}  // namespace zentrel
