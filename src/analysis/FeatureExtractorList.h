#pragma once
// TFeatureExtractorList: an owning, ordered list of filters or extractors.
// Its checked members are applied in list order: filters change images in
// place, extractors fill one TFeatureData each.

#include "analysis/FeatureExtractor.h"
#include "platform/numerics/MatrixTypes.h"

#include <QString>
#include <QStringList>
#include <limits>
#include <memory>
#include <vector>

class QListWidget;

namespace zentrel {

class TFeatureDataList;
class TIniFile;
class TSampleBitmap;

class TFeatureExtractorList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TFeatureExtractor& Items(int i) const { return *FItems.at(static_cast<size_t>(i)); }
    int IndexOf(const TFeatureExtractor* item) const;

    // Item.Index := current count; appends.
    TFeatureExtractor& Add(std::unique_ptr<TFeatureExtractor> Item);
    // size := width x width; Init(width) on every checked member. Returns the
    // number of checked members.
    int Init(int width);
    int32_t size = 0;

    // Each checked member filters the image at M in place; with Data, Data is
    // emptied first and gets a parameter copy of each member applied.
    void ApplyFilters(uint8_t* M, TFeatureDataList* Data = nullptr);
    // The same on amount images of size bytes lying one after the other.
    void ApplyFilters(uint8_t* M, int amount);
    // A filtered copy of Im. Raises Exception unless Im has the side given to Init.
    std::unique_ptr<TSampleBitmap> ApplyFilters(const TSampleBitmap& Im);
    // Empties Data; each checked member appends its parameter copy and fills
    // its values from the image at M.
    void Extract(const uint8_t* M, TFeatureDataList& Data);
    // All values of the extraction of Im's pixels as one array. Raises
    // Exception unless Im has the side given to Init.
    TDoubleVector Extract(const TSampleBitmap& Im);

    // Look-ups by id: the first member (null), its name (empty), its position (-1).
    TFeatureExtractor* Extractor(TFeatureID ID) const;
    TFeatureExtractor* Extractor(const QString& ID) const;
    QString ExtractorName(TFeatureID ID) const;
    int IndexOfExtractor(TFeatureID ID) const;

    // Clears List and adds each member's name with the member under ExtractorRole.
    void GetList(QListWidget& List) const;
    // Clears List; the parameter lines of Getter when it belongs to the list.
    void GetParList(QStringList& List, const TFeatureExtractor* Getter) const;
    void CheckAll(bool Check);
    int CheckedCount() const;

    // The checked members, in order, pair one to one with list's items and
    // each pair has the same id and parameters.
    bool SameExtractors(const TFeatureDataList& list) const;
    // Empties Data; then a parameter copy (no values) of each checked member.
    void GetCheckedData(TFeatureDataList& Data) const;
    // Orders the members by the position of their id in Data (absent ids
    // last) and renumbers every Index to the new position.
    void ApplyData(const TFeatureDataList& Data);
    void SortByIndex();

    void SaveToIni(TIniFile& ini) const;
    void SaveToIni(const QString& fileName) const;
    // Every member reads its section, then the list is sorted by Index.
    void LoadFromIni(const TIniFile& ini);
    void LoadFromIni(const QString& fileName);

private:
    void CheckImage(const TSampleBitmap& Im) const;

    std::vector<std::unique_ptr<TFeatureExtractor>> FItems;
};

}  // namespace zentrel
