#pragma once
// TFeatureData: one feature vector with the id and the parameter stream of
// the extractor that made it; TFeatureDataList: an owning list of them with
// the versioned list stream, which also reads the older formats that
// preceded it.
//
// Feature-data stream version 2: int32 2, the 8-byte id, an int64 length and
// that many parameter bytes, then the values as a double array. Version 1
// (read only) has a nested list of the applied filters (int32 count, then
// that many feature-data streams) and one skipped byte before the values.
//
// List stream version 11: int32 11, int32 count, the items. Versions 7 to 10
// carry classifier parameters after the version, version 6 nothing more, and
// versions 5 and below are an old feature-set record.
//
// Counts and lengths from the stream are never trusted: one that cannot fit
// in the bytes left raises "Stream Read Error" before anything is allocated.

#include "analysis/FeatureIds.h"
#include "analysis/FeatureRecords.h"
#include "core/streams/Streams.h"
#include "platform/numerics/MatrixTypes.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace zentrel {

class TFeatureData {
public:
    TFeatureData() = default;
    // Id, parameter bytes and values copied.
    static std::unique_ptr<TFeatureData> CreateCopy(const TFeatureData& fp);
    static std::unique_ptr<TFeatureData> CreateFromStream(TStream& st);

    // Id and parameter bytes only.
    void CopyParsFrom(const TFeatureData& fp);
    // Same id and byte-identical parameters; the values are not compared.
    bool Equal(const TFeatureData& fp) const;
    QString FeatureName() const { return FeatureIdToText(FeatureID); }
    int Size() const { return static_cast<int>(Data.size()); }

    void SaveToStream(TStream& st) const;
    void LoadFromStream(TStream& st);

    TFeatureID FeatureID = 0;
    TMemoryStream Pars;
    TDoubleVector Data;

private:
    friend class TFeatureDataList;
    void LoadFromStream(TStream& st, int depth);
};

class TFeatureDataList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TFeatureData& Items(int i) { return *FItems.at(static_cast<size_t>(i)); }
    const TFeatureData& Items(int i) const { return *FItems.at(static_cast<size_t>(i)); }
    TFeatureData& Add(std::unique_ptr<TFeatureData> item);
    void Clear() { FItems.clear(); }

    // The sum of the items' sizes, and all values item after item.
    int Size() const;
    TDoubleVector AsOneVector() const;
    TSingleVector AsOneSingleVector() const;

    // The first item with the id, or null; its position, or -1.
    TFeatureData* GetFeatureData(TFeatureID ID) const;
    int IndexOf(TFeatureID ID) const;
    // Replaces the items by deep copies of list's.
    void Copy(const TFeatureDataList& list);

    void SaveToStream(TStream& st) const;
    // Empties the list first; items read before an error stay in the list.
    void LoadFromStream(TStream& st, TClassifierPars& cpars);
    void LoadFromStream(TStream& st);
    void ConvertFromOld(const TFeatureset& old, TClassifierPars& cpars);
    // Checks the filter "HISTOEQU" of RegisteredFilters when it is registered.
    static void AddHistoEqualization();

    int32_t VersionOld = 0;

private:
    friend class TFeatureData;
    void LoadItems(TStream& st, int depth);

    std::vector<std::unique_ptr<TFeatureData>> FItems;
};

}  // namespace zentrel
