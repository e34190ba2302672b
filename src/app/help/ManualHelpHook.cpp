// The F1 hook and the control it asks about (ManualHelp.h).

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include "app/help/ManualHelp.h"
#include "platform/FormClass.h"

namespace zentrel {

namespace {

// Stateless: sees every event of the application before its receiver.
class THelpHook : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<const QKeyEvent*>(event);
        constexpr Qt::KeyboardModifiers held = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
        if (key->key() != Qt::Key_F1 || key->isAutoRepeat() || (key->modifiers() & held)) return false;
        const QWidget* active = QApplication::activeWindow();
        if (!active || FormClass(*active) != QStringLiteral("THelpWindow"))
            ShowManualTopic(HelpTopicFor(ControlUnderMouse()));
        return true;
    }
};

// The hook is owned by the application, as it lives as long as the run.
QPointer<THelpHook> Hook;

}  // namespace

void InstallHelpHook() {
    if (Hook) return;
    Hook = new THelpHook(qApp);
    qApp->installEventFilter(Hook);
}

QWidget* ControlUnderMouse() {
    QWidget* control = QApplication::widgetAt(QCursor::pos());
    const QWidget* modal = QApplication::activeModalWidget();
    if (control && modal && control->window() != modal) control = nullptr;
    if (!control) control = QApplication::focusWidget();
    if (!control) control = QApplication::activeWindow();
    return control;
}

}  // namespace zentrel
