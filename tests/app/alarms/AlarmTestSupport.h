#pragma once
// The alarm tests' side of the mail sink of scripts/start-test-mail (found
// through ZENTREL_TEST_MAIL) and a fixture with the program's settings
// folder, log and alarm settings in a temporary folder.

#include <gtest/gtest.h>

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>

#include "SilentListener.h"

namespace zentrel::test {

// One message the sink accepted, as a mail program reads it.
struct TSinkMessage {
    QString Listener;
    QString MailFrom;
    QStringList Recipients;  // the envelope's
    QString Auth;            // the login's mechanism; empty: no login
    bool Tls = false;
    QList<QPair<QString, QString>> Headers;  // decoded
    QString ContentType;
    QString Charset;
    QString Body;
    QByteArray Raw;  // the bytes received
    // The values of the header Name, in order.
    QStringList Header(const QString& Name) const;
};

class TMailSink {
public:
    // Empty Folder when ZENTREL_TEST_MAIL is not set or names no running sink.
    TMailSink();
    bool Running() const { return !FFolder.isEmpty(); }
    uint16_t Port(const QString& Listener) const;
    QString Password() const;
    QString CAFile() const { return FFolder + "/ca.pem"; }
    // The messages whose envelope holds the address, oldest first.
    QList<TSinkMessage> MessagesTo(const QString& Address) const;
    // The sink's session log.
    QString Log() const;

private:
    QString FFolder;
};

// An address that no other test uses: "<tag>-<random>@alarm.test".
QString UniqueAddress(const QString& Tag);

// The account of a listener, as alarm-mail.ini holds it.
struct TAlarmAccount {
    QString Listener = QStringLiteral("smtps");
    QString User;
    QString Password;
    QString Host = QStringLiteral("127.0.0.1");
};

// Writes alarm-mail.ini beside the program settings (MainIniFile) for the
// sink's listener, its folder made when missing.
void WriteAlarmSettings(const TMailSink& Sink, const TAlarmAccount& Account);

class TAlarmTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void WriteAlarmSettings(const TAlarmAccount& Account) { test::WriteAlarmSettings(Sink, Account); }
    // The log's lines so far (the sender's lines are handed to the main
    // thread's event loop first).
    QString LogText();

    TMailSink Sink;
    QTemporaryDir Dir;
    QStringList Logged;
};

}  // namespace zentrel::test
