/*
 * Reads what the test mail sink leaves in its folder and sets up the program services the alarm
 * tests run on. The sink is known only by its files: ports and password tell how to reach it, and
 * each accepted message is a JSON record with the raw bytes beside it. The fixture starts the
 * settings and then the log in a temporary folder and collects the log lines in Logged.
 * WriteAlarmSettings joins the two sides by pointing the program's alarm account at one of the
 * sink's listeners.
 */
#include "AlarmTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include "TestSupport.h"
#include "app/alarms/AlarmMailSettings.h"
#include "core/services/DefaultIniFile.h"
#include "core/services/Syslogger.h"
#include "database/servers/DNS.h"
#include "platform/IniFile.h"

namespace zentrel::test {

namespace {

// Keys missing from the record become empty strings, lists or false, since Qt's JSON lookups give
// default values and no error.
TSinkMessage ReadMessage(const QString& jsonFile) {
    const QJsonObject record = QJsonDocument::fromJson(ReadFile(jsonFile)).object();
    TSinkMessage message;
    message.Listener = record["listener"].toString();
    message.MailFrom = record["mail_from"].toString();
    for (const QJsonValue& rcpt : record["rcpt_tos"].toArray()) message.Recipients << rcpt.toString();
    message.Auth = record["auth"].toString();
    message.Tls = record["tls"].toBool();
    // Each header is a pair of name and value in an array, which keeps their order and repeated
    // names.
    for (const QJsonValue& header : record["headers"].toArray())
        message.Headers.append({header[0].toString(), header[1].toString()});
    message.ContentType = record["content_type"].toString();
    message.Charset = record["charset"].toString();
    message.Body = record["body"].toString();
    // Cuts the five characters of ".json": "7.json" leads to "7.eml".
    message.Raw = ReadFile(jsonFile.chopped(5) + ".eml");
    return message;
}

}  // namespace

QStringList TSinkMessage::Header(const QString& Name) const {
    QStringList values;
    for (const auto& [name, value] : Headers) {
        // Header names ignore case in mail. An absent header gives an empty list, which differs
        // from one present with an empty value.
        if (name.compare(Name, Qt::CaseInsensitive) == 0) values << value;
    }
    return values;
}

TMailSink::TMailSink() {
    const QString folder = qEnvironmentVariable("ZENTREL_TEST_MAIL");
    // The folder is taken only with its ports file in place; otherwise FFolder stays empty and
    // Running() is false.
    if (!folder.isEmpty() && QFile::exists(folder + "/ports")) FFolder = folder;
}

uint16_t TMailSink::Port(const QString& Listener) const {
    for (const QByteArray& line : ReadFile(FFolder + "/ports").split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // A line reads "<listener> <port>"; lines that do not split into exactly two fields are
        // passed over.
        if (fields.size() == 2 && fields[0] == Listener.toLatin1()) return uint16_t(fields[1].toUInt());
    }
    // ASSERT macros need a void function, so the failure is recorded here and 0 returned.
    ADD_FAILURE() << "The mail sink has no listener " << Listener.toStdString();
    return 0;
}

QString TMailSink::Password() const { return QString::fromLatin1(ReadFile(FFolder + "/password").trimmed()); }

QList<TSinkMessage> TMailSink::MessagesTo(const QString& Address) const {
    QList<TSinkMessage> found;
    const QDir messages(FFolder + "/messages");
    // Sorting by file name is what puts the messages in order, so it relies on the sink's names
    // rising with time.
    for (const QString& name : messages.entryList({"*.json"}, QDir::Files, QDir::Name)) {
        TSinkMessage message = ReadMessage(messages.filePath(name));
        if (message.Recipients.contains(Address)) found.append(message);
    }
    return found;
}

QString TMailSink::Log() const { return QString::fromUtf8(ReadFile(FFolder + "/sink.log")); }

QString UniqueAddress(const QString& Tag) {
    // 64 random bits in base 36 keep a test from finding messages that other tests or earlier runs
    // sent to the sink.
    return Tag + u'-' + QString::number(QRandomGenerator::global()->generate64(), 36) + "@alarm.test";
}

void TAlarmTest::SetUp() {
    ASSERT_TRUE(Sink.Running()) << "no mail sink: ZENTREL_TEST_MAIL must name the folder of "
                                   "scripts/start-test-mail (the ctest fixture mail_server)";
    ASSERT_TRUE(Dir.isValid());
    ASSERT_TRUE(QDir(Dir.path()).mkpath("program"));
    StartDefaultIniFile({Dir.path() + "/program/zentrel", Dir.path() + "/roaming", QString(), Dir.path() + "/docs", QString()});
    StartSyslogger(Dir.path() + "/log/");
    // The callback writes into the fixture, so TearDown has to take it away again.
    Syslog().SetOnLog([this](const QString& line) { Logged << line; });
}

void TAlarmTest::TearDown() {
    // googletest calls TearDown even when SetUp stopped at an ASSERT; without a started log there
    // is nothing to undo.
    if (!SyslogStarted()) return;
    Syslog().SetOnLog({});
    StopSyslogger();
    StopDefaultIniFile();
}

void WriteAlarmSettings(const TMailSink& Sink, const TAlarmAccount& Account) {
    const QString fileName = AlarmMailFileName();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(fileName).absolutePath()));
    TIniFile ini(fileName);
    ini.WriteString("AlarmMail", "Host", Account.Host);
    ini.WriteString("AlarmMail", "Port", QString::number(Sink.Port(Account.Listener)));
    ini.WriteString("AlarmMail", "User", Account.User);
    ini.WriteString("AlarmMail", "Password", ScramblePassword(Account.Password));
    ini.WriteString("AlarmMail", "SenderEmail", "instrument@alarm.test");
    ini.WriteString("AlarmMail", "CAFile", Sink.CAFile());
}

QString TAlarmTest::LogText() {
    // Lines logged on the sender's thread arrive as queued events; without this call they would be
    // missing from Logged.
    QCoreApplication::processEvents();
    return Logged.join(u'\n');
}

}  // namespace zentrel::test
