// The spillover matrix keyword: "n,name1..namen,v11,v12..vnn".
#include "core/text/TextHelpers.h"
#include "fcs/Fcs.h"

namespace zentrel {

namespace {

// The comma-separated items of a spillover text. Numbers are read from a
// single-byte copy (characters outside Latin-1 are no digits anyway), so
// the thousands of matrix values need no conversion each.
class TSpillItems {
public:
    explicit TSpillItems(const QString& text) : FText(text), FBytes(text.toLatin1()) {
        qsizetype start = 0;
        for (qsizetype i = 0; i <= FBytes.size(); ++i) {
            if (i == FBytes.size() || FBytes[i] == ',') {
                FSpans.emplace_back(start, i - start);
                start = i + 1;
            }
        }
    }
    qsizetype size() const { return static_cast<qsizetype>(FSpans.size()); }
    QString Text(qsizetype k) const { return FText.mid(FSpans[k].first, FSpans[k].second); }
    QLatin1StringView Bytes(qsizetype k) const {
        return QLatin1StringView(FBytes.constData() + FSpans[k].first, FSpans[k].second);
    }
    // The number as written; EConvertError when it is none.
    double Value(qsizetype k) const { return ValFloat(Bytes(k)); }
    // The number without blanks around it; 0 when it is none.
    double LenientValue(qsizetype k) const {
        QLatin1StringView bytes = Bytes(k).trimmed();
        try {
            return ValFloat(bytes);
        } catch (const EConvertError&) {
            return 0;
        }
    }

private:
    QString FText;
    QByteArray FBytes;
    std::vector<std::pair<qsizetype, qsizetype>> FSpans;
};

// True when the items hold a count n > 0, n names and n * n values; the
// count is checked in 64 bits before anything is sized by it.
bool HoldsMatrix(const TSpillItems& items, int n) {
    if (n <= 0) return false;
    const int64_t n64 = n;
    return static_cast<int64_t>(items.size()) >= n64 * n64 + n64 + 1;
}

}  // namespace

QString TText::SpilloverSubset(const QString& text, const QStringList& names) {
    const TSpillItems items(text);
    if (items.size() <= 3) return {};
    const int n = IntOf(items.Text(0));
    if (!HoldsMatrix(items, n)) return {};
    std::vector<int> kept;
    for (int i = 0; i < n; ++i)
        if (names.contains(items.Text(1 + i), Qt::CaseInsensitive)) kept.push_back(i);
    if (kept.empty()) return {};
    QStringList result{QString::number(kept.size())};
    for (int i : kept) result.append(items.Text(1 + i));
    for (int row : kept)
        for (int column : kept)
            result.append(DoubleText(items.LenientValue(1 + n + qsizetype(row) * n + column)));
    return result.join(u',');
}

void TText::GetSpillover(std::vector<std::vector<double>>& matrix, std::vector<int>& inds) const {
    matrix.clear();
    inds.clear();
    QString text = TrimText(SPILLOVER());
    if (text.isEmpty()) text = TrimText(GetValue(QStringLiteral("SPILL")));
    if (text.isEmpty()) text = TrimText(GetValue(QStringLiteral("SPILOVER")));
    if (text.isEmpty()) return;
    const TSpillItems items(text);
    try {
        const int n = StrToInt(TrimText(items.Text(0)));
        if (!HoldsMatrix(items, n)) return;
        // The names are found among the present parameters, which a deletion
        // has already renumbered: the indices need no further shift.
        const TNames shortNames = ShortNames();
        std::vector<int> found(n);
        for (int k = 0; k < n; ++k) {
            found[k] = IndexByName(shortNames, items.Text(1 + k));
            if (found[k] < 0) return;
        }
        std::vector<std::vector<double>> values(n, std::vector<double>(n));
        for (int row = 0; row < n; ++row) {
            for (int column = 0; column < n; ++column)
                values[row][column] = items.Value(1 + n + qsizetype(row) * n + column);
            values[row][row] = 1;
        }
        matrix = std::move(values);
        inds = std::move(found);
    } catch (const EConvertError&) {
    }
}

}  // namespace zentrel
