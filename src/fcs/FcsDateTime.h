#pragma once
// Date and time keywords of FCS files. Date-time values are TDateTime in
// local time; conversions between local time and UTC follow the system's
// time zone (TZ) at the time in question, daylight saving included.

#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/DateTime.h"

namespace zentrel {

// 1..12 for "JAN".."DEC" (trimmed, any case); EConvertError
// "Invalid month in $DATE: <text>" otherwise.
int MonthFromName(const QString& text);
// "hh:mm:ss" or "hh:mm:ss.cc" (hundredths); false when a field is out of range.
bool DecodeFcsTime(const QString& text, uint16_t& hour, uint16_t& minute, uint16_t& second,
                   uint16_t& millisecond);
// "$DATE" ("dd-mmm-yyyy") and "$BTIM"/"$ETIM"; 0 when the year is 0 or the
// date does not have three fields. A bad month or calendar date raises.
TDateTime FcsDateTimeToDateTime(const QString& date, const QString& time);
// ISO 8601 with an optional "Z" or offset, as local time; 0 when it does not fit.
TDateTime IsoToDateTime(const QString& text);
// Form 0 local time without zone, 1 UTC with "Z", 2 local time with its
// offset; another form gives the empty text.
QString DateTimeToIso(TDateTime value, int form);

bool EndsWithAny(const QString& text, const QStringList& suffixes);
void FormatFcsDateTime(TDateTime value, QString& date, QString& time);
// The value is the date-time as written; zone is "Z", an offset or empty.
bool ParseIsoDateTime(const QString& text, TDateTime& value, QString& zone);
bool ParseDateKeyword(const QString& text, TDateTime& date);
bool ParseTimeKeyword(const QString& text, TDateTime& time);

}  // namespace zentrel
