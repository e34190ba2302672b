#pragma once
// The alarm e-mails: one message with the subject and an empty body to every
// address of the alarm list, sent on the alarm sender's thread.
//
// SendEmails takes the address lines and the subject as values (the
// window's copies), reads AlarmMailSettings and queues one task; the caller
// never waits. The task makes one TSSLEmail from the settings, then for each
// line in order: trimmed of blanks and control characters, a blank line is
// skipped, any other gets a message of its own. A failing address is logged
// (address, server, libcurl's text; never the password) and the next one
// is tried. Nothing is reported back to the window.
//
// Bad settings (no "alarm-mail.ini", a key that is wrong) give one log line
// naming the file and the key, and no task.
//
// Threads: SendEmails on the main thread (it reads the settings file of the
// program settings' folder); the alarm sender must be started.

#include <QString>
#include <QStringList>

namespace zentrel {

// The settings are read from AlarmMailFileName().
void SendEmails(const QString& Subject, const QStringList& AddressLines);

}  // namespace zentrel
