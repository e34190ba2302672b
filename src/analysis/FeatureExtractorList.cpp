/*
 * Runs an ordered, owned set of filters or extractors over square 8-bit images, one checked member
 * after the other. Init has to come first: it records the image size in bytes and prepares the
 * members checked at that moment. The bitmap overloads test an image against that size and then
 * pass its raw pixels to the pointer overloads. Extraction, and filtering on request, records a
 * parameter copy per member in a TFeatureDataList, which SameExtractors can compare with the list
 * and ApplyData can use to reorder it.
 */
#include "analysis/FeatureExtractorList.h"

#include "analysis/FeatureData.h"
#include "imaging/images/ULumoBitmap.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"

#include <QListWidget>
#include <algorithm>
#include <mutex>

namespace zentrel {

namespace {

// Held around the extraction of every member that is not safe on several
// threads at once (the learned extractors, the test extractor).
std::mutex& SerialExtractionLock() {
    // Built once on first use, even when several threads arrive together, and shared by all lists
    // of the process.
    static std::mutex lock;
    return lock;
}

}  // namespace

int TFeatureExtractorList::IndexOf(const TFeatureExtractor* item) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == item) return static_cast<int>(i);
    return -1;
}

TFeatureExtractor& TFeatureExtractorList::Add(std::unique_ptr<TFeatureExtractor> Item) {
    // Count() is still the old length here, which is the position the member is about to take, so
    // this must precede push_back. Item must not be null.
    Item->Index = Count();
    FItems.push_back(std::move(Item));
    return *FItems.back();
}

int TFeatureExtractorList::Init(int width) {
    size = width * width;
    int checked = 0;
    for (const auto& item : FItems) {
        // Unchecked members keep the width they had before, so a member checked later needs
        // another Init before it is run.
        if (!item->Checked) continue;
        item->Init(width);
        ++checked;
    }
    return checked;
}

void TFeatureExtractorList::ApplyFilters(uint8_t* M, TFeatureDataList* Data) {
    if (Data) Data->Clear();
    for (const auto& item : FItems) {
        if (!item->Checked) continue;
        item->Filter(M);
        // The copy is taken after Filter has run, so it holds the parameters as the filter left
        // them.
        if (Data) Data->Add(item->CreateParsCopy());
    }
}

void TFeatureExtractorList::ApplyFilters(uint8_t* M, int amount) {
    // The offset is computed as size_t, so a long run of images does not overflow an int. With
    // size 1024 the third image starts at byte 2048.
    for (int i = 0; i < amount; ++i) ApplyFilters(M + static_cast<size_t>(i) * size);
}

void TFeatureExtractorList::CheckImage(const TSampleBitmap& Im) const {
    // The byte count alone is not enough: 16 x 64 pixels are as many as 32 x 32, but the members
    // assume a square.
    if (Im.Width() != Im.Height() || Im.Size() != size)
        throw Exception(QStringLiteral("Image of %1 x %2 pixels does not fit the %3 bytes of the feature list")
                            .arg(Im.Width())
                            .arg(Im.Height())
                            .arg(size));
}

std::unique_ptr<TSampleBitmap> TFeatureExtractorList::ApplyFilters(const TSampleBitmap& Im) {
    CheckImage(Im);
    auto copy = Im.CreateCopy();
    // The filters work on a separate pixel array that is then moved into the copy, so Im itself
    // stays unchanged.
    std::vector<uint8_t> pixels = copy->MemCopy();
    ApplyFilters(pixels.data());
    copy->SetMatrix(std::move(pixels));
    return copy;
}

void TFeatureExtractorList::Extract(const uint8_t* M, TFeatureDataList& Data) {
    Data.Clear();
    for (const auto& item : FItems) {
        if (!item->Checked) continue;
        // The record joins Data before its values exist; if Extraction raises, Data keeps this
        // record and those before it.
        TFeatureData& fp = Data.Add(item->CreateParsCopy());
        if (item->ConcurrentExtraction()) {
            item->Extraction(M, fp);
        } else {
            // Locked per member, not for the whole run, so other threads can go on with their
            // concurrent extractors meanwhile.
            const std::lock_guard<std::mutex> guard(SerialExtractionLock());
            item->Extraction(M, fp);
        }
    }
}

void TFeatureExtractorList::GetCheckedData(TFeatureDataList& Data) const {
    Data.Clear();
    for (const auto& item : FItems)
        if (item->Checked) Data.Add(item->CreateParsCopy());
}

TDoubleVector TFeatureExtractorList::Extract(const TSampleBitmap& Im) {
    CheckImage(Im);
    TFeatureDataList data;
    Extract(Im.Matrix().data(), data);
    return data.AsOneVector();
}

TFeatureExtractor* TFeatureExtractorList::Extractor(TFeatureID ID) const {
    const int i = IndexOfExtractor(ID);
    return i < 0 ? nullptr : FItems[static_cast<size_t>(i)].get();
}

TFeatureExtractor* TFeatureExtractorList::Extractor(const QString& ID) const {
    // The text is padded with "*" first, so "Zernike" looks for "Zernike*" and not for
    // ZernikeIdText, which ends in a blank.
    return Extractor(FeatureIdFromText(ID));
}

QString TFeatureExtractorList::ExtractorName(TFeatureID ID) const {
    const TFeatureExtractor* item = Extractor(ID);
    return item ? item->GetFeatureName() : QString();
}

int TFeatureExtractorList::IndexOfExtractor(TFeatureID ID) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->FeatureID() == ID) return static_cast<int>(i);
    return -1;
}

void TFeatureExtractorList::GetList(QListWidget& List) const {
    List.clear();
    for (const auto& item : FItems) {
        auto* line = new QListWidgetItem(item->GetFeatureName(), &List);
        // The widget item holds a plain pointer that this list still owns. Sorting keeps it valid,
        // since only the owning pointers move; destroying the list does not.
        line->setData(ExtractorRole, QVariant::fromValue(static_cast<void*>(item.get())));
    }
}

void TFeatureExtractorList::GetParList(QStringList& List, const TFeatureExtractor* Getter) const {
    List.clear();
    // Getter is looked up by address before it is used, so a null or foreign pointer just leaves
    // List empty.
    if (IndexOf(Getter) >= 0) Getter->GetParList(List);
}

void TFeatureExtractorList::CheckAll(bool Check) {
    for (const auto& item : FItems) item->Checked = Check;
}

int TFeatureExtractorList::CheckedCount() const {
    return static_cast<int>(std::count_if(FItems.begin(), FItems.end(), [](const auto& item) { return item->Checked; }));
}

bool TFeatureExtractorList::SameExtractors(const TFeatureDataList& list) const {
    int n = 0;
    for (const auto& item : FItems) {
        if (!item->Checked) continue;
        // The count is tested first so that Items(n) stays within the list.
        if (n >= list.Count() || !item->SamePars(list.Items(n))) return false;
        ++n;
    }
    // Catches a longer list: two checked members against three items end with n = 2 and give
    // false.
    return n == list.Count();
}

void TFeatureExtractorList::ApplyData(const TFeatureDataList& Data) {
    auto key = [&](const std::unique_ptr<TFeatureExtractor>& item) {
        const int i = Data.IndexOf(item->FeatureID());
        return i < 0 ? std::numeric_limits<int>::max() : i;
    };
    // Stable, so members absent from Data, which share the largest key, keep their order among
    // themselves. Members A, B, C with Data holding C, A become C, A, B, with Index 0, 1, 2.
    std::stable_sort(FItems.begin(), FItems.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    for (size_t i = 0; i < FItems.size(); ++i) FItems[i]->Index = static_cast<int32_t>(i);
}

void TFeatureExtractorList::SortByIndex() {
    // Members with equal Index keep their present order; Index itself is not renumbered here.
    std::stable_sort(FItems.begin(), FItems.end(), [](const auto& a, const auto& b) { return a->Index < b->Index; });
}

void TFeatureExtractorList::SaveToIni(TIniFile& ini) const {
    for (const auto& item : FItems) item->SaveToIni(ini);
}

void TFeatureExtractorList::SaveToIni(const QString& fileName) const {
    TIniFile ini(fileName);
    SaveToIni(ini);
}

void TFeatureExtractorList::LoadFromIni(const TIniFile& ini) {
    for (const auto& item : FItems) item->LoadFromIni(ini);
    // Sorting waits until the loop is done, because it rearranges the very vector the loop walks
    // through.
    SortByIndex();
}

void TFeatureExtractorList::LoadFromIni(const QString& fileName) {
    const TIniFile ini(fileName);
    LoadFromIni(ini);
}

}  // namespace zentrel
