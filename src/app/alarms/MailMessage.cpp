/*
 * Turns a TSSLEmail into the bytes of a mail message and into the list of addresses it is
 * delivered to. ComposeMessage writes the headers, then BodyPart adds the transfer encoding
 * header, the blank line that ends the headers, and the body. The two results differ on purpose:
 * Bcc addresses appear only among the recipients, never in the message.
 */
#include "app/alarms/MailMessage.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTimeZone>

#include "app/alarms/IndySecureMailClient.h"
#include "app/alarms/MailText.h"

namespace zentrel {

namespace {

// Mail allows 998 characters in a line besides its CRLF; a longer line sends the whole body to
// base64.
constexpr qsizetype MaxSevenBitLine = 998;

QByteArray DateHeader(const QDateTime& now) {
    const int offset = now.offsetFromUtc() / 60;
    // The sign is written separately, so hours and minutes come from the magnitude: an offset of
    // -12600 s is -210 minutes and gives "-0330". The C locale keeps day and month names English.
    const int magnitude = std::abs(offset);
    return QLocale::c().toString(now, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1() +
           QStringLiteral(" %1%2%3")
               .arg(offset < 0 ? u'-' : u'+')
               .arg(magnitude / 60, 2, 10, QChar(u'0'))
               .arg(magnitude % 60, 2, 10, QChar(u'0'))
               .toLatin1();
}

QByteArray MessageId(const QString& sender, const QDateTime& now) {
    // Takes what follows the first @, without a closing angle bracket; a sender without @ gets the
    // fixed domain. The time and a random 64-bit number keep the identifiers apart.
    QString domain = StripControl(sender).section(u'@', 1).remove(u'>').trimmed();
    if (domain.isEmpty()) domain = QStringLiteral("zentrel.invalid");
    return '<' + QByteArray::number(now.toMSecsSinceEpoch()) + '.' +
           QByteArray::number(QRandomGenerator::global()->generate64(), 16) + '@' + domain.toUtf8() + '>';
}

QByteArray PriorityHeaders(TMailPriority priority) {
    switch (priority) {
    case TMailPriority::mpHighest:
        return "X-Priority: 1 (Highest)\r\nX-MSMail-Priority: High\r\nImportance: high\r\n";
    case TMailPriority::mpHigh:
        return "X-Priority: 2 (High)\r\nX-MSMail-Priority: High\r\nImportance: high\r\n";
    case TMailPriority::mpNormal:
        break;
    case TMailPriority::mpLow:
        return "X-Priority: 4 (Low)\r\nX-MSMail-Priority: Low\r\nImportance: low\r\n";
    case TMailPriority::mpLowest:
        return "X-Priority: 5 (Lowest)\r\nX-MSMail-Priority: Low\r\nImportance: low\r\n";
    }
    return "X-Priority: 3 (Normal)\r\nX-MSMail-Priority: Normal\r\nImportance: normal\r\n";
}

bool IsSevenBit(const QStringList& lines) {
    for (const QString& line : lines) {
        if (line.size() > MaxSevenBitLine) return false;
        for (const QChar c : line) {
            // Tab is the one control character allowed; a line break inside a line therefore also
            // leads to base64.
            if (c.unicode() > 0x7E || (c.unicode() < 0x20 && c != u'\t')) return false;
        }
    }
    return true;
}

// The body with its transfer encoding header.
QByteArray BodyPart(const QStringList& lines) {
    if (IsSevenBit(lines))
        return "Content-Transfer-Encoding: 7bit\r\n\r\n" + lines.join(QStringLiteral("\r\n")).toLatin1();
    const QByteArray base64 = lines.join(QStringLiteral("\r\n")).toUtf8().toBase64();
    QByteArray wrapped;
    // Base64 lines hold at most 76 characters: 60 bytes encode to 80, cut into 76 and 4.
    for (qsizetype at = 0; at < base64.size(); at += 76) wrapped += base64.mid(at, 76) + "\r\n";
    return "Content-Transfer-Encoding: base64\r\n\r\n" + wrapped;
}

QByteArray Header(const QByteArray& name, const QByteArray& value) {
    return name + ": " + value + "\r\n";
}

}  // namespace

QByteArray ComposeMessage(const TSSLEmail& mail, const QDateTime& now) {
    const QList<TMailAddress> sender{{mail.edSenderName(), StripControl(mail.edSenderEmail()).trimmed()}};
    const QList<TMailAddress> replyTo{{QString(), sender.front().Address}};
    QByteArray message = Header("Date", DateHeader(now)) + Header("From", AddressHeader(sender)) +
                         Header("Reply-To", AddressHeader(replyTo));
    // To and Cc are left out when their lists are empty, so that no header stands without an
    // address.
    const QList<TMailAddress> to = ParseAddressList(mail.edToEmail());
    if (!to.isEmpty()) message += Header("To", AddressHeader(to));
    const QList<TMailAddress> cc = ParseAddressList(mail.edCCEmail());
    if (!cc.isEmpty()) message += Header("Cc", AddressHeader(cc));
    message += Header("Subject", EncodeHeaderText(mail.edSubject())) +
               Header("Message-ID", MessageId(mail.edSenderEmail(), now)) + "MIME-Version: 1.0\r\n" +
               "Content-Type: text/plain; charset=UTF-8\r\n" + PriorityHeaders(mail.edPriority());
    return message + BodyPart(mail.edBody());
}

// Keeps the order To, Cc, Bcc and removes no duplicates.
QStringList EnvelopeRecipients(const TSSLEmail& mail) {
    QStringList recipients;
    for (const QString& list : {mail.edToEmail(), mail.edCCEmail(), mail.edBCCEmail()}) {
        for (const TMailAddress& address : ParseAddressList(list)) recipients.append(address.Address);
    }
    return recipients;
}

}  // namespace zentrel
