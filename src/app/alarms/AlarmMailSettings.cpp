/*
 * Finds and reads the account file for alarm mails and checks it before anything is sent.
 * ReadAlarmMailSettings collects the values first and judges them afterwards, so a caller gets
 * either a complete set of settings or a reason in Failure. It reports one fault at a time: the
 * port first, then the server, then the sender.
 */
#include "app/alarms/AlarmMailSettings.h"

#include <QFileInfo>

#include "core/services/DefaultIniFile.h"
#include "database/servers/DNS.h"
#include "platform/IniFile.h"

namespace zentrel {

namespace {

const QString Section = QStringLiteral("AlarmMail");

QString KeyText(const QString& fileName, const QString& key) {
    return fileName + " [" + Section + "] " + key;
}

// The port: digits only, within 32 bits unsigned (its low 16 bits are used).
std::optional<uint32_t> ParsePort(const QString& text) {
    // The 64-bit read lets a value just above 32 bits be seen and refused instead of wrapping:
    // 4294967295 passes, 4294967296 does not. Spaces around the number are accepted, a leading
    // plus sign is not.
    bool ok = false;
    const qulonglong value = text.trimmed().toULongLong(&ok, 10);
    if (!ok || value > 0xFFFFFFFFull || text.trimmed().startsWith(u'+')) return std::nullopt;
    return uint32_t(value);
}

}  // namespace

QString AlarmMailFileName() {
    return QFileInfo(MainIniFile().FileName()).absolutePath() + QStringLiteral("/alarm-mail.ini");
}

std::optional<TAlarmMailSettings> ReadAlarmMailSettings(const QString& FileName, QString& Failure) {
    // isFile() also refuses a folder of that name.
    if (!QFileInfo(FileName).isFile()) {
        Failure = "The alarm mail settings file " + FileName + " does not exist";
        return std::nullopt;
    }
    const TIniFile ini(FileName);
    TAlarmMailSettings settings;
    settings.Host = ini.ReadString(Section, QStringLiteral("Host"), QString()).trimmed();
    const QString port = ini.ReadString(Section, QStringLiteral("Port"), QStringLiteral("465"));
    settings.User = ini.ReadString(Section, QStringLiteral("User"), QString());
    // User, password and sender name keep their outer spaces; the host, the sender's address and
    // the CA file are trimmed.
    settings.Password = UnscramblePassword(ini.ReadString(Section, QStringLiteral("Password"), QString()));
    settings.SenderEmail = ini.ReadString(Section, QStringLiteral("SenderEmail"), QString()).trimmed();
    settings.SenderName = ini.ReadString(Section, QStringLiteral("SenderName"), settings.SenderName);
    settings.CAFile = ini.ReadString(Section, QStringLiteral("CAFile"), QString()).trimmed();
    const std::optional<uint32_t> portNumber = ParsePort(port);
    if (!portNumber) {
        Failure = KeyText(FileName, QStringLiteral("Port")) + " \"" + port + "\" is no port number";
    } else if (settings.Host.isEmpty()) {
        Failure = KeyText(FileName, QStringLiteral("Host")) + " names no mail server";
    } else if (settings.SenderEmail.isEmpty()) {
        Failure = KeyText(FileName, QStringLiteral("SenderEmail")) + " names no sender address";
    } else {
        // Port is set only here, after the checks; Failure stays untouched on success.
        settings.Port = *portNumber;
        return settings;
    }
    return std::nullopt;
}

}  // namespace zentrel
