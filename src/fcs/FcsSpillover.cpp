// The spillover matrix keyword: "n,name1..namen,v11,v12..vnn".
#include "core/text/TextHelpers.h"
#include "fcs/Fcs.h"

namespace zentrel {

namespace {

// True when the items hold a count n > 0, n names and n * n values; the
// count is checked in 64 bits before anything is sized by it.
bool HoldsMatrix(const QStringList& items, int n) {
    if (n <= 0) return false;
    const int64_t n64 = n;
    return static_cast<int64_t>(items.size()) >= n64 * n64 + n64 + 1;
}

}  // namespace

QString TText::SpilloverSubset(const QString& text, const QStringList& names) {
    QStringList items = text.split(u',');
    if (items.size() <= 3) return {};
    const int n = IntOf(items[0]);
    if (!HoldsMatrix(items, n)) return {};
    std::vector<int> kept;
    for (int i = 0; i < n; ++i)
        if (names.contains(items[1 + i], Qt::CaseInsensitive)) kept.push_back(i);
    if (kept.empty()) return {};
    QStringList result{QString::number(kept.size())};
    for (int i : kept) result.append(items[1 + i]);
    for (int row : kept)
        for (int column : kept) result.append(DoubleText(DoubleOf(items[1 + n + qsizetype(row) * n + column])));
    return result.join(u',');
}

void TText::GetSpillover(std::vector<std::vector<double>>& matrix, std::vector<int>& inds) const {
    matrix.clear();
    inds.clear();
    QString text = TrimText(SPILLOVER());
    if (text.isEmpty()) text = TrimText(GetValue(QStringLiteral("SPILL")));
    if (text.isEmpty()) text = TrimText(GetValue(QStringLiteral("SPILOVER")));
    if (text.isEmpty()) return;
    QStringList items = text.split(u',');
    try {
        const int n = StrToInt(TrimText(items[0]));
        if (!HoldsMatrix(items, n)) return;
        std::vector<int> found(n);
        for (int k = 0; k < n; ++k) {
            found[k] = ParIndByName(items[1 + k]);
            if (found[k] < 0) return;
        }
        std::vector<std::vector<double>> values(n, std::vector<double>(n));
        for (int row = 0; row < n; ++row) {
            for (int column = 0; column < n; ++column)
                values[row][column] = ValFloat(items[1 + n + qsizetype(row) * n + column]);
            values[row][row] = 1;
        }
        for (int d : DeletedPars)
            for (int& index : found)
                if (d <= index) --index;
        matrix = std::move(values);
        inds = std::move(found);
    } catch (const EConvertError&) {
    }
}

}  // namespace zentrel
