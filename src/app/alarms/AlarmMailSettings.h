#pragma once
// AlarmMailSettings: the account through which the alarm e-mails go out,
// section [AlarmMail] of "alarm-mail.ini", an owner-only file in the folder
// of the program settings file:
//   Host         the SMTP server (required)
//   Port         its port, 465 when missing (a whole number)
//   User         the login name; no login when User and Password are empty
//   Password     the password, scrambled as the server list stores its passwords
//   SenderEmail  the sender's address (required)
//   SenderName   the sender's display name, "Cytomat" when missing
//   CAFile       a PEM file of the CA certificates the server's certificate
//                must chain to; empty: the system's CA store
// The password is never logged or shown.
//
// Threads: read on the thread that sends an alarm; the scramble key is the
// server list's (CurrentScrambleKey), set at start-up.

#include <QString>
#include <cstdint>
#include <optional>

namespace zentrel {

struct TAlarmMailSettings {
    QString Host;
    uint32_t Port = 465;
    QString User;
    QString Password;  // in clear, once read
    QString SenderEmail;
    QString SenderName = QStringLiteral("Cytomat");
    QString CAFile;
};

// "alarm-mail.ini" beside the program settings file (MainIniFile).
QString AlarmMailFileName();

// The settings of the file; nothing when the file is missing or a key is
// wrong, with the reason (naming the file and the key) in Failure.
std::optional<TAlarmMailSettings> ReadAlarmMailSettings(const QString& FileName, QString& Failure);

}  // namespace zentrel
