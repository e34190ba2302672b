#pragma once
// A map from text keys to text values that remembers the order of first
// insertion. Keys compare without regard to the case of ASCII letters, as
// FCS keyword names do ("$p1n" is "$P1N"); a key keeps the spelling it was
// first added with. Adding an existing key replaces its value in place; a
// missing key reads as the empty text.

#include <QString>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zentrel {

class TOrderedDictionary {
public:
    using TPair = std::pair<QString, QString>;

    void Add(const QString& key, const QString& value);
    QString GetValue(const QString& key) const;
    void SetValue(const QString& key, const QString& value) { Add(key, value); }
    bool ContainsKey(const QString& key) const { return FIndex.count(key) != 0; }
    // Removes the key; false when it was not present.
    bool Remove(const QString& key);
    // Puts the pair at position index (0 .. count), the others keeping their
    // order; an existing pair of the key is moved there.
    void Insert(int index, const QString& key, const QString& value);
    void Clear();
    void Reserve(int size);

    int count() const { return static_cast<int>(FPairs.size()); }
    const QString& Key(int index) const { return FPairs[index].first; }
    const QString& ValueAt(int index) const { return FPairs[index].second; }
    const std::vector<TPair>& Pairs() const { return FPairs; }
    // Position of the key, -1 when absent.
    int IndexOf(const QString& key) const {
        auto found = FIndex.find(key);
        return found == FIndex.end() ? -1 : found->second;
    }

private:
    // Keys are short and looked up often: an unseeded hash of our own is
    // several times faster than Qt's seeded one here. Both fold ASCII
    // letters to upper case.
    struct TKeyHash {
        size_t operator()(const QString& key) const noexcept;
    };
    struct TKeyEqual {
        bool operator()(const QString& a, const QString& b) const noexcept;
    };

    void Reindex();

    std::vector<TPair> FPairs;
    std::unordered_map<QString, int, TKeyHash, TKeyEqual> FIndex;
};

}  // namespace zentrel
