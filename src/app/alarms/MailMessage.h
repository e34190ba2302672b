#pragma once
// The bytes of a TSSLEmail's message (RFC 5322 with MIME): Date, From (the
// sender's name and address), Reply-To, To, Cc, Subject, Message-ID, the MIME
// headers of UTF-8 text/plain and the priority headers (X-Priority,
// X-MSMail-Priority, Importance), then the body lines. Blind copies appear
// in no header. A body of printable ASCII goes as 7bit, any other as Base64.
// Pure functions; any thread.

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

namespace zentrel {

class TSSLEmail;

QByteArray ComposeMessage(const TSSLEmail& mail, const QDateTime& now);

// The envelope recipients: the addresses of To, Cc and Bcc in that order.
QStringList EnvelopeRecipients(const TSSLEmail& mail);

}  // namespace zentrel
