/*
 * Turns a stored exception into text by rethrowing it and letting the first matching catch choose
 * the source.
 */
#include "core/text/ExceptionText.h"

#include "platform/Exceptions.h"

namespace zentrel {

QString ExceptionText(const std::exception_ptr& error) {
    // Rethrowing a null pointer is undefined, hence the early return.
    if (!error) return QString();
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace zentrel
