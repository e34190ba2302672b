#pragma once
// Text lists kept in the order of a sorted list that ignores letter case, as
// the server list and the legacy connection list keep their names.

#include <QString>
#include <QStringList>

namespace zentrel {

bool LessIgnoringCase(const QString& a, const QString& b);
// Sorts the list; lines equal but for letter case keep their order.
void SortIgnoringCase(QStringList& list);
// The index of the line equal to text without regard to letter case; -1 when none.
int IndexIgnoringCase(const QStringList& list, const QString& text);
// Inserts text at its sorted place unless an equal line is present; returns
// the index of the new or present line.
int AddSortedIgnoringCase(QStringList& list, const QString& text);
// The part of a "<name>=<value>" line before and after its first "=".
QString LineName(const QString& line);
QString LineValue(const QString& line);

}  // namespace zentrel
