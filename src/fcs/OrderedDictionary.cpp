#include "fcs/OrderedDictionary.h"

#include <algorithm>

namespace zentrel {

void TOrderedDictionary::Add(const QString& key, const QString& value) {
    auto found = FIndex.constFind(key);
    if (found != FIndex.constEnd()) {
        FPairs[*found].second = value;
        return;
    }
    FIndex.insert(key, count());
    FPairs.emplace_back(key, value);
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
    for (int i = 0; i < count(); ++i) FIndex.insert(FPairs[i].first, i);
}

}  // namespace zentrel
