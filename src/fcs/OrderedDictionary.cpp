#include "fcs/OrderedDictionary.h"

#include <algorithm>

namespace zentrel {

void TOrderedDictionary::Add(const QString& key, const QString& value) {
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
    Remove(key);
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
