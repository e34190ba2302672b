#pragma once
// A map from text keys to text values that remembers the order of first
// insertion. Keys compare exactly (case-sensitive). Adding an existing key
// replaces its value in place; a missing key reads as the empty text.

#include <QHash>
#include <QString>
#include <utility>
#include <vector>

namespace zentrel {

class TOrderedDictionary {
public:
    using TPair = std::pair<QString, QString>;

    void Add(const QString& key, const QString& value);
    QString GetValue(const QString& key) const;
    void SetValue(const QString& key, const QString& value) { Add(key, value); }
    bool ContainsKey(const QString& key) const { return FIndex.contains(key); }
    // Removes the key; false when it was not present.
    bool Remove(const QString& key);
    // Puts the pair at position index (0 .. count), the others keeping their
    // order; an existing pair of the key is moved there.
    void Insert(int index, const QString& key, const QString& value);
    void Clear();

    int count() const { return static_cast<int>(FPairs.size()); }
    const QString& Key(int index) const { return FPairs[index].first; }
    const QString& ValueAt(int index) const { return FPairs[index].second; }
    const std::vector<TPair>& Pairs() const { return FPairs; }
    // Position of the key, -1 when absent.
    int IndexOf(const QString& key) const { return FIndex.value(key, -1); }

private:
    void Reindex();

    std::vector<TPair> FPairs;
    QHash<QString, int> FIndex;
};

}  // namespace zentrel
