#pragma once
// The PixeLINK library's result codes as texts, and the report of a failed
// call. Codes are compared as unsigned 32-bit words; negative results are
// failures.

#include <QString>
#include <cstdint>

namespace zentrel {

// The text of a result code; "Error of Error" for a code the table lacks.
QString PxlErrorText(int32_t Code);

// A negative code goes to the error procedure as "PixeLINK : " + its text.
// Returns true when the code is no failure.
bool CheckPxl(int32_t Code);

}  // namespace zentrel
