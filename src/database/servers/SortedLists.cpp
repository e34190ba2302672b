/*
 * Orders, searches and extends text lists by one case-insensitive comparison, and splits
 * "name=value" lines. AddSortedIgnoringCase finds its place by binary search, so its list must
 * already be in that order.
 */
#include "database/servers/SortedLists.h"

#include <algorithm>

namespace zentrel {

bool LessIgnoringCase(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

void SortIgnoringCase(QStringList& list) { std::stable_sort(list.begin(), list.end(), LessIgnoringCase); }

// Scans from the front, so it also works on an unsorted list and returns the first of several
// equal lines.
int IndexIgnoringCase(const QStringList& list, const QString& text) {
    for (int i = 0; i < list.size(); ++i)
        if (QString::compare(list[i], text, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int AddSortedIgnoringCase(QStringList& list, const QString& text) {
    const int present = IndexIgnoringCase(list, text);
    if (present >= 0) return present;
    const auto place = std::upper_bound(list.begin(), list.end(), text, LessIgnoringCase);
    const int index = static_cast<int>(place - list.begin());
    list.insert(index, text);
    return index;
}

QString LineName(const QString& line) { return line.section(u'=', 0, 0); }

// Splits at the first "=" only: "a=b=c" gives "b=c". A line without "=" has a null value, while
// LineName returns it whole.
QString LineValue(const QString& line) {
    const qsizetype equals = line.indexOf(u'=');
    return equals < 0 ? QString() : line.mid(equals + 1);
}

}  // namespace zentrel
