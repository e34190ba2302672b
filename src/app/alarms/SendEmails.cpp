/*
 * Turns one alarm into a single queued task that mails the addresses one after another. An empty
 * address list or unreadable settings end the call before anything is queued. The task holds its
 * own copies of settings, subject and addresses, so it does not depend on the caller's variables.
 */
#include "app/alarms/SendEmails.h"

#include "app/alarms/AlarmMailSettings.h"
#include "app/alarms/AlarmSender.h"
#include "app/alarms/IndySecureMailClient.h"
#include "app/alarms/MailText.h"
#include "core/services/Syslogger.h"

namespace zentrel {

namespace {

// The non-blank addresses of the lines, trimmed.
QStringList AlarmAddresses(const QStringList& lines) {
    QStringList addresses;
    for (const QString& line : lines) {
        const QString address = TrimAddressLine(line);
        if (!address.isEmpty()) addresses.append(address);
    }
    return addresses;
}

void SendToEach(const TAlarmMailSettings& settings, const QString& subject, const QStringList& addresses,
                const std::atomic<bool>& stopping) {
    // One mail object serves the whole list: everything set here stays, and only the recipient
    // changes from one send to the next.
    TSSLEmail mail(settings.Host, settings.Port, settings.User, settings.Password);
    mail.SetedSenderName(settings.SenderName);
    mail.SetedSenderEmail(settings.SenderEmail);
    mail.SetedSubject(subject);
    mail.SetCAFile(settings.CAFile);
    mail.SetCancel(&stopping);
    for (const QString& address : addresses) {
        // Asked before each address, so a stop drops the addresses that are left, without a log
        // line.
        if (stopping) return;
        mail.SetedToEmail(address);
        // Caught inside the loop: outside it, the first EMailError would skip the remaining
        // addresses.
        try {
            mail.SendEmail();
        } catch (const EMailError& e) {
            LogIfStarted("Alarm e-mail \"" + StripControl(subject) + "\" not sent: " + e.Message());
        }
    }
}

}  // namespace

void SendEmails(const QString& Subject, const QStringList& AddressLines) {
    const QStringList addresses = AlarmAddresses(AddressLines);
    if (addresses.isEmpty()) return;
    QString failure;
    const std::optional<TAlarmMailSettings> settings = ReadAlarmMailSettings(AlarmMailFileName(), failure);
    if (!settings) {
        LogIfStarted("Alarm e-mail \"" + StripControl(Subject) + "\" not sent: " + failure);
        return;
    }
    PostAlarmTask([settings = *settings, Subject, addresses](const std::atomic<bool>& stopping) {
        SendToEach(settings, Subject, addresses, stopping);
    });
}

}  // namespace zentrel
