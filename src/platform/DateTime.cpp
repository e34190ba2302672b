#include "platform/DateTime.h"

#include <cmath>

namespace zentrel {

namespace {

const QDate kEpoch(1899, 12, 30);
constexpr double kMsecPerDay = 86400000.0;
constexpr double kMaxDays = 1e9;

}  // namespace

TDateTime EncodeDate(int year, int month, int day) {
    return static_cast<double>(kEpoch.daysTo(QDate(year, month, day)));
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int msec) {
    // Before the epoch the day count is negative while the time of day still
    // runs forward from midnight, so the fraction is taken away from it.
    double time = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / kMsecPerDay;
    double date = EncodeDate(year, month, day);
    return date < 0 ? date - time : date + time;
}

TDateTime ToDateTime(const QDateTime& value) {
    QDate d = value.date();
    QTime t = value.time();
    return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(),
                          t.msec());
}

QDateTime ToQDateTime(TDateTime value) {
    // A value read from a damaged file may be any double; beyond a billion
    // days (millions of years) there is no date to give.
    if (!std::isfinite(value) || std::fabs(value) > kMaxDays) return QDateTime();
    // Negative values count days back but their fraction still runs forward
    // from midnight, as in the original date format.
    double days = std::trunc(value);
    double fraction = std::fabs(value - days);
    auto msec = static_cast<qint64>(std::llround(fraction * kMsecPerDay));
    QDate date = kEpoch.addDays(static_cast<qint64>(days) + msec / 86400000);
    // The time of day is the wall-clock time, also on a daylight-saving day.
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(msec % 86400000)));
}

QString DateTimeToStr(TDateTime value) {
    return ToQDateTime(value).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

TDateTime Now() { return ToDateTime(QDateTime::currentDateTime()); }

}  // namespace zentrel
