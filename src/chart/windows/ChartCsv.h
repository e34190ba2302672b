#pragma once
// The chart's points as CSV text: a caption line, a column line and one line
// per point index, each value in the runtime's 23-character real form. The
// file is written whole or not at all.

#include <QByteArray>
#include <QString>

namespace zentrel {

class TLumoChart;

// The runtime's default text of a real number: a blank for values that are
// not negative (else "-"), one digit, the point, 14 digits, "E" and a signed
// four-digit exponent (1.5 gives " 1.50000000000000E+0000"); infinities and
// NaN as " +Inf", "-Inf" and " Nan", right-aligned to 23 characters.
QByteArray RealText(double value);

// The whole CSV of the chart's series in the ANSI code page, lines ending
// with CR LF: ",Caption," per series, "#" and ",X,Y" per series, then for
// each index the index and "," X "," Y for series holding that point, ",,"
// for the others.
QByteArray ChartCsvBytes(const TLumoChart& Chart);

// Writes ChartCsvBytes to a temporary file beside FileName and renames it
// over FileName once complete; answers the failure's cause, or an empty text
// on success. A failed write leaves no file behind.
QString WriteChartCsv(const TLumoChart& Chart, const QString& FileName);

}  // namespace zentrel
