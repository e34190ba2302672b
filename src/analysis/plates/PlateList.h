#pragma once
// TPlateList: an owning list of plates that refuses a plate whose content
// hash it already holds: the plates of one class of a classification
// project, of the plate table or of the database browser's choice. It gives
// the classification layer flat views of its checked samples (arrays,
// feature matrices, thumbnails), in plate order and each plate's order.
//
// The list stream, version 1: version (int32), cname (ANSI string), the
// plate count (int32) and each plate's stream with all its samples.
// UpdateTime, Experiment and ClusterPars are kept by the project and the
// database, not by the stream.

#include "analysis/clustering/Cluster.h"
#include "analysis/plates/DBList.h"
#include "analysis/plates/Plate.h"
#include "platform/DateTime.h"
#include "platform/numerics/MatrixTypes.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>
#include <vector>

namespace zentrel {

enum TClusterer : uint8_t { clNone, clKMeans, clHierarchical, clRcut, clExternal };

struct TClusterPars {
    TClusterer Clusterer = clNone;
    int32_t NumberOfClusters = 0;
    int32_t NumberOfRestarts = 0;
    TClusterDistance ClusterDistance = cdCentroid;
};

class TPlateList : public TDBList<TPlate> {
public:
    static constexpr int32_t StreamVersion = 1;

    // Takes the plate and answers its index, giving it colour (index mod
    // 28) of ColorSet28B; -1 for no plate or a plate whose Hash the list
    // holds already, which then stays with the caller.
    int Add(std::unique_ptr<TPlate>& aPlate);
    bool IsPlateIn(const QByteArray& PlateHash) const;
    bool Belongs(const TPlate* aPlate) const;

    TPlate* GetList(int i) const { return Items(i); }
    // Puts the plate at i and hands the one that was there to the caller;
    // out of range, Value itself comes back.
    std::unique_ptr<TPlate> SetList(int i, std::unique_ptr<TPlate> Value) { return Put(i, std::move(Value)); }
    TPlate* Last() const { return Items(Count() - 1); }
    void DeletePlate(const TPlate* aPlate);
    std::unique_ptr<TPlate> RemovePlate(int i) { return Extract(i); }
    // Takes the plates of aList from its last to its first; those refused
    // as duplicates stay in aList.
    void MoveList(TPlateList& aList);
    // Frees the plates and empties cname.
    void Clear();

    int FileCount() const;
    int SelTotal() const;
    // The smallest of the plates' values; 0 for an empty list.
    int GetMinSelSampleDimention() const;
    void SetClass(int32_t n);
    void SetOnGetNameOfClass(const TOnGetNameOfClass& Value);

    // The checked samples of all plates.
    std::vector<TSample*> GetSampleList() const;
    // Those of them without ModelName.
    std::vector<TSample*> GetDeclassifiedSampleList() const;
    // SelTotal entries: the checked samples of class n first, then nulls.
    std::vector<TSample*> GetSamplesOfClass(int32_t n) const;
    // The thumbnails of the checked samples of class n as 8-bit grey images.
    std::vector<QImage> GetThumbsOfClass(int32_t n) const;
    // The position among all checked samples of the IndexInClass-th checked
    // sample of class aClass; -1 when there is none.
    int AbsIndex(int32_t aClass, int IndexInClass) const;
    bool SampleExists(const TSample* Sample) const;
    // Empties every sample's ModelName, NNClass and OneHot.
    void Declassify();
    // One row per checked sample: its FeaturesNew as one vector.
    TDoubleMatrix GetFeatureMatrix() const;
    TSingleMatrix GetFeatureSingleMatrix() const;

    // MD5 of the plate count (int64) and each plate's checked-only Hash.
    QByteArray Hash() const override;
    void SaveToStream(TStream& Stream) const;
    // Duplicate plates of the stream are dropped; a damaged stream raises
    // EReadError, the plates read before it kept.
    void LoadFromStream(TStream& Stream);

    QString cname;
    TDateTime UpdateTime = 0.0;
    QString Experiment;
    TClusterPars ClusterPars;
};

}  // namespace zentrel
