#pragma once
// Reading the clustering reference files (comma-separated numbers, one row a
// line) written by tests/fixtures/clustering/make_references.py, and
// comparing partitions whatever their label numbers.

#include "../../common/TestSupport.h"
#include "platform/numerics/MatrixTypes.h"

#include <QFile>
#include <QStringList>
#include <map>

namespace zentrel::test {

inline TDoubleMatrix ReadCsvMatrix(const QString& name) {
    QFile file(FixturePath(QStringLiteral("clustering/") + name));
    TDoubleMatrix rows;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return rows;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.trimmed().isEmpty()) continue;
        TDoubleVector row;
        for (const QByteArray& cell : line.split(',')) row.push_back(cell.toDouble());
        rows.push_back(row);
    }
    return rows;
}

inline TIntVector ToLabels(const TDoubleVector& row) { return TIntVector(row.begin(), row.end()); }

// True when a and b put the same samples together.
inline bool SamePartition(const TIntVector& a, const TIntVector& b) {
    if (a.size() != b.size()) return false;
    std::map<int32_t, int32_t> ab, ba;
    for (size_t i = 0; i < a.size(); ++i) {
        if (ab.emplace(a[i], b[i]).first->second != b[i] || ba.emplace(b[i], a[i]).first->second != a[i]) return false;
    }
    return true;
}

}  // namespace zentrel::test
