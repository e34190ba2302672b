// The text functions of the spot module: the table export and the date-time
// texts of SQL statements.

#include <QAbstractItemModel>
#include <QDate>
#include <QTime>
#include <algorithm>

#include "imaging/spots/CommonClasses.h"
#include "imaging/cache/AnsiTextFile.h"

namespace zentrel {

namespace {

// A date-time field of a database text; only decimal digits are a number.
int MysqlField(const QByteArray& text, int from, int length) {
    const QByteArray field = text.mid(from, length);
    // Tested before toInt because that would also take signs and surrounding blanks, so a field
    // such as -5 would pass as a number.
    const bool digits =
        std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits) {
        throw Exception(
            QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(field)));
    }
    return field.toInt();
}

// Without blanks and control characters at both ends.
QByteArray TrimControls(const QByteArray& text) {
    // The bytes are compared as unsigned; where char is signed, characters from 128 up would be
    // negative and be trimmed like blanks.
    qsizetype from = 0, to = text.size();
    while (from < to && static_cast<uint8_t>(text[from]) <= ' ') ++from;
    while (to > from && static_cast<uint8_t>(text[to - 1]) <= ' ') --to;
    return text.mid(from, to - from);
}

}  // namespace

void SaveGridAsText(const QString& FileName, const QAbstractItemModel& Grid) {
    // The whole table is collected before the file is written, so an error while reading the model
    // leaves the file untouched.
    QStringList lines;
    for (int r = 0; r < Grid.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < Grid.columnCount(); ++c)
            cells << Grid.data(Grid.index(r, c)).toString();
        lines << cells.join(QLatin1Char('\t'));
    }
    SaveAnsiLines(FileName, lines);
}

QByteArray DateTimeToMysql(TDateTime DateTime) {
    const QDateTime value = ToQDateTime(DateTime);
    const QDate date = value.date();
    const QTime time = value.time();
    // Each field is padded with zeros to a fixed width, so month 3 becomes 03. The fields have no
    // separators, and an unpadded one would shift those behind it. A four-digit year gives 14
    // characters.
    return QStringLiteral("%1%2%3%4%5%6")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'))
        .toLatin1();
}

TDateTime MysqlToDateTime(const QByteArray& Text) {
    const QByteArray text = TrimControls(Text);
    // The last field takes positions 17 and 18, so 19 characters make every fixed offset below
    // valid. Anything after them, such as a fraction of a second, is ignored, and the separators
    // are skipped without being compared.
    if (text.size() < 19) return 0.0;
    const int year = MysqlField(text, 0, 4), month = MysqlField(text, 5, 2),
              day = MysqlField(text, 8, 2), hour = MysqlField(text, 11, 2),
              minute = MysqlField(text, 14, 2), second = MysqlField(text, 17, 2);
    // Digits alone do not make a date: month 13 gets past MysqlField and is stopped here, as is a
    // text of all zeros, since QDate has no year 0. Both range checks run before the value is
    // encoded.
    if (!QDate::isValid(year, month, day))
        throw Exception(QStringLiteral("Invalid argument to date encode"));
    // Hour 24 and second 60 are refused as well.
    if (!QTime::isValid(hour, minute, second))
        throw Exception(QStringLiteral("Invalid argument to time encode"));
    return EncodeDateTime(year, month, day, hour, minute, second);
}

}  // namespace zentrel
