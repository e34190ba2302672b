/*
 * Holds plates that differ in content hash and flattens their checked samples into arrays and
 * matrices for classification. The flat views are built on GetSampleList, so a position in it is
 * also the row in the feature matrices while plates and check marks stay unchanged. The sample
 * pointers handed out remain owned by the plates. MoveList and LoadFromStream both bring plates in
 * through Add, so duplicates are refused there too.
 */
#include "analysis/plates/PlateList.h"

#include "chart/colours/ColorSets.h"
#include "core/streams/Streamtools.h"
#include "analysis/plates/CheckedReads.h"

#include <QCryptographicHash>
#include <algorithm>

namespace zentrel {

namespace {

// A plate stream holds at least its version.
constexpr int64_t SmallestPlateStream = 4;

}  // namespace

int TPlateList::Add(std::unique_ptr<TPlate>& aPlate) {
    // The checks come before the move, so a refused plate is still in aPlate for the caller.
    if (!aPlate || IsPlateIn(aPlate->Hash())) return -1;
    TPlate& plate = TDBList<TPlate>::Add(std::move(aPlate));
    // Count already includes the new plate, so the first one gets colour 0.
    plate.SetColor(ColorSet28B(Count() - 1));
    return Count() - 1;
}

bool TPlateList::IsPlateIn(const QByteArray& PlateHash) const {
    // TPlate::Hash covers the device, date, barcode and sample coordinates; plates that differ
    // only in name or image count as the same.
    return std::any_of(begin(), end(), [&PlateHash](const auto& p) { return p->Hash() == PlateHash; });
}

bool TPlateList::Belongs(const TPlate* aPlate) const {
    return std::any_of(begin(), end(), [aPlate](const auto& p) { return p.get() == aPlate; });
}

void TPlateList::DeletePlate(const TPlate* aPlate) {
    for (int i = 0; i < Count(); ++i)
        if (GetList(i) == aPlate) return Delete(i);
}

void TPlateList::MoveList(TPlateList& aList) {
    // Going backwards keeps the lower indexes valid while plates leave. From A, B, C with B
    // refused, C moves first, B returns to index 1, then A moves, leaving B.
    for (int i = aList.Count() - 1; i >= 0; --i) {
        std::unique_ptr<TPlate> plate = aList.Extract(i);
        if (Add(plate) < 0) aList.Insert(i, std::move(plate));
    }
}

void TPlateList::Clear() {
    TDBList<TPlate>::Clear();
    cname.clear();
}

int TPlateList::FileCount() const {
    int n = 0;
    for (const auto& p : *this) n += p->Count();
    return n;
}

int TPlateList::SelTotal() const {
    int n = 0;
    for (const auto& p : *this) n += p->SelCount();
    return n;
}

int TPlateList::GetMinSelSampleDimention() const {
    if (Count() == 0) return 0;
    int smallest = GetList(0)->GetMinSelSampleDimention();
    for (const auto& p : *this) smallest = std::min(smallest, p->GetMinSelSampleDimention());
    return smallest;
}

void TPlateList::SetClass(int32_t n) {
    for (const auto& p : *this) p->SetClass(n);
}

void TPlateList::SetOnGetNameOfClass(const TOnGetNameOfClass& Value) {
    for (const auto& p : *this) p->OnGetNameOfClass = Value;
}

std::vector<TSample*> TPlateList::GetSampleList() const {
    std::vector<TSample*> samples;
    for (const auto& p : *this)
        for (const auto& s : *p)
            if (s->Checked) samples.push_back(s.get());
    return samples;
}

std::vector<TSample*> TPlateList::GetDeclassifiedSampleList() const {
    std::vector<TSample*> samples = GetSampleList();
    std::erase_if(samples, [](const TSample* s) { return !s->ModelName.isEmpty(); });
    return samples;
}

std::vector<TSample*> TPlateList::GetSamplesOfClass(int32_t n) const {
    std::vector<TSample*> samples = GetSampleList();
    std::erase_if(samples, [n](const TSample* s) { return s->ClassN != n; });
    // With five checked samples, two of them of class n, the result is two pointers and three
    // nulls, so callers must test each entry.
    samples.resize(size_t(SelTotal()), nullptr);
    return samples;
}

std::vector<QImage> TPlateList::GetThumbsOfClass(int32_t n) const {
    std::vector<QImage> thumbs;
    for (TSample* s : GetSampleList())
        if (s->ClassN == n) thumbs.push_back(s->Thumb().AsBitmap());
    return thumbs;
}

int TPlateList::AbsIndex(int32_t aClass, int IndexInClass) const {
    const std::vector<TSample*> samples = GetSampleList();
    int inClass = 0;
    // The counter advances only on a class match. For classes 2, 1, 2, 2, asking for class 2 and
    // index 1 passes position 0, skips 1 and answers 2.
    for (size_t i = 0; i < samples.size(); ++i)
        if (samples[i]->ClassN == aClass && inClass++ == IndexInClass) return int(i);
    return -1;
}

bool TPlateList::SampleExists(const TSample* Sample) const {
    // Compares addresses without looking into Sample; unchecked samples count too.
    for (const auto& p : *this)
        if (std::any_of(p->begin(), p->end(), [Sample](const auto& s) { return s.get() == Sample; })) return true;
    return false;
}

void TPlateList::Declassify() {
    // Unchecked samples are emptied as well, and ClassN keeps its value.
    for (const auto& p : *this)
        for (const auto& s : *p) {
            s->ModelName.clear();
            s->NNClass.clear();
            s->OneHot.clear();
        }
}

TDoubleMatrix TPlateList::GetFeatureMatrix() const {
    TDoubleMatrix m;
    for (TSample* s : GetSampleList()) m.push_back(s->FeaturesNew.AsOneVector());
    return m;
}

TSingleMatrix TPlateList::GetFeatureSingleMatrix() const {
    TSingleMatrix m;
    for (TSample* s : GetSampleList()) m.push_back(s->FeaturesNew.AsOneSingleVector());
    return m;
}

QByteArray TPlateList::Hash() const {
    const int64_t count = Count();
    QByteArray buffer(reinterpret_cast<const char*>(&count), sizeof count);
    for (const auto& p : *this) {
        // The flag makes TPlate::Hash skip unchecked samples; it goes off again because IsPlateIn
        // compares hashes through the same method.
        p->CheckedOnlyHash = true;
        buffer += p->Hash();
        p->CheckedOnlyHash = false;
    }
    return QCryptographicHash::hash(buffer, QCryptographicHash::Md5).toHex();
}

void TPlateList::SaveToStream(TStream& Stream) const {
    WriteInt32(Stream, StreamVersion);
    WriteStringAsAnsi(Stream, cname);
    WriteInt32(Stream, Count());
    for (const auto& p : *this) p->SaveToStream(Stream, false);
}

void TPlateList::LoadFromStream(TStream& Stream) {
    Clear();
    Take<int32_t>(Stream);
    cname = ReadAnsiString(Stream);
    const int32_t n = Take<int32_t>(Stream);
    // Bounds the count by the bytes that remain: with 10 bytes left, at most 2 plates can follow.
    if (n < 0 || n > Stream.BytesLeft() / SmallestPlateStream)
        throw EReadError(QStringLiteral("Stream Read Error: damaged plate count %1").arg(n));
    for (int32_t i = 0; i < n; ++i) {
        auto plate = std::make_unique<TPlate>();
        plate->LoadFromStream(Stream);
        // A refused duplicate is freed at the end of this pass, so Count may end up below n.
        Add(plate);
    }
}

}  // namespace zentrel
