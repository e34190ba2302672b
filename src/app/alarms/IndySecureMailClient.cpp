/*
 * Sends one composed message over SMTP with a libcurl handle made for that call alone. Recipients
 * and message bytes are settled first, so a message without recipients fails before a handle
 * exists. The URL is then built from its parts, the options are set one by one through Check, and
 * curl_easy_perform blocks until the transfer ends. Meanwhile libcurl calls ReadUpload for the
 * message bytes and CheckCancel for the stop flag. The owning pointers release the handle and the
 * recipient list when an error is thrown too.
 */
#include "app/alarms/IndySecureMailClient.h"

#include <curl/curl.h>

#include <QDateTime>
#include <cstring>
#include <memory>

#include "app/alarms/MailMessage.h"
#include "app/alarms/MailText.h"

namespace zentrel {

namespace {

constexpr long ConnectTimeoutMs = 30000;
constexpr long AnswerTimeoutSeconds = 60;
constexpr uint32_t StartTlsPort = 587;
// The SASL mechanisms of the login, in libcurl's order of preference.
constexpr const char* LoginMechanisms = "AUTH=CRAM-MD5;AUTH=LOGIN;AUTH=PLAIN";

// One deleter serves three libcurl types; the pointer's type picks the matching release function.
struct TCurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
template <class T>
using TCurlPtr = std::unique_ptr<T, TCurlDeleter>;

// The message bytes handed to libcurl's upload.
struct TUpload {
    QByteArray Bytes;
    qsizetype Sent = 0;
};

// Sent keeps the position between calls: with 100000 bytes to send and a 65536-byte buffer, the
// first call copies 65536 and the next 34464. With nothing left it returns 0, libcurl's sign for
// the end of the data.
size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<TUpload*>(user);
    const size_t left = size_t(upload->Bytes.size() - upload->Sent);
    const size_t n = std::min(left, size * count);
    std::memcpy(buffer, upload->Bytes.constData() + upload->Sent, n);
    upload->Sent += qsizetype(n);
    return n;
}

// A non-zero answer makes libcurl abort the transfer, so curl_easy_perform returns an error. The
// flag is null until SetCancel gives one, and then nothing is cancelled.
int CheckCancel(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* cancel = static_cast<const std::atomic<bool>*>(flag);
    return cancel != nullptr && cancel->load() ? 1 : 0;
}

QString ServerText(const QString& host, uint16_t port) { return host + u':' + QString::number(port); }

// The URL of the server: the host is set as a host, so that no text in it
// can change the scheme, the port or the path.
QByteArray ServerUrl(const QString& host, uint16_t port, TMailTls tls) {
    TCurlPtr<CURLU> url(curl_url());
    QByteArray hostText = StripControl(host).trimmed().toUtf8();
    // An IPv6 address needs brackets in a URL, or its colons would be taken for the port's: "::1"
    // becomes "[::1]".
    if (hostText.contains(':') && !hostText.startsWith('[')) hostText = '[' + hostText + ']';
    const QByteArray portText = QByteArray::number(port);
    // curl_url_set returns non-zero on failure, so the first part refused leads to the error. Port
    // 0 is left out, and libcurl then uses the scheme's default port.
    if (!url || curl_url_set(url.get(), CURLUPART_SCHEME, tls == TMailTls::Implicit ? "smtps" : "smtp", 0) ||
        curl_url_set(url.get(), CURLUPART_HOST, hostText.constData(), 0) ||
        (port != 0 && curl_url_set(url.get(), CURLUPART_PORT, portText.constData(), 0)))
        throw EMailError("The mail server \"" + host + "\" is no host name or address");
    char* text = nullptr;
    curl_url_get(url.get(), CURLUPART_URL, &text, 0);
    const QByteArray result(text);
    // libcurl allocated the text, so it goes back through curl_free once result holds a copy.
    curl_free(text);
    return result;
}

void Check(CURLcode code, const char* what) {
    if (code != CURLE_OK)
        throw EMailError(QStringLiteral("libcurl refused %1: %2").arg(what, curl_easy_strerror(code)));
}

}  // namespace

TMailTls MailTlsMode(bool SSLConnection, uint32_t Port) {
    if (!SSLConnection) return TMailTls::None;
    // Masked in the same way as the port SendEmail connects to: 66123 & 0xFFFF is 587 and gives
    // StartTls, while 465 gives Implicit.
    return (Port & 0xFFFF) == StartTlsPort ? TMailTls::StartTls : TMailTls::Implicit;
}

TSSLEmail::TSSLEmail() = default;

TSSLEmail::TSSLEmail(const QString& ASMTPServer, uint32_t ASMTPPort, const QString& AUserName,
                     const QString& APassword)
    : FedSMTPPort(ASMTPPort), FedSMTPServer(ASMTPServer), FedPassword(APassword), FedUserName(AUserName) {}

void TSSLEmail::SendEmail() { SendEmailWith(MailTlsMode(FedSSLConnection, FedSMTPPort), uint16_t(FedSMTPPort & 0xFFFF)); }

void TSSLEmail::SendEmailWith(TMailTls tls, uint16_t port) {
    const QStringList recipients = EnvelopeRecipients(*this);
    if (recipients.isEmpty()) throw EMailError(QStringLiteral("The message has no recipient"));
    TUpload upload{ComposeMessage(*this, QDateTime::currentDateTime())};
    TCurlPtr<CURL> curl(curl_easy_init());
    if (!curl) throw EMailError(QStringLiteral("libcurl could not make an SMTP client"));
    TCurlPtr<curl_slist> rcpt;
    for (const QString& recipient : recipients) {
        // Returns the head of the list, which is the old pointer once the list has an entry. Hence
        // release() before reset(), which would otherwise free the list just extended. On failure
        // the result is null and rcpt still owns the old list.
        curl_slist* grown = curl_slist_append(rcpt.get(), recipient.toUtf8().constData());
        if (!grown) throw EMailError(QStringLiteral("libcurl is out of memory"));
        rcpt.release();
        rcpt.reset(grown);
    }
    const QByteArray url = ServerUrl(FedSMTPServer, port, tls);
    const QByteArray from = StripControl(FedSenderEmail).trimmed().toUtf8();
    const QByteArray user = FedUserName.toUtf8();
    const QByteArray password = FedPassword.toUtf8();
    const QByteArray caFile = FCAFile.toLocal8Bit();
    // Zeroed, so that an empty first byte shows below that libcurl left no detailed text.
    char error[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    Check(curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error), "its error buffer");
    Check(curl_easy_setopt(c, CURLOPT_URL, url.constData()), "the server's address");
    Check(curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps"), "the mail protocols");
    // Signal-based time-outs do not suit a program with several threads.
    Check(curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L), "working without signals");
    Check(curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, ConnectTimeoutMs), "the connect time-out");
    Check(curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, AnswerTimeoutSeconds), "the answer time-out");
    // CURLUSESSL_ALL makes the transfer fail when the server offers no STARTTLS, instead of going
    // on in plain text. Implicit TLS needs nothing here, as the smtps scheme brings it.
    Check(curl_easy_setopt(c, CURLOPT_USE_SSL, tls == TMailTls::StartTls ? CURLUSESSL_ALL : CURLUSESSL_NONE),
          "STARTTLS");
    Check(curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L), "the certificate check");
    Check(curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L), "the host name check");
    if (!caFile.isEmpty()) Check(curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData()), "the CA file");
    if (!user.isEmpty() || !password.isEmpty()) {
        Check(curl_easy_setopt(c, CURLOPT_USERNAME, user.constData()), "the user name");
        Check(curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData()), "the password");
        Check(curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, LoginMechanisms), "the login mechanisms");
    }
    Check(curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData()), "the sender");
    // libcurl keeps only the pointer to this list, as it does for the error buffer and the upload,
    // so all three must last until the transfer is over.
    Check(curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get()), "the recipients");
    Check(curl_easy_setopt(c, CURLOPT_UPLOAD, 1L), "the upload");
    Check(curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadUpload), "the upload");
    Check(curl_easy_setopt(c, CURLOPT_READDATA, &upload), "the upload");
    Check(curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.Bytes.size())), "the upload size");
    // The transfer callback is called only while progress reporting is on, hence the 0.
    Check(curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L), "the cancel check");
    Check(curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, CheckCancel), "the cancel check");
    Check(curl_easy_setopt(c, CURLOPT_XFERINFODATA, FCancel), "the cancel check");
    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK) {
        const QString detail = error[0] != 0 ? QString::fromUtf8(error) : QString::fromUtf8(curl_easy_strerror(code));
        throw EMailError(QStringLiteral("Mail to %1 through %2 failed: %3")
                             .arg(recipients.join(QStringLiteral(", ")), ServerText(FedSMTPServer, port), detail));
    }
}

}  // namespace zentrel
