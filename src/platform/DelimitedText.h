#pragma once
// The original string list's delimited text: items joined by a delimiter, an
// item holding a blank, the delimiter, the quote character or a control
// character written in quotes with each inner quote doubled. Reading also
// splits at blanks and control characters outside quotes and removes the
// quotes. Settings files keep string lists this way.

#include <QChar>
#include <QString>
#include <QStringList>

namespace zentrel {

QString DelimitedText(const QStringList& items, QChar delimiter = u',', QChar quote = u'"');
QStringList SplitDelimitedText(const QString& text, QChar delimiter = u',', QChar quote = u'"');

}  // namespace zentrel
