// Queries and edits of parameter keywords: "$P" + n + suffix, and the vendor
// forms "P" + n + suffix and "#P" + n + suffix.
#include <algorithm>

#include "fcs/Fcs.h"

namespace zentrel {

namespace {

// The pieces of a key: "$P12N" gives "$P", 12 and "N". A key without digits is all prefix.
struct TKeyParts {
    QString prefix;  // up to the digits
    int number = -1;
    QString suffix;  // behind the digits
};

// Splits a key around its first run of ASCII digits; number -1 without
// digits or when the run does not fit an int.
TKeyParts SplitAtDigits(const QString& key) {
    TKeyParts parts;
    qsizetype first = 0;
    while (first < key.size() && !(key[first] >= u'0' && key[first] <= u'9')) ++first;
    qsizetype last = first;
    int64_t number = 0;
    while (last < key.size() && key[last] >= u'0' && key[last] <= u'9') {
        // The cap keeps a long run of digits from overflowing. It lies above the int range, so
        // such a run still ends as number -1.
        number = std::min<int64_t>(number * 10 + (key[last].unicode() - u'0'), int64_t(1) << 40);
        ++last;
    }
    parts.prefix = key.left(first);
    parts.suffix = key.mid(last);
    if (last > first && number <= std::numeric_limits<int>::max()) parts.number = int(number);
    return parts;
}

}  // namespace

// Returns the parameter number counted from 1, or 0 with both strings empty when the key is of
// another shape: "#P3Label" gives 3, "$PAR" and "$P0N" give 0. The prefix comes back as written,
// so that DeleteParam can rebuild the key with another number.
int TText::ParKey(const QString& key, QString& prefix, QString& suffix) {
    prefix.clear();
    suffix.clear();
    TKeyParts parts = SplitAtDigits(key);
    const QString& p = parts.prefix;
    bool shape = (p.size() == 1 && p[0].toUpper() == u'P') ||
                 (p.size() == 2 && (p[0] == u'$' || p[0] == u'#') && p[1].toUpper() == u'P');
    if (!shape || parts.number <= 0) return 0;
    prefix = parts.prefix;
    suffix = parts.suffix;
    return parts.number;
}

// An empty list stands for all parameters. The indices count from 0.
QStringList TText::ParNameList(const std::vector<int>& parList) const {
    QStringList names;
    if (parList.empty()) {
        const int count = ParCount();
        for (int i = 0; i < count; ++i) names.append(ParShortName(i));
    }
    for (int i : parList) names.append(ParShortName(i));
    return names;
}

// Joins the names that add something: short "FL1-A", long "CD4" and label "NA" give "FL1-A / CD4".
// A label "NA" in any case counts as none.
QString TText::ParSomeName(int n) const {
    const QString shortName = ParShortName(n);
    const QString longName = ParLongName(n);
    const QString label = ParLabel(n);
    QString result = shortName;
    if (!longName.isEmpty() && longName != shortName) result += QStringLiteral(" / ") + longName;
    if (!label.isEmpty() && label.compare(u"NA", Qt::CaseInsensitive) != 0 && label != shortName &&
        label != longName)
        result += QStringLiteral(" : ") + label;
    return result;
}

// Lists each suffix once, in the order of first appearance. "#P" keys are left out, and suffixes
// that differ only in case are listed separately.
QStringList TText::ParOfParNames() const {
    QStringList suffixes;
    for (const TPair& pair : Pairs()) {
        TKeyParts parts = SplitAtDigits(pair.first);
        const QString prefix = parts.prefix.toUpper();
        if (parts.number >= 0 && (prefix == u"$P" || prefix == u"P") &&
            !suffixes.contains(parts.suffix))
            suffixes.append(parts.suffix);
    }
    return suffixes;
}

// K is the number as written in the key, from 1 for the first parameter. Only "$P" keys can match,
// since GetParNum gives -1 for the vendor forms.
QStringList TText::GetKeysWithIndexK(int K) const {
    QStringList keys;
    if (K < 0) return keys;  // GetParNum's "no number"
    for (const TPair& pair : Pairs())
        if (GetParNum(pair.first) == K) keys.append(pair.first);
    return keys;
}

// Here K = 0 selects the "$P" keys without digits, such as "$PAR", unlike in GetKeysWithIndexK.
std::vector<std::pair<QString, QString>> TText::GetKeysAndTextByIndexK(int K) const {
    std::vector<std::pair<QString, QString>> result;
    for (const TKeyTextValue& item : GetKeysTextAndValuesByIndexK(K))
        result.emplace_back(item.Key, item.Text);
    return result;
}

int TText::KeyIndex(const QString& key) const {
    for (int i = 0; i < count(); ++i)
        if (Key(i).compare(key, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

namespace {

template <typename Pick>
QString FirstContaining(const std::vector<TOrderedDictionary::TPair>& pairs, const QString& part,
                        bool ignoreCase, Pick pick) {
    // Every string contains the empty one, so without this test the first pair would be returned.
    if (part.isEmpty()) return {};
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (const auto& pair : pairs)
        if (pick(pair).contains(part, cs)) return pick(pair);
    return {};
}

}  // namespace

QString TText::FindFirstKeyContaining(const QString& substring, bool ignoreCase) const {
    return FirstContaining(Pairs(), substring, ignoreCase, [](const TPair& p) { return p.first; });
}

QString TText::FindFirstValueContaining(const QString& substring, bool ignoreCase) const {
    return FirstContaining(Pairs(), substring, ignoreCase, [](const TPair& p) { return p.second; });
}

// The values of all keywords are searched, not just parameter names, and the whole value is
// returned: a first match in "FSC-A" gives "FSC-A".
QString TText::FindFS() const { return FindFirstValueContaining(QStringLiteral("FS"), true); }
QString TText::FindSS() const { return FindFirstValueContaining(QStringLiteral("SS"), true); }

// Only the presence of such a key counts, neither its value nor whether its number lies within
// ParCount.
bool TText::HasPnDataTypeKey() const {
    return std::any_of(Pairs().begin(), Pairs().end(), [](const TPair& pair) {
        TKeyParts parts = SplitAtDigits(pair.first.toUpper());
        return parts.prefix == u"$P" && parts.number > 0 && parts.suffix == u"DATATYPE";
    });
}

// Ind may equal count(), which inserts at the end. The index is checked even when an empty value
// turns the call into a removal.
void TText::InsertAt(int Ind, const QString& key, const QString& value) {
    if (Ind < 0 || Ind > count()) throw Exception(QStringLiteral("Index %1 out of bounds").arg(Ind));
    if (value.isEmpty())
        Remove(key);
    else
        Insert(Ind, key, value);
}

// The new number follows par_Count_after, not "$PAR": from 4 it writes the keys of parameter 5,
// sets "$PAR" to 5 and gives pars a fifth entry. ParKeyName counts from 0, hence k - 1.
void TText::AddPar(const QString& ParName, bool IsLog) {
    const int k = par_Count_after + 1;
    Add(ParKeyName(k - 1, QStringLiteral("B")), QStringLiteral("32"));
    Add(ParKeyName(k - 1, QStringLiteral("R")), QStringLiteral("0"));
    Add(ParKeyName(k - 1, QStringLiteral("N")), ParName);
    Add(ParKeyName(k - 1, QStringLiteral("D")),
        IsLog ? QStringLiteral("Logarithmic,7,1.0") : QStringLiteral("Linear, 0,0"));
    SetPAR(k);
    par_Count_after = k;
    pars.resize(k);
}

// Adds parameter aparcount + 1 next to the first key found for number aparcount, or at the end
// when p is below 1. With 4 the new keys belong to parameter 5.
void TText::AddTip(int aparcount) {
    const QString marker = QStringLiteral("P%1").arg(aparcount);
    int p = count() - 1;
    for (int i = 0; i < count(); ++i) {
        if (Key(i).startsWith(marker, Qt::CaseInsensitive) ||
            Key(i).mid(1).startsWith(marker, Qt::CaseInsensitive)) {
            p = i;
            break;
        }
    }
    const std::pair<QString, QString> keys[] = {
        {ParKeyName(aparcount, QStringLiteral("B")), QStringLiteral("16")},
        {ParKeyName(aparcount, QStringLiteral("R")), QStringLiteral("1024")},
        {ParKeyName(aparcount, QStringLiteral("N")), QStringLiteral("TIP")}};
    // Each insertion uses the same place and pushes the earlier ones back, so the keys end up in
    // the order N, R, B.
    for (const auto& [key, value] : keys) {
        if (p < 1)
            Add(key, value);
        else
            Insert(p + 1, key, value);
    }
    SetPAR(aparcount + 1);
}

// Takes n from 0 and ignores one out of range. With n = 1, "$P2N" disappears, "$P3N" becomes
// "$P2N" and "#P4Label" becomes "#P3Label". The pairs are rebuilt in a separate list because a
// renamed key could meet one that has not moved yet.
void TText::DeleteParam(int n) {
    // Read before Clear, which also removes the "$PAR" that ParCount relies on.
    const int count = ParCount();
    if (n < 0 || n >= count) return;
    const int removed = n + 1;
    std::vector<TPair> kept;
    for (const TPair& pair : Pairs()) {
        QString prefix, suffix;
        const int number = ParKey(pair.first, prefix, suffix);
        if (number == removed) continue;
        if (number > removed)
            kept.emplace_back(prefix + QString::number(number - 1) + suffix, pair.second);
        else
            kept.push_back(pair);
    }
    Clear();
    for (const TPair& pair : kept) Add(pair.first, pair.second);
    if (n < static_cast<int>(pars.size())) pars.erase(pars.begin() + n);
    par_Count_after = std::max(0, par_Count_after - 1);
    SetPAR(count - 1);
    NoteDeletedPar(n);
}

// Each entry is an index as it stood at that deletion, so the list must be read in order: 1, 1
// means the second and third of the original parameters.
void TText::NoteDeletedPar(int n) { DeletedPars.push_back(n); }

}  // namespace zentrel
