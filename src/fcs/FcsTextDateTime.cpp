// Completing the date and time keywords of a TEXT before it is written.
#include <cmath>

#include "fcs/Fcs.h"
#include "fcs/FcsDateTime.h"

namespace zentrel {

void TText::CompleteDateTime(TDateTime Fallback) {
    TDateTime begin = 0, end = 0;
    QString beginZone, endZone;
    bool fromFallback = false;
    if (!ParseIsoDateTime(GetValue(QStringLiteral("$BEGINDATETIME")), begin, beginZone)) {
        TDateTime date = 0, time = 0;
        const bool hasDate = ParseDateKeyword(GetValue(QStringLiteral("$DATE")), date);
        const bool hasTime = ParseTimeKeyword(GetValue(QStringLiteral("$BTIM")), time);
        if (!hasDate) date = std::trunc(Fallback);
        // A $DATE without $BTIM starts at midnight rather than at Fallback's time of day; a $BTIM
        // without $DATE takes the day of Fallback.
        if (!hasTime) time = hasDate ? 0 : Fallback - std::trunc(Fallback);
        fromFallback = !hasDate && !hasTime;
        begin = date + time;
    }
    if (!ParseIsoDateTime(GetValue(QStringLiteral("$ENDDATETIME")), end, endZone)) {
        TDateTime time = 0;
        if (ParseTimeKeyword(GetValue(QStringLiteral("$ETIM")), time)) {
            end = std::trunc(begin) + time;
            // $ETIM carries no date, so an end before the beginning is put on the next day: 23:50
            // to 00:10 spans 20 minutes.
            if (end < begin) end += 1;
        } else {
            end = begin;
        }
    }
    auto isoText = [&](TDateTime value) {
        // The zone read from one keyword serves the other as well, that of the beginning first;
        // when the beginning comes from Fallback no zone is added.
        if (fromFallback) return DateTimeToIso(value, 2);
        return DateTimeToIso(value, 0) + (beginZone.isEmpty() ? endZone : beginZone);
    };
    // Only empty keywords are filled: one whose text did not parse is kept as it stands.
    if (GetValue(QStringLiteral("$BEGINDATETIME")).isEmpty()) SetBEGINDATETIME(isoText(begin));
    if (GetValue(QStringLiteral("$ENDDATETIME")).isEmpty()) SetENDDATETIME(isoText(end));
    QString date, time;
    FormatFcsDateTime(begin, date, time);
    if (GetValue(QStringLiteral("$DATE")).isEmpty()) SetDATE(date);
    if (GetValue(QStringLiteral("$BTIM")).isEmpty()) SetBTIM(time);
    FormatFcsDateTime(end, date, time);
    if (GetValue(QStringLiteral("$ETIM")).isEmpty()) SetETIM(time);
}

}  // namespace zentrel
