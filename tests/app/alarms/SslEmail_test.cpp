// TSSLEmail against the mail sink: the message as it arrives, the ways of
// securing the connection, the certificate checks, the login, and the
// failures a server or the network gives.

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "AlarmTestSupport.h"
#include "app/alarms/IndySecureMailClient.h"

namespace zentrel {
namespace {

using test::TMailSink;
using test::TSinkMessage;
using test::UniqueAddress;

const QString Sender = QStringLiteral("instrument@alarm.test");

// Messages are looked up by recipient, and Received expects exactly one, so each mail goes to a
// fresh UniqueAddress. With a reused address, a mail from an earlier test or loop turn could be
// counted as well.
class SslEmail : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so without a sink the tests stop at
    // this message rather than at connection errors.
    void SetUp() override {
        ASSERT_TRUE(Sink.Running()) << "no mail sink: ZENTREL_TEST_MAIL must name the folder of "
                                       "scripts/start-test-mail (the ctest fixture mail_server)";
    }

    // A mail to To through the listener, checked against the sink's CA.
    TSSLEmail Mail(const QString& listener, const QString& to, const QString& user = {},
                   const QString& password = {}) {
        // The server is given by its IP address, so that is the name the certificate has to carry;
        // the misnamed listener fails on it.
        TSSLEmail mail("127.0.0.1", Sink.Port(listener), user, password);
        mail.SetedSenderName("Cytomat");
        mail.SetedSenderEmail(Sender);
        mail.SetedToEmail(to);
        mail.SetedSubject("Test Cytomat Mail");
        mail.SetCAFile(Sink.CAFile());
        return mail;
    }

    // The one message that reached the address.
    TSinkMessage Received(const QString& address) {
        // EXPECT rather than ASSERT, because a fatal assertion cannot return a value. With no
        // message the caller gets an empty TSinkMessage, and its own checks fail instead of
        // front() being called on an empty list.
        const QList<TSinkMessage> messages = Sink.MessagesTo(address);
        EXPECT_EQ(messages.size(), 1) << address.toStdString();
        return messages.isEmpty() ? TSinkMessage() : messages.front();
    }

    // The failure text of sending the mail; empty when it was sent.
    static QString Failure(TSSLEmail& mail, std::optional<TMailTls> tls = {}, uint16_t port = 0) {
        // The port counts only together with tls, so a caller that names a mode must pass the port
        // too; the default of 0 is no usable one. Without tls, SendEmail goes by the settings of
        // the mail itself. Exceptions other than EMailError pass through and fail the test.
        try {
            tls ? mail.SendEmailWith(*tls, port) : mail.SendEmail();
        } catch (const EMailError& e) {
            return e.Message();
        }
        return {};
    }

    TMailSink Sink;
};

TEST_F(SslEmail, TheMessageCarriesItsHeadersAndAnEmptyBody) {
    const QString to = UniqueAddress("to"), cc = UniqueAddress("cc"), bcc = UniqueAddress("bcc");
    // The blanks around the address must be gone on arrival, both from the To header and from the
    // recipient.
    TSSLEmail mail = Mail("smtps", " " + to + " ");
    mail.SetedCCEmail(cc);
    mail.SetedBCCEmail(bcc);
    mail.SetedPriority(TMailPriority::mpHigh);
    mail.SendEmail();
    const TSinkMessage m = Received(to);
    EXPECT_EQ(m.MailFrom, Sender);
    // The envelope names all three recipients, in the order To, Cc, Bcc. It is the one place where
    // the blind copy may appear.
    EXPECT_EQ(m.Recipients, QStringList({to, cc, bcc}));
    EXPECT_EQ(m.Header("From"), QStringList{"Cytomat <" + Sender + ">"});
    EXPECT_EQ(m.Header("Reply-To"), QStringList{Sender});
    EXPECT_EQ(m.Header("To"), QStringList{to});
    EXPECT_EQ(m.Header("Cc"), QStringList{cc});
    EXPECT_EQ(m.Header("Subject"), QStringList{"Test Cytomat Mail"});
    EXPECT_EQ(m.Header("Bcc"), QStringList());
    EXPECT_FALSE(m.Raw.contains(bcc.toUtf8())) << "a blind copy shows in the message";
    EXPECT_EQ(m.Header("X-Priority"), QStringList{"2 (High)"});
    EXPECT_EQ(m.Header("Importance"), QStringList{"high"});
    EXPECT_EQ(m.Header("MIME-Version"), QStringList{"1.0"});
    // Date and Message-ID differ with each mail, so only their presence, once each, is checked.
    EXPECT_EQ(m.Header("Date").size(), 1);
    EXPECT_EQ(m.Header("Message-ID").size(), 1);
    EXPECT_EQ(m.ContentType, "text/plain");
    EXPECT_EQ(m.Charset, "utf-8");
    EXPECT_EQ(m.Body, "");
}

TEST_F(SslEmail, NonAsciiNamesSubjectsAndBodiesArriveAsWritten) {
    const QString to = UniqueAddress("utf8");
    TSSLEmail mail = Mail("smtps", "Frau Müller <" + to + ">");
    mail.SetedSenderName("Zählwerk \"Süd\"");
    mail.SetedSubject("Plate: Käse was not saved!");
    // A line with a lone dot ends the message data in SMTP. Here it must arrive as text, and
    // "Ende" after it shows that nothing was cut off.
    mail.SetedBody({"Größe: 5 µm", ".", "Ende"});
    mail.SendEmail();
    const TSinkMessage m = Received(to);
    EXPECT_EQ(m.Header("Subject"), QStringList{"Plate: Käse was not saved!"});
    // As a mail program writes the decoded name: quoted, for its quotes.
    EXPECT_EQ(m.Header("From"), QStringList{"\"Zählwerk \\\"Süd\\\"\" <" + Sender + ">"});
    EXPECT_EQ(m.Header("To"), QStringList{"Frau Müller <" + to + ">"});
    EXPECT_EQ(m.Body, "Größe: 5 µm\r\n.\r\nEnde");  // text lines end in CR LF inside MIME
}

TEST_F(SslEmail, SubjectsCannotAddHeaders) {
    const QString to = UniqueAddress("inject");
    TSSLEmail mail = Mail("smtps", to);
    // Sent unchanged, the CR LF would end the Subject and start a Bcc header. The two characters
    // are dropped without a blank in their place, so "P1\r\nBcc:" becomes "P1Bcc:" within one
    // subject.
    mail.SetedSubject("Plate: P1\r\nBcc: x@y.z was not saved!");
    mail.SendEmail();
    const TSinkMessage m = Received(to);
    EXPECT_EQ(m.Header("Subject"), QStringList{"Plate: P1Bcc: x@y.z was not saved!"});
    EXPECT_EQ(m.Header("Bcc"), QStringList());
    // The envelope is checked besides the headers, since an added recipient would show there even
    // if the header text were right.
    EXPECT_EQ(m.Recipients, QStringList{to});
    EXPECT_EQ(m.Raw.count("\nBcc"), 0);
}

TEST_F(SslEmail, EachWayOfSecuringTheConnectionDelivers) {
    const struct {
        QString listener;
        TMailTls tls;
        bool encrypted;
    } cases[] = {
        {"smtps", TMailTls::Implicit, true},
        {"starttls", TMailTls::StartTls, true},
        {"plain", TMailTls::None, false},
    };
    for (const auto& c : cases) {
        const QString to = UniqueAddress(c.listener);
        TSSLEmail mail = Mail(c.listener, to);
        // The empty text means sent. The mode is passed outright, so this covers SendEmailWith and
        // not the choice SendEmail makes.
        EXPECT_EQ(Failure(mail, c.tls, Sink.Port(c.listener)), "") << c.listener.toStdString();
        EXPECT_EQ(Received(to).Tls, c.encrypted) << c.listener.toStdString();
    }
}

// Without TLS the client speaks plain SMTP on any port.
TEST_F(SslEmail, NoTlsWhenTheConnectionIsNotSecured) {
    const QString to = UniqueAddress("nossl");
    TSSLEmail mail = Mail("plain", to);
    // The tests on the smtps listener send over TLS without touching this setting, so it is on
    // unless switched off here.
    mail.SetedSSLConnection(false);
    mail.SendEmail();
    EXPECT_FALSE(Received(to).Tls);
}

TEST_F(SslEmail, StartTlsIsRequiredWhereItIsAsked) {
    const QString to = UniqueAddress("nostarttls");
    TSSLEmail mail = Mail("plain", to);
    // The plain listener offers no STARTTLS. The client must give up then and not go on
    // unencrypted, which the empty sink confirms.
    EXPECT_TRUE(Failure(mail, TMailTls::StartTls, Sink.Port("plain")).contains("STARTTLS"));
    EXPECT_TRUE(Sink.MessagesTo(to).isEmpty());
}

TEST_F(SslEmail, CertificatesThatDoNotCheckOutFailWithTheReason) {
    // The last row uses the listener that delivers in other tests and leaves out only the CA file,
    // so the failure comes from the missing trust and not from the server.
    const struct {
        QString listener;
        bool caFile;
        QString reason;
    } cases[] = {
        {"foreign", true, "unable to get local issuer certificate"},
        {"misnamed", true, "no alternative certificate subject name matches"},
        {"smtps", false, "unable to get local issuer certificate"},  // the system's store
    };
    for (const auto& c : cases) {
        const QString to = UniqueAddress(c.listener);
        TSSLEmail mail = Mail(c.listener, to);
        if (!c.caFile) mail.SetCAFile("");
        const QString failure = Failure(mail);
        EXPECT_TRUE(failure.contains(c.reason)) << failure.toStdString();
        // The text must also name server and port, so that a user can tell which connection
        // failed.
        EXPECT_TRUE(failure.contains("127.0.0.1:" + QString::number(Sink.Port(c.listener)))) << failure.toStdString();
        EXPECT_TRUE(Sink.MessagesTo(to).isEmpty());
    }
}

TEST_F(SslEmail, LogsInOnlyWithAUserOrAPasswordByTheFirstMechanismOffered) {
    // The smtps listener appears with and without an account, so the login there depends on the
    // account alone. The mechanism expected in the other rows follows from the listener.
    const struct {
        QString listener;
        bool account;
        QString mechanism;  // empty: no login
    } cases[] = {
        {"smtps", false, ""},
        {"smtps", true, "CRAM-MD5"},
        {"smtps-login", true, "LOGIN"},
        {"smtps-plain", true, "PLAIN"},
        {"starttls", true, "CRAM-MD5"},
    };
    for (const auto& c : cases) {
        const QString to = UniqueAddress(c.listener);
        TSSLEmail mail = c.account ? Mail(c.listener, to, "alarm", Sink.Password()) : Mail(c.listener, to);
        // MailTlsMode picks the mode from the usual port, 465 for TLS from the start and 587 for
        // STARTTLS, while the connection itself goes to the sink's port. The starttls row thus
        // asks with 587.
        EXPECT_EQ(Failure(mail, MailTlsMode(true, c.listener == "starttls" ? 587 : 465), Sink.Port(c.listener)),
                  "");
        EXPECT_EQ(Received(to).Auth, c.mechanism) << c.listener.toStdString();
    }
}

TEST_F(SslEmail, AWrongPasswordFailsAndIsNotShown) {
    // The random part makes it next to impossible that the text stands in the log for another
    // reason.
    const QString wrong = "Wr0ng-Secret-" + QString::number(QRandomGenerator::global()->generate(), 36);
    for (const QString listener : {"smtps", "smtps-login", "smtps-plain"}) {
        const QString to = UniqueAddress(listener);
        TSSLEmail mail = Mail(listener, to, "alarm", wrong);
        const QString failure = Failure(mail);
        EXPECT_TRUE(failure.contains("Login denied")) << failure.toStdString();
        EXPECT_FALSE(failure.contains(wrong));
        EXPECT_TRUE(Sink.MessagesTo(to).isEmpty());
    }
    // Checked once after the loop, so the log covers the attempts on all three listeners.
    EXPECT_FALSE(Sink.Log().contains(wrong));
}

TEST_F(SslEmail, ARefusedAddressFailsWithTheServersAnswer) {
    // Listener and settings are those that deliver elsewhere; the address alone, with its prefix,
    // draws the refusal.
    const QString to = UniqueAddress("refused");
    TSSLEmail mail = Mail("smtps", to);
    const QString failure = Failure(mail);
    EXPECT_TRUE(failure.contains(to)) << failure.toStdString();
    EXPECT_TRUE(failure.contains("550")) << failure.toStdString();
}

TEST_F(SslEmail, AClosedPortFailsAtOnce) {
    // The listener lives only inside the block. Its port was free to use a moment ago and has
    // nobody listening once the block ends.
    uint16_t port = 0;
    {
        const test::TSilentListener gone;
        port = gone.Port();
    }
    TSSLEmail mail = Mail("smtps", UniqueAddress("closed"));
    mail.SetedSMTPPort(port);
    const QString failure = Failure(mail);
    EXPECT_TRUE(failure.contains("127.0.0.1:" + QString::number(port))) << failure.toStdString();
    // Without its first letter the word matches both "Connect" and "connect".
    EXPECT_TRUE(failure.contains("onnect")) << failure.toStdString();
}

TEST_F(SslEmail, AHostNameCannotChangeTheAddress) {
    for (const QString host : {"127.0.0.1/evil", "user@127.0.0.1", "", "a b"}) {
        TSSLEmail mail = Mail("smtps", UniqueAddress("host"));
        mail.SetedSMTPServer(host);
        EXPECT_FALSE(Failure(mail).isEmpty()) << host.toStdString();
    }
}

}  // namespace
}  // namespace zentrel
