/*
 * Wraps Qt's event dispatch in a catch, so that an exception leaving a handler is reported and the
 * event counts as not handled.
 */
#include "platform/Application.h"

#include "platform/Messages.h"

namespace zentrel {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ReportHandlerError(QString::fromUtf8(error.what()));
    } catch (...) {
        ReportHandlerError(QStringLiteral("unknown error"));
    }
    return false;
}

}  // namespace zentrel
