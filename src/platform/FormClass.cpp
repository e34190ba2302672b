/*
 * Keeps the name in a dynamic property of the QObject itself; an object never given one yields an
 * invalid QVariant, whose text is empty.
 */
#include "platform/FormClass.h"

#include <QObject>
#include <QVariant>

namespace zentrel {

namespace {
constexpr const char* FormClassProperty = "zentrelFormClass";
}

void SetFormClass(QObject& form, const char* className) {
    form.setProperty(FormClassProperty, QString::fromLatin1(className));
}

QString FormClass(const QObject& object) { return object.property(FormClassProperty).toString(); }

}  // namespace zentrel
