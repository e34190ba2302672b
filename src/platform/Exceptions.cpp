/*
 * Stores each message twice, as UTF-8 for what() and as the QString that Message() returns.
 */
#include "platform/Exceptions.h"

namespace zentrel {

Exception::Exception(const QString& message)
    : std::runtime_error(message.toStdString()), FMessage(message) {}

void Assert(bool condition, const QString& message) {
    if (!condition) throw EAssertionFailed(message);
}

}  // namespace zentrel
