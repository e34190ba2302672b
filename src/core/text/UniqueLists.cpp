/*
 * Keeps values unique by searching the whole list before each append, so the order of first
 * arrival is kept and the cost of an Add grows with the list. In TUniqueList, texts and objects
 * lie in two parallel lists that must change together, and every addition goes through AddObject.
 */
#include "core/text/UniqueLists.h"

#include <QTreeWidgetItem>
#include <algorithm>

namespace zentrel {

namespace {

char16_t FoldAsciiCase(char16_t c) {
    // Letters outside A to Z stay as they are, so "Ä" and "ä" remain different lines.
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool EqualLines(const QString& a, const QString& b, bool caseIndifferent) {
    if (!caseIndifferent) return a == b;
    // std::equal reads as many characters from b as a has, so the lengths must match first.
    if (a.size() != b.size()) return false;
    return std::equal(a.begin(), a.end(), b.begin(), [](QChar x, QChar y) {
        return FoldAsciiCase(x.unicode()) == FoldAsciiCase(y.unicode());
    });
}

}  // namespace

int TUniqueList::IndexOf(const QString& S) const {
    for (int i = 0; i < Count(); ++i)
        if (EqualLines(FStrings[i], S, FCaseIndifferent)) return i;
    return -1;
}

int TUniqueList::AddObject(const QString& S, const QVariant& AObject) {
    if (IndexOf(S) >= 0) return -1;
    FStrings.append(S);
    FObjects.push_back(AObject);
    return Count() - 1;
}

void TUniqueList::AddStrings(const TUniqueList& Strings) {
    for (int i = 0; i < Strings.Count(); ++i) AddObject(Strings.Strings(i), Strings.Objects(i));
}

void TUniqueList::AddStrings(const QStringList& Strings) {
    for (const QString& line : Strings) Add(line);
}

void TUniqueList::SetCaseIndifferent(bool value) {
    if (value == FCaseIndifferent) return;
    FCaseIndifferent = value;
    // Lines that differ without regard to case also differ exactly, so turning the option off
    // needs no rebuild.
    if (!value || Count() == 0) return;
    TUniqueList copy(false);
    copy.FStrings = FStrings;
    copy.FObjects = FObjects;
    Clear();
    // Adds the lines again under the new rule, already set above: "Ab", "ab" leaves "Ab" with its
    // own object.
    AddStrings(copy);
}

void TUniqueList::Clear() {
    FStrings.clear();
    FObjects.clear();
}

int TUniqueIntList::Add(int32_t Value) {
    auto found = std::find(FItems.begin(), FItems.end(), Value);
    if (found != FItems.end()) return static_cast<int>(found - FItems.begin());
    FItems.push_back(Value);
    return Count() - 1;
}

void TUniqueDoubleList::Add(double d) {
    // Searches only the used entries; the spare ones hold 0.0 and would make a first 0.0 look
    // present.
    if (std::find(v.begin(), v.begin() + fcount, d) != v.begin() + fcount) return;
    if (fcount == Capacity()) v.resize(v.size() + 10);
    v[static_cast<size_t>(fcount++)] = d;
}

void AddNamesToUniqueList(TUniqueList& list, const QStringList& strings) {
    for (const QString& line : strings) {
        const qsizetype equals = line.indexOf(u'=');
        list.Add(equals < 0 ? QString() : line.left(equals));
    }
}

QString TreeNodePath(const QTreeWidgetItem* node, const QString& separator) {
    QString path;
    for (; node != nullptr; node = node->parent()) path.prepend(separator + node->text(0));
    return path;
}

}  // namespace zentrel
