#pragma once
// The data of a model's "featureset" row: the feature-set list stream, the
// filter-set list stream and the classifier parameters, one after the other.
// A reader takes the filter set only when the first stream's version is
// above 9 (else it is left empty) and the classifier parameters only when it is above 10; older
// rows end after the parts their version knew.

#include <QByteArray>

namespace zentrel {

class TFeatureDataList;
struct TClassifierPars;

QByteArray FeatureSetBlob(const TFeatureDataList& FeatureSet, const TFeatureDataList& FilterSet,
                          const TClassifierPars& Pars);
// Raises EReadError (or another Exception) on damaged bytes; the parts read
// before the damage are kept.
void ReadFeatureSetBlob(const QByteArray& Data, TFeatureDataList& FeatureSet, TFeatureDataList& FilterSet,
                        TClassifierPars& Pars);

}  // namespace zentrel
