#pragma once
// The message of a caught error, for logs and error reports.

#include <QString>
#include <exception>

namespace zentrel {

// The program's own errors give their message, other standard errors their
// what() text, anything else "unknown error"; no error gives an empty text.
QString ExceptionText(const std::exception_ptr& error);

}  // namespace zentrel
