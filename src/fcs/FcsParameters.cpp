// Parameter keywords of a TEXT: counting, names and the name maps.
#include <algorithm>
#include <array>
#include <limits>

#include "fcs/Fcs.h"

namespace zentrel {

namespace {

// The number written with the digits at position from; -1 without digits or
// when it does not fit an int.
int DigitRun(const QString& text, qsizetype from, qsizetype* end = nullptr) {
    int64_t number = 0;
    qsizetype i = from;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // number.
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
        number = number * 10 + (text[i].unicode() - u'0');
        // Returns before end is set, so the caller's preset value stays. The 64-bit number cannot
        // overflow before this test.
        if (number > std::numeric_limits<int>::max()) return -1;
        ++i;
    }
    if (end) *end = i;
    return i == from ? -1 : static_cast<int>(number);
}

}  // namespace

// "$P12N" gives 12, while "$PAR" and the vendor form "P12N" give -1. Parameter numbers count from
// 1, but "$P0N" gives 0, so callers have to test the range they need.
int TText::GetParNum(const QString& key) {
    if (key.size() < 2 || key[0] != u'$' || key[1].toUpper() != u'P') return -1;
    return DigitRun(key, 2);
}

// A declared count wins even when the keys disagree with it. Without one, the largest number
// decides: "$P1N" and "$P7N" alone give 7.
int TText::ParCount() const {
    int declared = IntOf(GetValue(QStringLiteral("$PAR")));
    if (declared >= 1) return declared;
    int largest = 0;
    for (const TPair& pair : Pairs()) largest = std::max(largest, GetParNum(pair.first));
    return largest;
}

QString TText::ParShortName(int n) const { return TrimText(PnN(n)); }
QString TText::ParLongName(int n) const { return TrimText(PnS(n)); }

QString TText::ParLabel(int n) const {
    return TrimText(GetValue(QStringLiteral("#P%1Label").arg(n + 1)));
}

// pnum counts from 1 here, unlike the n of ParShortName. The "$P" form goes first, and the "P"
// form is asked only when that is empty.
QString TText::ParOfParValue(int pnum, const QString& ppname) const {
    QString value = GetValue(QStringLiteral("$P%1").arg(pnum) + ppname);
    return value.isEmpty() ? GetValue(QStringLiteral("P%1").arg(pnum) + ppname) : value;
}

TText::TNames TText::ShortNames() const {
    // From the name keys themselves: parameter numbers may be sparse and a
    // damaged count large, and only non-empty names can match.
    TNames names;
    const int count = ParCount();
    for (const TPair& pair : Pairs()) {
        const int n = GetParNum(pair.first);
        // The comparison with the full key lets "$P3N" through but not "$P3NX", which has the same
        // number.
        if (n < 1 || n > count ||
            pair.first.compare(ParKeyName(n - 1, QStringLiteral("N")), Qt::CaseInsensitive) != 0)
            continue;
        QString name = TrimText(pair.second);
        if (!name.isEmpty()) names.emplace_back(n - 1, name);
    }
    // The keys may stand in any order in the TEXT. Sorted by index, the searches below return the
    // lowest matching parameter.
    std::sort(names.begin(), names.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return names;
}

int TText::IndexByShortName(const TNames& shortNames, const QString& pname) {
    if (TrimText(pname).isEmpty()) return -1;
    for (const auto& [index, name] : shortNames)
        if (name.compare(pname, Qt::CaseInsensitive) == 0) return index;
    return -1;
}

// An exact match goes first. After that a short name may be the beginning of pname, so "FL1-A CD4"
// finds "FL1-A"; among several such names the lowest index wins, not the longest name.
int TText::IndexByName(const TNames& shortNames, const QString& pname) {
    int found = IndexByShortName(shortNames, pname);
    if (found >= 0 || TrimText(pname).isEmpty()) return found;
    for (const auto& [index, name] : shortNames)
        if (pname.startsWith(name, Qt::CaseInsensitive)) return index;
    return -1;
}

int TText::ParIndByShortName(const QString& pname) const {
    return IndexByShortName(ShortNames(), pname);
}

int TText::ParIndByName(const QString& pname) const { return IndexByName(ShortNames(), pname); }

// Counts from 1, so that 0 means there is no time parameter.
int TText::TimeParNumber() const {
    return IndexByShortName(ShortNames(), QStringLiteral("Time")) + 1;
}

// Names go in untrimmed, and later lookups are case-sensitive. Without checkDuplicates the last
// parameter of a name wins; with it, an exception leaves the map partly filled.
void TText::FillNameMap(QHash<QString, int>& map, int count, bool checkDuplicates) const {
    map.clear();
    for (int i = 0; i < count; ++i) {
        // A parameter without a name (FCS 2.0 allows it) is left out: it
        // cannot be asked for by name and clashes with no other.
        QString name = PnN(i);
        if (TrimText(name).isEmpty()) continue;
        if (checkDuplicates && map.contains(name))
            throw Exception(QStringLiteral("Duplicate par name ") + name);
        map.insert(name, i);
    }
}

void TText::UpdateNameToIndBefore() { FillNameMap(NameToIndBefore, par_count_before, true); }
void TText::UpdateNameToIndAfter() { FillNameMap(NameToIndAfter, par_Count_after, false); }

namespace {

// Unknown names are skipped and the indices are sorted, so the result does not line up with names
// by position.
std::vector<int> IndicesOf(const QHash<QString, int>& map, const QStringList& names) {
    std::vector<int> result;
    for (const QString& name : names) {
        auto found = map.constFind(name);
        if (found != map.constEnd()) result.push_back(*found);
    }
    std::sort(result.begin(), result.end());
    return result;
}

}  // namespace

// Answers from the map as last filled by UpdateNameToIndBefore.
std::vector<int> TText::NamesToIndsBefore(const QStringList& names) const {
    return IndicesOf(NameToIndBefore, names);
}

std::vector<int> TText::NamesToIndsAfter(const QStringList& names) const {
    return IndicesOf(NameToIndAfter, names);
}

// Removes the "$P" keys numbered 1 to ParCount; "$PAR" and the vendor forms stay. The keys are
// collected first because removing them changes the pairs being walked.
void TText::DeleteAllPars() {
    const int count = ParCount();
    QStringList doomed;
    for (const TPair& pair : Pairs()) {
        int n = GetParNum(pair.first);
        if (n >= 1 && n <= count) doomed.append(pair.first);
    }
    for (const QString& key : doomed) Remove(key);
}

std::vector<TKeyTextValue> TText::GetKeysTextAndValuesByIndexK(int K) const {
    std::vector<TKeyTextValue> result;
    for (const TPair& pair : Pairs()) {
        const QString& key = pair.first;
        if (key.size() < 2 || key[0] != u'$' || key[1].toUpper() != u'P') continue;
        qsizetype end = 2;
        int number = DigitRun(key, 2, &end);
        // Without digits end is still 2 and the number counts as 0, so K = 0 finds "$PAR" with the
        // text "AR".
        if (end == 2) number = 0;
        if (number == K) result.push_back({key, key.mid(end), pair.second});
    }
    return result;
}

// Both indices count from 0: From_n 3 and To_n 0 turn "$P4S" into "$P1S". Vendor forms such as
// "P4DISPLAY" are not copied.
void TText::CopyParFrom(const TText& text, int From_n, int To_n) {
    if (&text == this) throw Exception(QStringLiteral("Cannot copy Text Serment to itself"));
    for (const TKeyTextValue& item : text.GetKeysTextAndValuesByIndexK(From_n + 1))
        Add(ParKeyName(To_n, item.Text), item.Value);
}

// True only for integer list data in ascending byte order with one bit width for all parameters.
// Mask and BytesPerPar are set from the first parameter on success and stay untouched otherwise.
bool TText::DataDoNotNeedConversion() {
    static constexpr std::array<int, 8> kAscending{1, 2, 3, 4, 5, 6, 7, 8};
    if (MixedDataType || DataType != 'I' || Mode != 'L' || ByteOrd != kAscending || pars.empty())
        return false;
    const int bits = pars.front().bits;
    if (!std::all_of(pars.begin(), pars.end(), [&](const TPar& p) { return p.bits == bits; }))
        return false;
    Mask = pars.front().mask;
    BytesPerPar = pars.front().bytes;
    return true;
}

}  // namespace zentrel
