// The reader of a model's "featureset" row over arbitrary bytes: feature
// set, filter set and classifier parameters by the first stream's version.

#include <cstddef>
#include <cstdint>

#include "analysis/FeatureData.h"
#include "analysis/FeatureRecords.h"
#include "database/models/ModelFeatureSet.h"
#include "platform/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zentrel::TFeatureDataList featureSet;
    zentrel::TFeatureDataList filterSet;
    zentrel::TClassifierPars pars;
    try {
        zentrel::ReadFeatureSetBlob(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                                    featureSet, filterSet, pars);
    } catch (const zentrel::Exception&) {
    }
    return 0;
}
