/*
 * Converts between the date and time texts of FCS keywords and TDateTime values. Texts are split
 * at their separators or matched by a pattern, and the numbers are checked as a calendar date and
 * clock time before they are encoded. TFields carries the six numbers between the steps and also
 * translates to and from std::tm, through which the zone conversions reach the C library. Failures
 * are reported in two ways: MonthFromName and FcsDateTimeToDateTime can throw EConvertError, while
 * the other parsers answer 0 or false. Patterns are compiled once, on the first call of the
 * function that holds them.
 */
#include "fcs/FcsDateTime.h"

#include <array>
#include <cmath>
#include <ctime>

#include "core/text/TextHelpers.h"
#include "fcs/KeywordValues.h"
#include "fcs/Pcre2Pattern.h"

namespace zentrel {

namespace {

// Fixed English names, independent of the locale, for reading and writing alike. Index 0 is
// January, so a month number is the index plus 1.
const std::array<const char16_t*, 12> kMonths{u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                              u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};

// 0 when the name is no month.
int MonthNumber(const QString& name) {
    for (int m = 0; m < 12; ++m)
        if (name.compare(QString::fromUtf16(kMonths[m]), Qt::CaseInsensitive) == 0) return m + 1;
    return 0;
}

// Holds the full year and months from 1, whereas std::tm counts years from 1900 and months from 0:
// 5 March 2024 becomes tm_year 124 and tm_mon 2. Only Tm and Of make that shift.
struct TFields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The patterns check only the number of digits, so month 13, 30 February or second 60 are
    // turned away here.
    bool Valid() const {
        return QDate::isValid(year, month, day) && QTime::isValid(hour, minute, second);
    }
    TDateTime Value() const { return EncodeDateTime(year, month, day, hour, minute, second); }
    std::tm Tm() const {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        tm.tm_hour = hour;
        tm.tm_min = minute;
        tm.tm_sec = second;
        // A negative value lets mktime work out whether daylight saving applies; 0 would claim
        // standard time and put summer times an hour off.
        tm.tm_isdst = -1;
        return tm;
    }
    static TFields Of(const std::tm& tm) {
        return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    }
    static TFields Of(TDateTime value) {
        QDateTime dt = ToQDateTime(value);
        return {dt.date().year(), dt.date().month(), dt.date().day(),
                dt.time().hour(), dt.time().minute(), dt.time().second()};
    }
};

// The six numbers of an ISO match (groups 1 to 6).
TFields IsoFields(const QStringList& groups) {
    return {groups[1].toInt(), groups[2].toInt(), groups[3].toInt(),
            groups[4].toInt(), groups[5].toInt(), groups[6].toInt()};
}

// localtime_r fills the caller's tm, so no buffer is shared between threads.
TDateTime LocalOf(std::time_t utc) {
    std::tm tm{};
    localtime_r(&utc, &tm);
    return TFields::Of(tm).Value();
}

QString IsoText(const TFields& f) {
    return QString::asprintf("%.4d-%.2d-%.2dT%.2d:%.2d:%.2d", f.year, f.month, f.day, f.hour,
                             f.minute, f.second);
}

// A 16-bit field; 65535 when the text is no such number.
uint16_t WordOf(const QString& text) {
    int64_t value = 0;
    // 65535 lies above each limit that DecodeFcsTime tests, so an unreadable field fails the range
    // check without a flag of its own.
    return TryStrToInt64(text, value) && value >= 0 && value <= 65535 ? uint16_t(value) : 65535;
}

}  // namespace

int MonthFromName(const QString& text) {
    const QString name = TrimText(text).toUpper();
    int month = name.size() == 3 ? MonthNumber(name) : 0;
    if (month == 0) throw EConvertError(QStringLiteral("Invalid month in $DATE: %1").arg(text));
    return month;
}

// After a false result the outputs may hold some fields already read, or 65535, so the caller must
// reset them as FcsDateTimeToDateTime does.
bool DecodeFcsTime(const QString& text, uint16_t& hour, uint16_t& minute, uint16_t& second,
                   uint16_t& millisecond) {
    hour = minute = second = millisecond = 0;
    const QStringList parts = text.split(u':');
    if (parts.size() != 3) return false;
    hour = WordOf(parts[0]);
    minute = WordOf(parts[1]);
    if (hour > 23 || minute > 59) return false;
    const qsizetype dot = parts[2].indexOf(u'.');
    second = WordOf(dot < 0 ? parts[2] : parts[2].left(dot));
    if (second > 59) return false;
    if (dot < 0) return true;
    QString hundredths = parts[2].mid(dot + 1);
    if (hundredths.isEmpty()) return true;
    // A single digit means tenths: "56.7" becomes "70" and 700 ms. Digits after the second are
    // cut, so "56.789" gives 780 ms.
    if (hundredths.size() == 1) hundredths += u'0';
    const uint16_t value = WordOf(hundredths.left(2));
    if (value > 99) return false;
    millisecond = value * 10;
    return true;
}

TDateTime FcsDateTimeToDateTime(const QString& date, const QString& time) {
    const QStringList parts = TrimText(date).split(u'-');
    if (parts.size() != 3) return 0;
    const int day = IntOf(parts[0]);
    // The month is looked up before the year is tested, so a bad month name throws even if the
    // year is 0.
    const int month = MonthFromName(parts[1]);
    const int year = IntOf(parts[2]);
    if (year == 0) return 0;
    if (!QDate::isValid(year, month, day))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    uint16_t h, m, s, ms;
    // An unreadable time does not spoil the date; the result is then midnight of that day.
    if (!DecodeFcsTime(TrimText(time), h, m, s, ms)) h = m = s = ms = 0;
    // A TDateTime counts days, so the time is added as a fraction: 12:00:00 is 43200 / 86400 =
    // 0.5.
    return EncodeDate(year, month, day) + ((h * 60.0 + m) * 60.0 + s + ms / 1000.0) / 86400.0;
}

// A text without a zone is taken as local time as it stands; one with a zone goes to UTC first and
// from there to local time. Fractions of a second do not fit this pattern and give 0.
TDateTime IsoToDateTime(const QString& text) {
    static const TPcre2Pattern pattern(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(Z|([+\-])(\d{2})(?::?(\d{2}))?)?$)"),
        true);
    if (text.isEmpty()) return 0;
    const QStringList groups = pattern.Match(text);
    if (groups.isEmpty()) return 0;
    const TFields fields = IsoFields(groups);
    if (!fields.Valid()) return 0;
    const QString zone = groups.value(7);
    if (zone.isEmpty()) return fields.Value();
    std::tm tm = fields.Tm();
    // timegm reads the fields as if they were UTC, where mktime would apply the local zone; the
    // written offset is taken off next.
    std::time_t utc = timegm(&tm);
    if (zone.compare(u"Z", Qt::CaseInsensitive) != 0) {
        const int sign = groups.value(8) == u"-" ? -1 : 1;
        // For 12:00:00+02:00 this is 120 minutes, and subtracting them gives 10:00 UTC; a minus
        // sign adds them instead. value() returns an empty text for a missing group, so "+02" has
        // 0 minutes.
        const int minutes = groups.value(9).toInt() * 60 + groups.value(10).toInt();
        utc -= std::time_t(sign) * minutes * 60;
    }
    return LocalOf(utc);
}

QString DateTimeToIso(TDateTime value, int form) {
    const TFields local = TFields::Of(value);
    if (form == 0) return IsoText(local);
    if (form != 1 && form != 2) return {};
    std::tm tm = local.Tm();
    // mktime also fills in tm_gmtoff for that moment, so the offset below may be read only after
    // this call.
    const std::time_t utc = std::mktime(&tm);
    if (form == 1) {
        std::tm utcTm{};
        gmtime_r(&utc, &utcTm);
        return IsoText(TFields::Of(utcTm)) + u'Z';
    }
    const long offset = tm.tm_gmtoff;
    // The sign is written separately, so the division works on the magnitude: -12600 seconds gives
    // 3 and 30, written as -03:30.
    const long magnitude = std::labs(offset);
    return IsoText(local) + QString::asprintf("%s%.2ld:%.2ld", offset < 0 ? "-" : "+",
                                              magnitude / 3600, magnitude % 3600 / 60);
}

bool EndsWithAny(const QString& text, const QStringList& suffixes) {
    // Empty suffixes are passed over, since every text ends with the empty text.
    for (const QString& suffix : suffixes)
        if (!suffix.isEmpty() && text.endsWith(suffix, Qt::CaseInsensitive)) return true;
    return false;
}

void FormatFcsDateTime(TDateTime value, QString& date, QString& time) {
    const TFields f = TFields::Of(value);
    // Keeps the index into kMonths within its bounds when the value has no valid date; both texts
    // are then empty.
    if (f.month < 1 || f.month > 12) {
        date = time = QString();
        return;
    }
    date = QString::asprintf("%.2d-", f.day) + QString::fromUtf16(kMonths[f.month - 1]) +
           QString::asprintf("-%.4d", f.year);
    time = QString::asprintf("%.2d:%.2d:%.2d", f.hour, f.minute, f.second);
}

// Unlike IsoToDateTime it trims the text, accepts and drops fractions of a second, and hands back
// the zone without applying it. The outputs are written only on success.
bool ParseIsoDateTime(const QString& text, TDateTime& value, QString& zone) {
    static const TPcre2Pattern pattern(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.\d+)?(Z|[+\-]\d{2}(?::?\d{2})?)?$)"),
        true);
    const QStringList groups = pattern.Match(TrimText(text));
    if (groups.isEmpty()) return false;
    const TFields fields = IsoFields(groups);
    if (!fields.Valid()) return false;
    value = fields.Value();
    zone = groups.value(7);
    return true;
}

bool ParseDateKeyword(const QString& text, TDateTime& date) {
    static const TPcre2Pattern pattern(
        QStringLiteral(R"(^(\d{1,2})-([A-Za-z]{3})-(\d{2}|\d{4})$)"));
    const QStringList groups = pattern.Match(TrimText(text));
    if (groups.isEmpty()) return false;
    const int month = MonthNumber(groups[2]);
    int year = groups[3].toInt();
    // Two-digit years turn at 70: "70" is 1970 and "69" is 2069. The number of digits decides, so
    // a year written with four is kept as it is.
    if (groups[3].size() == 2) year += year >= 70 ? 1900 : 2000;
    const int day = groups[1].toInt();
    if (month == 0 || !QDate::isValid(year, month, day)) return false;
    date = EncodeDate(year, month, day);
    return true;
}

// The result is a fraction of a day, 0.75 for 18:00:00. A fraction of a second after "." or ":" is
// accepted but dropped.
bool ParseTimeKeyword(const QString& text, TDateTime& time) {
    static const TPcre2Pattern pattern(
        QStringLiteral(R"(^(\d{1,2}):(\d{2}):(\d{2})(?:[.:]\d+)?$)"));
    const QStringList groups = pattern.Match(TrimText(text));
    if (groups.isEmpty()) return false;
    const int h = groups[1].toInt(), m = groups[2].toInt(), s = groups[3].toInt();
    if (!QTime::isValid(h, m, s)) return false;
    time = ((h * 60.0 + m) * 60.0 + s) / 86400.0;
    return true;
}

}  // namespace zentrel
