#pragma once
// TClassList: a classification project. Its classes are plate lists whose
// checked samples are the training rows; the project keeps the feature and
// filter sets, the classifier parameters, column normalisation, a feature
// map, principal axes and a support-vector model, trains and tests the
// model, clusters an unlabelled plate list into new classes, and is stored
// whole in a project file or, its model part only, in the database model
// stream.
//
// Sample order everywhere (rows, class numbers, support-vector indices):
// classes in list order, plates in order, checked samples in order; the
// class number of a row is the class index + 1.
//
// Project file version 13: "DBP", int32 13, Trained, LastName (ANSI),
// FeatureNorm, FeatureOffset, feature set and filter set (list streams),
// classifier parameters, Classifier (byte), PC (double matrix), feature map,
// SVM flag byte and model stream, class count and the plate-list streams.
// Older versions are read by their version gates. Counts that cannot fit in
// the bytes left raise "Stream Read Error" before anything is allocated.
//
// Main thread only.

#include "analysis/FeatureData.h"
#include "analysis/FeatureRecords.h"
#include "analysis/FerruxToolsFeatureMap.h"
#include "analysis/plates/DBList.h"
#include "analysis/plates/PlateList.h"
#include "analysis/svm/svmface.h"
#include "core/services/Syslogger.h"
#include "platform/DateTime.h"
#include "platform/numerics/MatrixTypes.h"
#include "platform/numerics/RowMatrix.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace zentrel {

class TLumoChart;

enum TClassifier : uint8_t { cNone = 0, cSVM = 1 };

// The dialogs the clustering asks: the cut of a hierarchical tree (true
// with the chosen step in CutStep when confirmed) and an external labelling
// of the rows (true with labels and their count). Unset hooks answer false.
struct TClusterDialogs {
    std::function<bool(THgCluster& hg, const TPlateList& list, const std::vector<TSample*>& samples,
                       int32_t& CutStep)>
        ClusterForm;
    std::function<bool(const TDoubleMatrix& X, TIntVector& labels, int32_t& kn)> ExternalCluster;
};
TClusterDialogs SetClusterDialogs(TClusterDialogs dialogs);

class TClassList : public TDBList<TPlateList> {
public:
    static constexpr int32_t StreamVersion = 13;
    static constexpr int32_t DBStreamVersion = 13;

    TClassList();
    ~TClassList() override;

    // List and naming.
    int Add(std::unique_ptr<TPlateList> aPlateList);
    void Delete(int i);
    void DeletePlateList(const TPlateList* pl);
    void DeletePlate(const TPlate* pl);
    TPlateList* GetPlateList(int i) const { return Items(i); }
    // Puts pl at i and hands the class that was there to the caller.
    std::unique_ptr<TPlateList> SetPlateList(int i, std::unique_ptr<TPlateList> pl);
    bool Belongs(const TPlate* aPlate) const;
    int IndexByClassName(const QString& cn) const;
    QString DefaultClassName() const;
    QString NameOfClass(int i) const;
    std::vector<TSample*> GetSampleList() const;
    TSample* GetSelSample(int n) const;
    int GetMinSelSampleDimention() const;
    // Frees classes and SVM, empties PC and LastName, Trained false; the
    // feature and filter sets, parameters, normalisation and map stay.
    void Clear();

    int Total() const;
    int SelTotal() const;
    int MaxDirCount() const;
    bool Saved() const { return fSaved || Count() == 0; }
    void SetSaved(bool value) { fSaved = value; }

    // Streams and hash.
    void SaveToStream(TStream& st);
    void LoadFromStream(TStream& st);
    void LoadFromFile(const QString& fname);
    void SaveToDBStream(TStream& st);
    void LoadFromDBStream(TStream& st);
    void SaveToHashStream(TStream& st) const;
    QByteArray Hash() const override;

    // Feature pipeline.
    TDoubleMatrix GetFeatureMatrix(TDoubleVector* Classes) const;
    TDoubleMatrix GetFeatureMatrix(std::vector<TSample*>& Samples) const;
    // M's columns standardised with the normalisation vectors, in M's own
    // storage (pass a temporary to avoid a copy).
    TDoubleMatrix NormalizeMatrix(TDoubleMatrix M) const;
    // NormalizeMatrix of the samples' feature rows, each row written once
    // in its normalised form (no raw matrix is built first).
    TDoubleMatrix NormalizedFeatureMatrix(const std::vector<TSample*>& Samples) const;
    // The same values in one contiguous block (huge pages when large). Rows
    // left raw (normalisation off, or vectors of another length) must all be
    // as long as the first; raises Exception otherwise.
    TRowMatrix NormalizedFeatureRows(const std::vector<TSample*>& Samples) const;
    // Whether rows of that many columns are standardised (switch on, vectors
    // of that length).
    bool NormalizesRowsOf(size_t columns) const;
    TDoubleVector NormalizeVector(const TDoubleVector& v) const;
    void SetNormalizationVectors();
    void BuildFeatureMap();
    void DoPCA(bool DoAnyway);
    void DoPCA(const TPlateList& PlateList);
    int RawFeatureCount() const { return static_cast<int>(FeatureOffset.size()); }
    int FeatureFinalCount() const;
    // Each row projected on the first FeatureFinalCount axes of PC, never on
    // more axes than PC holds.
    TDoubleMatrix PCAMatrix(const TDoubleMatrix& M) const;
    TDoubleVector PCAVector(const TDoubleVector& v) const;
    TDoubleMatrix FeatureMatrix(const TPlateList& PlateList) const;
    TDoubleMatrix FeatureMatrix(TDoubleVector& Classes) const;
    TDoubleMatrix FeatureMatrix(std::vector<TSample*>& Samples) const;
    TDoubleVector FeatureVector(const TDoubleVector& v) const;
    TDoubleVector NeigboughDistribution() const;

    // Work.
    bool CalculateFeatures(const std::vector<TSample*>& SampleList);
    std::vector<TSample*> CalculateFeatures(const TPlateList& TestList);
    void TeachSVM(TAllParams& pars, TOnProgress Progress);
    void Test(const TPlateList& TestList);
    void Cluster(const TPlateList& TestList, TLumoChart* Chart);
    void CreateClusters(const TPlateList& TestList, const std::vector<TSample*>& SampleList,
                        const TIntVector& Labels, int32_t kn);
    QStringList Report() const;

    TStopWatch StopWatch;
    TFeatureDataList FeatureSetNew;
    TFeatureDataList FilterSet;
    TClassifierPars ClassifierPars;
    TDoubleVector FeatureNorm;
    TDoubleVector FeatureOffset;
    TFeatureMap FeatureMap;
    TOnProgress OnProgress;
    TClassifier Classifier = cNone;
    TDoubleMatrix PC;
    // The principal axes of the last tested list; PC keeps the trained axes.
    TDoubleMatrix TestPC;
    std::unique_ptr<TSVMmodel> SVM;
    bool Trained = false;
    QString LastName = QStringLiteral("Incognito");
    TDateTime UpdateTime = 0.0;

private:
    void LoadVersionedBody(TStream& st, int32_t v);
    void LoadClasses(TStream& st);
    // The samples' normalised rows with the feature map applied when reducing.
    TDoubleMatrix ReducedRows(const std::vector<TSample*>& samples) const;
    TFeatureMap RankedMap(const TFeatureMap& map) const;
    TIntVector ClusterLabels(const TPlateList& TestList, const std::vector<TSample*>& S,
                             const TDoubleMatrix& rows, int32_t& kn);
    bool fSaved = false;
};

}  // namespace zentrel
