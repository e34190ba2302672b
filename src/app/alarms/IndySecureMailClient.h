#pragma once
// TSSLEmail: one plain-text mail message sent over SMTP, with TLS and SASL
// login, on libcurl (OpenSSL).
//
// SendEmail composes the message itself (MailMessage.h: UTF-8 text/plain,
// From with the sender's name, Reply-To, To, Cc, the priority headers; Bcc
// only as envelope recipients) and hands it to libcurl:
// - TLS (edSSLConnection true): implicit TLS on every port but 587, STARTTLS
//   (required) on 587. The server's certificate and host name are checked,
//   against the system's CA store or the CA file given (SetCAFile).
// - Login: only when a user name or a password is set, by SASL with the
//   first of CRAM-MD5, LOGIN and PLAIN that the server offers.
// - Port: the low 16 bits of edSMTPPort; connecting (TCP, TLS and the
//   server's greeting) may take 30 s, each later answer of the server 60 s.
// Any failure leaves SendEmail as an EMailError with libcurl's text; the
// connection is closed in every case. The password never appears in an
// error text.
//
// Threads: an object is used by one thread at a time; objects on different
// threads share nothing. libcurl must have been initialised
// (StartAlarmSender does it).

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>

#include "platform/Exceptions.h"

namespace zentrel {

enum class TMailPriority { mpHighest, mpHigh, mpNormal, mpLow, mpLowest };

// How a connection is secured.
enum class TMailTls {
    None,      // plain SMTP
    Implicit,  // TLS from the first byte (smtps)
    StartTls,  // plain greeting, then STARTTLS, required
};

// The security of a connection to Port (its low 16 bits count) with or
// without TLS.
TMailTls MailTlsMode(bool SSLConnection, uint32_t Port);

class EMailError : public Exception {
public:
    using Exception::Exception;
};

class TSSLEmail {
public:
    TSSLEmail();
    TSSLEmail(const QString& ASMTPServer, uint32_t ASMTPPort, const QString& AUserName,
              const QString& APassword);

    // Composes the message and sends it; raises EMailError on any failure.
    // The same as SendEmailWith(MailTlsMode(edSSLConnection, edSMTPPort),
    // the low 16 bits of edSMTPPort).
    void SendEmail();
    // Sends with the security Tls to Port, whatever edSMTPPort says (how
    // the tests speak STARTTLS to a server on another port than 587).
    void SendEmailWith(TMailTls Tls, uint16_t Port);

    // The properties of the message and the account.
    const QStringList& edBody() const { return FedBody; }
    void SetedBody(const QStringList& Value) { FedBody = Value; }
    uint32_t edSMTPPort() const { return FedSMTPPort; }
    void SetedSMTPPort(uint32_t Value) { FedSMTPPort = Value; }
    const QString& edToEmail() const { return FedToEmail; }
    void SetedToEmail(const QString& Value) { FedToEmail = Value; }
    const QString& edSubject() const { return FedSubject; }
    void SetedSubject(const QString& Value) { FedSubject = Value; }
    const QString& edSMTPServer() const { return FedSMTPServer; }
    void SetedSMTPServer(const QString& Value) { FedSMTPServer = Value; }
    const QString& edCCEmail() const { return FedCCEmail; }
    void SetedCCEmail(const QString& Value) { FedCCEmail = Value; }
    const QString& edPassword() const { return FedPassword; }
    void SetedPassword(const QString& Value) { FedPassword = Value; }
    const QString& edBCCEmail() const { return FedBCCEmail; }
    void SetedBCCEmail(const QString& Value) { FedBCCEmail = Value; }
    const QString& edSenderName() const { return FedSenderName; }
    void SetedSenderName(const QString& Value) { FedSenderName = Value; }
    const QString& edUserName() const { return FedUserName; }
    void SetedUserName(const QString& Value) { FedUserName = Value; }
    TMailPriority edPriority() const { return FedPriority; }
    void SetedPriority(TMailPriority Value) { FedPriority = Value; }
    const QString& edSenderEmail() const { return FedSenderEmail; }
    void SetedSenderEmail(const QString& Value) { FedSenderEmail = Value; }
    bool edSSLConnection() const { return FedSSLConnection; }
    void SetedSSLConnection(bool Value) { FedSSLConnection = Value; }

    // The CA certificates (a PEM file) that the server's certificate must
    // chain to; empty: the system's CA store.
    void SetCAFile(const QString& fileName) { FCAFile = fileName; }
    // A running SendEmail stops with an error soon after *flag turns true
    // (the sender's shut-down); null: never.
    void SetCancel(const std::atomic<bool>* flag) { FCancel = flag; }

private:
    QStringList FedBody;
    uint32_t FedSMTPPort = 0;
    QString FedToEmail;
    QString FedSubject;
    QString FedSMTPServer;
    QString FedCCEmail;
    QString FedPassword;
    QString FedBCCEmail;
    QString FedSenderName;
    QString FedUserName;
    TMailPriority FedPriority = TMailPriority::mpNormal;
    QString FedSenderEmail;
    bool FedSSLConnection = true;
    QString FCAFile;
    const std::atomic<bool>* FCancel = nullptr;
};

}  // namespace zentrel
