#pragma once
// The instrument window's alarms. An alarm goes out only while the window's
// alarm button (DangerButton) is hidden; the button is then shown with the
// alarm's hint, so one e-mail goes out per failure the operator has not yet
// acknowledged (a click on the button hides it). The test mail goes out
// whatever the button shows.
//
// Threads: main thread (the button); the sending runs on the alarm sender.

#include <QString>
#include <QStringList>

class QAbstractButton;

namespace zentrel {

// Subject of the "Test Emails" button.
inline const QString TestMailSubject = QStringLiteral("Test Cytomat Mail");

// Sends Subject to the address lines when DangerButton is hidden, then shows
// the button with Hint as its tool tip.
void RaiseAlarm(QAbstractButton& DangerButton, const QString& Subject, const QString& Hint,
                const QStringList& AddressLines);

// The test mail to the address lines.
void SendTestEmails(const QStringList& AddressLines);

}  // namespace zentrel
