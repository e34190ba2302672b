#pragma once
// TDateTime: days since 30 December 1899 as a double; the fraction is the time
// of day. Conversions to and from QDateTime work in local time, as the
// original program's clock did.

#include <QDateTime>

namespace zentrel {

using TDateTime = double;

TDateTime Now();
TDateTime ToDateTime(const QDateTime& value);
// An invalid QDateTime for NaN, infinities and values beyond 1E9 days.
QDateTime ToQDateTime(TDateTime value);
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int msec = 0);
// The program's date-and-time text, "yyyy-MM-dd hh:mm:ss", the same whatever
// the regional settings.
QString DateTimeToStr(TDateTime value);

}  // namespace zentrel
