/*
 * Parses cluster labels line by line into a vector the caller has already sized, undoing the
 * labels stored so far when a line is invalid.
 */
#include "analysis/clustering/ClusterLabels.h"

#include <QList>
#include <algorithm>

namespace zentrel {

bool ReadClusterLabels(const QByteArray& text, TIntVector& labels, int32_t& kn, int& BadLine) {
    kn = 0;
    BadLine = 0;
    QList<QByteArray> lines = text.split('\n');
    // Splitting "1\n2\n" yields a third, empty piece, which would otherwise be rejected as a bad
    // line.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    const size_t n = std::min(labels.size(), static_cast<size_t>(lines.size()));
    int32_t largest = -1;
    for (size_t j = 0; j < n; ++j) {
        bool ok = false;
        const int32_t label = lines[qsizetype(j)].trimmed().toInt(&ok);
        if (!ok || label < 0) {
            BadLine = static_cast<int>(j) + 1;
            std::fill(labels.begin(), labels.end(), 0);
            return false;
        }
        labels[j] = label;
        largest = std::max(largest, label);
    }
    kn = largest + 1;
    return true;
}

}  // namespace zentrel
