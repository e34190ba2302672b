/*
 * Keeps the pairs in a vector for their order and a hash index from key to position for fast
 * lookup. Each change must leave both in step: Add extends the index by one entry, while Remove
 * and Insert shift positions and rebuild it.
 */
#include "fcs/OrderedDictionary.h"

#include <algorithm>
#include <cstdint>

namespace zentrel {

namespace {

char16_t FoldedAscii(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c; }

}  // namespace

// FNV-1a over the folded UTF-16 units.
size_t TOrderedDictionary::TKeyHash::operator()(const QString& key) const noexcept {
    uint64_t hash = 14695981039346656037ull;
    for (QChar c : key) {
        // Folding before mixing gives "$p1n" and "$P1N" the same hash; TKeyEqual must fold alike,
        // or equal keys would be missed.
        hash ^= FoldedAscii(c.unicode());
        hash *= 1099511628211ull;
    }
    return static_cast<size_t>(hash);
}

bool TOrderedDictionary::TKeyEqual::operator()(const QString& a, const QString& b) const noexcept {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (FoldedAscii(a[i].unicode()) != FoldedAscii(b[i].unicode())) return false;
    return true;
}

void TOrderedDictionary::Add(const QString& key, const QString& value) {
    // count() is read before the pair is appended, so it is the position the new pair will get.
    auto [slot, added] = FIndex.try_emplace(key, count());
    if (added)
        FPairs.emplace_back(key, value);
    else
        FPairs[slot->second].second = value;
}

void TOrderedDictionary::Reserve(int size) {
    FPairs.reserve(size);
    FIndex.reserve(size);
}

QString TOrderedDictionary::GetValue(const QString& key) const {
    int index = IndexOf(key);
    return index < 0 ? QString() : FPairs[index].second;
}

bool TOrderedDictionary::Remove(const QString& key) {
    int index = IndexOf(key);
    if (index < 0) return false;
    FPairs.erase(FPairs.begin() + index);
    Reindex();
    return true;
}

void TOrderedDictionary::Insert(int index, const QString& key, const QString& value) {
    // Removing first means index counts without the moved key: inserting A at 2 into A, B, C gives
    // B, C, A.
    Remove(key);
    // Clamped after the removal, since the list may just have become shorter.
    index = std::clamp(index, 0, count());
    FPairs.insert(FPairs.begin() + index, TPair(key, value));
    Reindex();
}

void TOrderedDictionary::Clear() {
    FPairs.clear();
    FIndex.clear();
}

void TOrderedDictionary::Reindex() {
    FIndex.clear();
    for (int i = 0; i < count(); ++i) FIndex.emplace(FPairs[i].first, i);
}

}  // namespace zentrel
