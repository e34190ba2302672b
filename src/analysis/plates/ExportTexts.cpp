/*
 * Formats the lines of the export files and reads a colony list back. Numbers pass through
 * FixedTwoDecimals in the two colony lists and through FloatToAnsi elsewhere. The line functions
 * return text without a line end, while MetadataText ends its own lines. ReadScvRecords depends on
 * what ScvLine writes: five fields parted by blanks, below two header lines.
 */
#include "analysis/plates/ExportTexts.h"

#include "analysis/plates/Plate.h"
#include "core/text/TextHelpers.h"
#include "platform/AnsiCodec.h"
#include "platform/DateTime.h"
#include "platform/NumberText.h"

#include <charconv>
#include <cmath>

namespace zentrel {

// ReadScvRecords skips the header by counting two lines, not by looking for "%", so this line and
// the domain line must stay the only ones above the colonies.
const char ScvColumnsLine[] = "%Index  Center-X(mm) Center-Y(mm) Diameter(mm) Circularity";
const char ColonyXYColumnsLine[] = "Index, Center-X(mm), Center-Y(mm), Diameter(mm), Circularity";
// Fourteen names over sixteen values: the two thresholds share one name and
// the entropy has none. Readers of these files expect exactly this line.
const char HistoryColumnsLine[] =
    "Centering Radius,Centering Treshold,X,Y,CenterX,CenterY,BlackX,BlackY,Asymmetry,Sigma,mu2,m3,"
    "Intensity,Intensity2";

namespace {

constexpr int FixedPrecision = 7;

// The general form at seven significant digits: 1.234568E7.
QByteArray GeneralSevenDigits(double value) {
    // 12345678 is first written as "1.234568e+07" and then split at the "e" to tidy both halves.
    char text[64];
    // The precision counts digits after the point, so one less than the significant digits.
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific,
                                   FixedPrecision - 1).ptr;
    QByteArray all(text, end - text);
    const qsizetype e = all.indexOf('e');
    QByteArray mantissa = all.left(e);
    while (mantissa.endsWith('0')) mantissa.chop(1);
    // 10000000 leaves "1." once its zeros are gone; dropping the point gives "1E7".
    if (mantissa.endsWith('.')) mantissa.chop(1);
    // Going through a number turns "+07" into "7".
    return mantissa + 'E' + QByteArray::number(all.mid(e + 1).toInt());
}

// Blanks in front up to n characters; a longer text stays whole.
QByteArray Padded(const QByteArray& text, int n) {
    return text.size() >= n ? text : QByteArray(n - text.size(), ' ') + text;
}

// A line break inside a value would end its ini line early and make the rest look like a key. CR
// and LF each become a blank, so a CR LF pair leaves two.
QByteArray CleanValue(const QString& value) {
    QString text = value;
    text.replace('\r', ' ').replace('\n', ' ');
    return ToAnsi(text);
}

// A value wider than its column keeps one blank before it, so that it does
// not run into the column before and the line reads back as written.
QByteArray ScvColumn(double value, int n) { return ' ' + Padded(FixedTwoDecimals(value), n - 1); }

}  // namespace

// NaN and the infinities are sorted out first, so that the size test and the conversions see
// finite values only. Below 1e7 the longest text is "-10000000.00", well within the buffer.
QByteArray FixedTwoDecimals(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    if (std::fabs(value) >= 1e7) return GeneralSevenDigits(value);
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr;
    QByteArray fixed(text, end - text);
    // -0.004 rounds to "-0.00" and is written as "0.00".
    return fixed == "-0.00" ? QByteArray("0.00") : fixed;
}

QByteArray ScvDomainLine(int width, int height, double dpm) {
    return "%Scanner Domain Size (Width x Height):" + FloatToAnsi(width / dpm) + " X " + FloatToAnsi(height / dpm);
}

// An index of 12 and an X of 3.5 give "12" after four blanks, then "3.50" after ten. A value too
// wide for its column pushes the later ones to the right instead of being cut.
QByteArray ScvLine(const TSampleCoords& xydr) {
    return Padded(QByteArray::number(xydr.ind), 6) + ScvColumn(xydr.X, 14) + ScvColumn(xydr.Y, 13) +
           ScvColumn(xydr.D, 13) + ScvColumn(xydr.R, 12);
}

// The commas part the fields here, so plain Padded is enough, without the guaranteed blank of
// ScvColumn.
QByteArray ColonyXYLine(const TSampleCoords& xydr) {
    return Padded(QByteArray::number(xydr.ind), 6) + ',' + Padded(FixedTwoDecimals(xydr.X), 14) + ',' +
           Padded(FixedTwoDecimals(xydr.Y), 13) + ',' + Padded(FixedTwoDecimals(xydr.D), 13) + ',' +
           Padded(FixedTwoDecimals(xydr.R), 12);
}

QByteArray HistoryLine(const TImageInfo& i) {
    // The order is the file's column order: the low and high thresholds take places two and three,
    // and the entropy comes last.
    const double values[] = {i.CenteringRadius, double(i.CenteringThresholdLow), double(i.CenteringThresholdHigh),
                             i.StageX, i.StageY, i.CenterX, i.CenterY, i.BlackCenterX, i.BlackCenterY,
                             i.asymmetry, i.sigma, i.mu2, i.mu3, i.Intensity, i.Intensity2, i.Entropy};
    QByteArrayList texts;
    for (double v : values) texts.append(FloatToAnsi(v));
    return texts.join(',');
}

QByteArray MetadataText(const TPlate& plate) {
    // An array of pairs rather than a map, because the keys are written in exactly this order.
    const std::pair<const char*, QByteArray> keys[] = {
        {"Lab", CleanValue(plate.Lab)},
        {"CatalogNumber", CleanValue(plate.CatalogNumber)},
        {"Experiment", CleanValue(plate.Experiment)},
        {"DeviceID", QByteArray::number(plate.DeviceID)},
        {"CameraSerial", QByteArray::number(plate.CameraSerial)},
        {"UserName", CleanValue(plate.UserName)},
        {"DateTime", CleanValue(DateTimeToStr(plate.DateTime))},
        {"IncubationTime", CleanValue(FormatMinutes(int(plate.IncubationTime)))},
        {"Media", CleanValue(plate.Media)},
        {"Source", CleanValue(plate.Source)},
        {"Exposure", FloatToAnsi(plate.Exposure)},
    };
    QByteArray text = "[Plate]\r\n";
    for (const auto& [key, value] : keys) text += QByteArray(key) + '=' + value + "\r\n";
    return text;
}

TScvRecords ReadScvRecords(const QByteArray& bytes) {
    static const TCharSet blanks = CharSet(QStringLiteral(" \t\v\f"));
    QByteArray text = bytes;
    // CR LF must be replaced before the lone CR; otherwise each CR LF would give two line ends,
    // and the empty lines would upset the count of two header lines.
    text.replace("\r\n", "\n").replace('\r', '\n');
    const QList<QByteArray> lines = text.split('\n');
    TScvRecords records;
    // A file of two lines or fewer gives no records.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        // Trimming takes off the blanks with which ScvLine pads the index.
        const std::vector<QByteArray> parts = SplitAnsiString(lines[i].trimmed(), blanks);
        // Also passes over the empty piece after the last line end; parts beyond the fifth are
        // ignored.
        if (parts.size() < 5) continue;
        const std::optional<int32_t> index = TextToInt32(std::string_view(parts[0].constData(), parts[0].size()));
        // Throwing abandons the records gathered so far, so the caller gets no partial list.
        if (!index) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(FromAnsi(parts[0])));
        TSampleCoords c;
        c.ind = *index;
        c.X = ValFloat(QLatin1StringView(parts[1]));
        c.Y = ValFloat(QLatin1StringView(parts[2]));
        c.D = ValFloat(QLatin1StringView(parts[3]));
        c.R = ValFloat(QLatin1StringView(parts[4]));
        records.push_back(c);
    }
    return records;
}

}  // namespace zentrel
