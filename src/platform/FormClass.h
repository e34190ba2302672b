#pragma once
// The class name a form or frame is known by in the program's own terms
// ("TSavePlateDlg"): the user manual's topics are looked up by it. Each form
// sets it once in its constructor; widgets without one carry none.

#include <QString>

class QObject;

namespace zentrel {

void SetFormClass(QObject& form, const char* className);
// The name set by SetFormClass, or an empty text.
QString FormClass(const QObject& object);

}  // namespace zentrel
