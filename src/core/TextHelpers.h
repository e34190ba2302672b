#pragma once
// Texts and numbers in text. Numbers are written and read with "." as the
// decimal separator, whatever the regional settings.

#include <QByteArray>
#include <QString>

namespace zentrel {

// The shortest general form with up to 15 significant digits: fixed notation
// unless the decimal exponent is below -4 or 15 and above; the exponent is
// written as "E", a "-" only for negative exponents and no leading zeros
// (1E-5, 2.5E20).
QString FloatToText(double value);
QByteArray FloatToAnsi(double value);

}  // namespace zentrel
