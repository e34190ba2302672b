/*
 * Turns a text into a date-time by trying a fixed list of forms in order; the first valid result
 * wins.
 */
#include "core/text/DateText.h"

#include <QLocale>

namespace zentrel {

std::optional<TDateTime> TextToDateTime(const QString& text) {
    // Slashes put the month first, dots the day: 1/2/2024 is 2 January, 01.02.2024 is 1 February.
    static const char* const Forms[] = {
        "yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm", "yyyy-MM-dd", "dd.MM.yyyy hh:mm:ss", "dd.MM.yyyy hh:mm",
        "dd.MM.yyyy",          "M/d/yyyy h:mm:ss AP", "M/d/yyyy h:mm AP", "M/d/yyyy H:mm:ss", "M/d/yyyy H:mm",
        "M/d/yyyy"};
    const QString trimmed = text.trimmed();
    // The C locale keeps AM and PM independent of the system's language.
    const QLocale c = QLocale::c();
    for (const char* form : Forms) {
        const QDateTime value = c.toDateTime(trimmed, QString::fromLatin1(form));
        if (value.isValid()) return ToDateTime(value);
    }
    return std::nullopt;
}

}  // namespace zentrel
