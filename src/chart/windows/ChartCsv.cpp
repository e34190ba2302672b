/*
 * Turns a chart's series into CSV bytes in memory and then writes them in one go through
 * QSaveFile, so a failure at any step leaves an existing file untouched. RealText formats the
 * values, and errors come back as text for the caller to show.
 */
#include "chart/windows/ChartCsv.h"

#include "chart/control/LumoChart.h"
#include "platform/AnsiCodec.h"

#include <QSaveFile>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zentrel {

namespace {

// One sign, 16 characters of mantissa, the E, its sign and four digits make 23.
constexpr int RealWidth = 23;

QByteArray RightAligned(QByteArray text) {
    return text.rightJustified(RealWidth, ' ');
}

}  // namespace

QByteArray RealText(double value) {
    if (std::isnan(value)) return RightAligned(" Nan");
    if (std::isinf(value)) return RightAligned(value > 0 ? " +Inf" : "-Inf");
    char digits[40];
    // The sign is added later, so the mantissa starts at digits[0]. For -0.00025 this gives
    // 2.50000000000000E-04, and the exponent -4 is then written again as E-0004. Negative zero
    // gets the blank.
    std::snprintf(digits, sizeof digits, "%.14E", std::fabs(value));
    const char* e = std::strchr(digits, 'E');
    const int exponent = std::atoi(e + 1);
    char text[48];
    std::snprintf(text, sizeof text, "%c%.*sE%c%04d", std::signbit(value) && value != 0 ? '-' : ' ',
                  int(e - digits), digits, exponent < 0 ? '-' : '+', std::abs(exponent));
    return QByteArray(text);
}

QByteArray ChartCsvBytes(const TLumoChart& Chart) {
    const int count = Chart.Series.Count();
    QByteArray captions, columns = "#";
    for (int i = 0; i < count; ++i) {
        // A caption spans its X and Y columns: series A and B give ",A,,B," above "#,X,Y,X,Y".
        captions += ',' + ToAnsi(Chart.Series[i]->Caption) + ',';
        columns += ",X,Y";
    }
    QByteArray csv = captions + "\r\n" + columns + "\r\n";
    const int n = Chart.Series.MaxCount();
    for (int j = 0; j < n; ++j) {
        csv += QByteArray::number(j);
        for (int i = 0; i < count; ++i) {
            const TLumoSeries& s = *Chart.Series[i];
            // Shorter series leave both cells empty, so the columns to their right stay aligned.
            if (j < s.Count())
                csv += ',' + RealText(s.XValue(j)) + ',' + RealText(s.YValue(j));
            else
                csv += ",,";
        }
        csv += "\r\n";
    }
    return csv;
}

QString WriteChartCsv(const TLumoChart& Chart, const QString& FileName) {
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    const QByteArray csv = ChartCsvBytes(Chart);
    if (file.write(csv) != csv.size()) {
        const QString cause = file.errorString();
        file.cancelWriting();
        return cause;
    }
    // Only commit puts the new content in place, and it can fail itself; an uncommitted file is
    // discarded with the object.
    if (!file.commit()) return file.errorString();
    return {};
}

}  // namespace zentrel
