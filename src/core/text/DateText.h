#pragma once
// Date-time texts typed by the operator. The program writes one locale-free
// form (DateTimeToStr: "yyyy-MM-dd hh:mm:ss"); it reads that form, its
// shorter variants without seconds or time, and the common Windows short
// forms "dd.MM.yyyy hh:mm[:ss]" and "M/d/yyyy h:mm[:ss] [AM|PM]".

#include <QString>
#include <optional>

#include "platform/DateTime.h"

namespace zentrel {

// The date-time of a text; none when no accepted form reads it.
std::optional<TDateTime> TextToDateTime(const QString& text);

}  // namespace zentrel
