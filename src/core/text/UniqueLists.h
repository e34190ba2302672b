#pragma once
// Lists that never hold a value twice: texts with an attached object, Int32
// values and Doubles.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <vector>

class QTreeWidgetItem;

namespace zentrel {

// A string list without repeated lines. When CaseIndifferent, lines that differ
// only in the case of the letters a to z count as equal; every other character
// is compared exactly.
class TUniqueList {
public:
    explicit TUniqueList(bool aCaseIndifferent = false) : FCaseIndifferent(aCaseIndifferent) {}

    // Adds S with AObject unless an equal line is present; returns the new
    // line's index, or -1 when nothing was added.
    int AddObject(const QString& S, const QVariant& AObject);
    int Add(const QString& S) { return AddObject(S, QVariant()); }
    void AddStrings(const TUniqueList& Strings);
    void AddStrings(const QStringList& Strings);

    bool CaseIndifferent() const { return FCaseIndifferent; }
    // Turning it on keeps only the first of lines that now count as equal.
    void SetCaseIndifferent(bool value);

    int Count() const { return static_cast<int>(FStrings.size()); }
    const QString& Strings(int i) const { return FStrings[i]; }
    const QVariant& Objects(int i) const { return FObjects[static_cast<size_t>(i)]; }
    const QStringList& Lines() const { return FStrings; }
    int IndexOf(const QString& S) const;
    void Clear();

private:
    bool FCaseIndifferent;
    QStringList FStrings;
    std::vector<QVariant> FObjects;
};

// A list of Int32 without repeats.
class TUniqueIntList {
public:
    // The index of Value; appended first when it is not present.
    int Add(int32_t Value);
    int Count() const { return static_cast<int>(FItems.size()); }
    int32_t operator[](int i) const { return FItems[static_cast<size_t>(i)]; }

private:
    std::vector<int32_t> FItems;
};

// Doubles without repeats by exact equality (every NaN added is kept). The
// storage starts at 10 entries and grows by 10 whenever it is full.
class TUniqueDoubleList {
public:
    void Add(double d);
    int Count() const { return fcount; }
    double Items(int i) const { return v[static_cast<size_t>(i)]; }
    int Capacity() const { return static_cast<int>(v.size()); }

private:
    std::vector<double> v;
    int fcount = 0;
};

// Adds the name part (the text before the first "=", empty when there is
// none) of every line.
void AddNamesToUniqueList(TUniqueList& list, const QStringList& strings);

// The separator and the text (column 0) of every node from the root down to
// this one: "/Root/Child/Leaf"; empty for no node.
QString TreeNodePath(const QTreeWidgetItem* node, const QString& separator);

}  // namespace zentrel
