#pragma once
// Numbers typed by the operator, read as the runtime's text conversions
// read them: the whole text, with their error for anything else.

#include <QString>

#include "core/text/TextHelpers.h"
#include "platform/NumberText.h"

namespace zentrel::acq {

inline int TextToInteger(const QString& text) {
    const auto value = TextToInt32(text.trimmed().toStdString());
    if (!value) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return *value;
}

inline double TextToDouble(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

}  // namespace zentrel::acq
