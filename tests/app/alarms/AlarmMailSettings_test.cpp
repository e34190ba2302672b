// The alarm account's settings file: defaults, the scrambled password, and
// wrong files named with their key.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "TestSupport.h"
#include "app/alarms/AlarmMailSettings.h"
#include "database/servers/DNS.h"

namespace zentrel {
namespace {

using test::WriteFile;

TEST(AlarmMailSettings, ReadsTheAccountWithItsDefaults) {
    QTemporaryDir dir;
    const QString file = dir.filePath("alarm-mail.ini");
    // The password holds a comma and quotes, characters an INI reader could treat as syntax, and
    // must come back unchanged from its scrambled form. Port, SenderName and CAFile are left out,
    // so the values expected for them below are the defaults.
    WriteFile(file, "[AlarmMail]\r\nHost=mail.lab.test\r\nUser=alarm\r\nPassword=" +
                        ScramblePassword("s3cret, \"quoted\"").toLatin1() + "\r\nSenderEmail=cytomat@lab.test\r\n");
    QString failure;
    const auto settings = ReadAlarmMailSettings(file, failure);
    ASSERT_TRUE(settings) << failure.toStdString();
    EXPECT_EQ(settings->Host, "mail.lab.test");
    EXPECT_EQ(settings->Port, 465u);
    EXPECT_EQ(settings->User, "alarm");
    EXPECT_EQ(settings->Password, "s3cret, \"quoted\"");
    EXPECT_EQ(settings->SenderEmail, "cytomat@lab.test");
    EXPECT_EQ(settings->SenderName, "Cytomat");
    EXPECT_EQ(settings->CAFile, "");
}

TEST(AlarmMailSettings, WrongFilesNameTheFileAndTheKey) {
    QTemporaryDir dir;
    const QString file = dir.filePath("alarm-mail.ini");
    // Host and SenderEmail are the keys without a default. Added to a case, they leave Port as the
    // only thing wrong in it.
    const QByteArray good = "Host=h\r\nSenderEmail=s@t.u\r\n";
    // A missing Port means 465, but one that is present must be a valid number: empty, negative
    // and too large for 32 bits (99999999999) are all refused.
    const struct {
        QByteArray content;  // null: no file
        QString key;
    } cases[] = {
        {QByteArray(), "does not exist"},
        {"[AlarmMail]\r\nPort=abc\r\n" + good, "[AlarmMail] Port \"abc\""},
        {"[AlarmMail]\r\nPort=\r\n" + good, "[AlarmMail] Port"},
        {"[AlarmMail]\r\nPort=-25\r\n" + good, "[AlarmMail] Port"},
        {"[AlarmMail]\r\nPort=99999999999\r\n" + good, "[AlarmMail] Port"},
        {"[AlarmMail]\r\nSenderEmail=s@t.u\r\n", "[AlarmMail] Host"},
        {"[AlarmMail]\r\nHost=h\r\n", "[AlarmMail] SenderEmail"},
    };
    for (const auto& c : cases) {
        // Removes the file of the case before, or the first kind of case, with no file at all,
        // would depend on its place in the table.
        QFile::remove(file);
        // Null, not empty, marks the case without a file.
        if (!c.content.isNull()) WriteFile(file, c.content);
        QString failure;
        EXPECT_FALSE(ReadAlarmMailSettings(file, failure)) << c.content.toStdString();
        EXPECT_TRUE(failure.contains(file)) << failure.toStdString();
        EXPECT_TRUE(failure.contains(c.key)) << failure.toStdString();
    }
}

}  // namespace
}  // namespace zentrel
