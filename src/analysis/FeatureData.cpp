#include "analysis/FeatureData.h"

#include "analysis/FeatureExtractorList.h"
#include "analysis/FeatureRegistry.h"
#include "core/streams/Streamtools.h"

namespace zentrel {

namespace {

// The fewest bytes a feature-data stream takes: version, id and length.
constexpr int64_t MinItemBytes = 4 + 8 + 8;
// Filter lists nested in version-1 items nest no deeper than this.
constexpr int MaxNesting = 8;

[[noreturn]] void RaiseReadError() { throw EReadError(QStringLiteral("Stream Read Error")); }

void ReadExactly(TStream& st, void* buffer, int64_t count) {
    if (count < 0 || count > st.BytesLeft() || st.Read(buffer, count) != count) RaiseReadError();
}

// An item count that must fit the bytes left at MinItemBytes an item.
int32_t ReadItemCount(TStream& st) {
    const int32_t count = ReadInt32(st);
    if (count < 0 || count * MinItemBytes > st.BytesLeft()) RaiseReadError();
    return count;
}

}  // namespace

std::unique_ptr<TFeatureData> TFeatureData::CreateCopy(const TFeatureData& fp) {
    auto copy = std::make_unique<TFeatureData>();
    copy->CopyParsFrom(fp);
    copy->Data = fp.Data;
    return copy;
}

std::unique_ptr<TFeatureData> TFeatureData::CreateFromStream(TStream& st) {
    auto fp = std::make_unique<TFeatureData>();
    fp->LoadFromStream(st);
    return fp;
}

void TFeatureData::CopyParsFrom(const TFeatureData& fp) {
    FeatureID = fp.FeatureID;
    Pars.Clear();
    if (fp.Pars.Size() > 0) Pars.WriteBuffer(fp.Pars.Memory(), fp.Pars.Size());
}

bool TFeatureData::Equal(const TFeatureData& fp) const {
    return FeatureID == fp.FeatureID && Pars.Bytes() == fp.Pars.Bytes();
}

void TFeatureData::SaveToStream(TStream& st) const {
    WriteInt32(st, 2);
    st.WriteBuffer(&FeatureID, sizeof(FeatureID));
    WriteInt64(st, Pars.Size());
    if (Pars.Size() > 0) st.WriteBuffer(Pars.Memory(), Pars.Size());
    WriteDoubleArray(st, Data);
}

void TFeatureData::LoadFromStream(TStream& st) { LoadFromStream(st, 0); }

void TFeatureData::LoadFromStream(TStream& st, int depth) {
    const int32_t version = ReadInt32(st);
    ReadExactly(st, &FeatureID, sizeof(FeatureID));
    int64_t length = 0;
    ReadExactly(st, &length, sizeof(length));
    if (length < 0 || length > st.BytesLeft()) RaiseReadError();
    Pars.Clear();
    if (length > 0) {
        Pars.SetSize(length);
        ReadExactly(st, Pars.Memory(), length);
        Pars.SetPosition(0);
    }
    if (version == 1) {
        if (depth >= MaxNesting) RaiseReadError();
        TFeatureDataList filters;
        filters.LoadItems(st, depth + 1);
        if (TFeatureExtractorList* registered = RegisteredFilters()) registered->ApplyData(filters);
        uint8_t skipped = 0;
        ReadExactly(st, &skipped, 1);
    }
    LoadDoubleArray(st, Data);
}

TFeatureData& TFeatureDataList::Add(std::unique_ptr<TFeatureData> item) {
    FItems.push_back(std::move(item));
    return *FItems.back();
}

int TFeatureDataList::Size() const {
    int size = 0;
    for (const auto& item : FItems) size += item->Size();
    return size;
}

TDoubleVector TFeatureDataList::AsOneVector() const {
    TDoubleVector all;
    all.reserve(static_cast<size_t>(Size()));
    for (const auto& item : FItems) all.insert(all.end(), item->Data.begin(), item->Data.end());
    return all;
}

TSingleVector TFeatureDataList::AsOneSingleVector() const {
    const TDoubleVector all = AsOneVector();
    return TSingleVector(all.begin(), all.end());
}

TFeatureData* TFeatureDataList::GetFeatureData(TFeatureID ID) const {
    const int i = IndexOf(ID);
    return i < 0 ? nullptr : FItems[static_cast<size_t>(i)].get();
}

int TFeatureDataList::IndexOf(TFeatureID ID) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->FeatureID == ID) return static_cast<int>(i);
    return -1;
}

void TFeatureDataList::Copy(const TFeatureDataList& list) {
    if (&list == this) return;
    FItems.clear();
    for (const auto& item : list.FItems) FItems.push_back(TFeatureData::CreateCopy(*item));
}

void TFeatureDataList::SaveToStream(TStream& st) const {
    WriteInt32(st, 11);
    WriteInt32(st, Count());
    for (const auto& item : FItems) item->SaveToStream(st);
}

void TFeatureDataList::LoadItems(TStream& st, int depth) {
    const int32_t count = ReadItemCount(st);
    for (int32_t i = 0; i < count; ++i) {
        auto item = std::make_unique<TFeatureData>();
        item->LoadFromStream(st, depth);
        Add(std::move(item));
    }
}

void TFeatureDataList::LoadFromStream(TStream& st, TClassifierPars& cpars) {
    Clear();
    const int64_t start = st.Position();
    VersionOld = ReadInt32(st);
    if (VersionOld == 6) return;
    if (VersionOld <= 5) {
        st.SetPosition(start);
        TFeatureset old;
        old.LoadFromStream(st);
        ConvertFromOld(old, cpars);
        return;
    }
    if (VersionOld <= 10) {
        cpars.PCAReduction = ReadInt32(st);
        cpars.PCACount = ReadInt32(st);
        cpars.PCAPercent = ReadDouble(st);
        if (VersionOld >= 8) {
            cpars.Reduction = ReadByte(st) != 0;
            cpars.Resolution = ReadDouble(st);
            cpars.Correlation = ReadDouble(st);
            cpars.MaxParNumber = ReadInt32(st);
        }
        if (VersionOld >= 9) cpars.NormalizeColumns = ReadByte(st) != 0;
    }
    LoadItems(st, 0);
}

void TFeatureDataList::LoadFromStream(TStream& st) {
    TClassifierPars discarded;
    LoadFromStream(st, discarded);
}

void TFeatureDataList::ConvertFromOld(const TFeatureset& old, TClassifierPars& cpars) {
    cpars.PCAReduction = old.PCAReduction;
    cpars.PCACount = old.PCACount;
    cpars.PCAPercent = old.PCAPercent;
    cpars.Reduction = false;
    cpars.Resolution = 0.5;
    cpars.Correlation = 0.9;
    cpars.MaxParNumber = 0;
    cpars.NormalizeColumns = true;
    const std::pair<TFeature, QString> kinds[] = {{TFeature::fZernike, ZernikeIdText},
                                                  {TFeature::fHaralick, HaralickIdText},
                                                  {TFeature::fTembrook, TembrookIdText}};
    for (const auto& [feature, idText] : kinds) {
        if (!old.Features.Contains(feature)) continue;
        auto item = std::make_unique<TFeatureData>();
        item->FeatureID = FeatureIdFromText(idText);
        Add(std::move(item));
    }
    if (old.HistogramEqualization) AddHistoEqualization();
}

void TFeatureDataList::AddHistoEqualization() {
    TFeatureExtractorList* filters = RegisteredFilters();
    if (!filters) return;
    if (TFeatureExtractor* member = filters->Extractor(HistoEqualizationIdText)) member->Checked = true;
}

}  // namespace zentrel
