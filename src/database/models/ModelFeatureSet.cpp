/*
 * Writes and reads the parts in one fixed order and adds no lengths or marks between them, so each
 * read must start exactly where the one before it stopped.
 */
#include "database/models/ModelFeatureSet.h"

#include "analysis/FeatureData.h"
#include "analysis/FeatureRecords.h"
#include "core/streams/Streams.h"

namespace zentrel {

namespace {
constexpr int32_t FirstVersionWithFilterSet = 10;
constexpr int32_t FirstVersionWithClassifierPars = 11;
}  // namespace

QByteArray FeatureSetBlob(const TFeatureDataList& FeatureSet, const TFeatureDataList& FilterSet,
                          const TClassifierPars& Pars) {
    TMemoryStream st;
    FeatureSet.SaveToStream(st);
    FilterSet.SaveToStream(st);
    Pars.SaveToStream(st);
    return st.Bytes();
}

void ReadFeatureSetBlob(const QByteArray& Data, TFeatureDataList& FeatureSet, TFeatureDataList& FilterSet,
                        TClassifierPars& Pars) {
    TMemoryStream st(Data);
    // Cleared first, because a row below version 10 never reaches the filter set's own load.
    FilterSet.Clear();
    // Must come before the two tests, which use the VersionOld it leaves: version 10 brings a
    // filter set but no stored classifier parameters.
    FeatureSet.LoadFromStream(st, Pars);
    if (FeatureSet.VersionOld >= FirstVersionWithFilterSet) FilterSet.LoadFromStream(st);
    if (FeatureSet.VersionOld >= FirstVersionWithClassifierPars) Pars.LoadFromStream(st);
}

}  // namespace zentrel
