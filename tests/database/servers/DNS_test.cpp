/*
 * Checks how passwords are turned into storable text and how host aliases are kept in a file of
 * host=alias lines. The scramble tests fix exact stored texts, then try malformed text and other
 * key numbers. The alias tests compare the raw bytes of the hosts file, so line ends, line order
 * and code page bytes count too. Order carries meaning there: of several lines for one host, the
 * first names the current alias.
 */
#include "database/servers/DNS.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>

#include "ServersTestSupport.h"
#include "core/services/DefaultIniFile.h"
#include "database/constants/Constants1.h"

using namespace zentrel;
using namespace zentrel::test;

// The length follows the UTF-8 bytes: the password with two umlauts has 8 characters but 10 bytes,
// hence 20 digits. A change that alters these texts also makes passwords already saved unreadable.
TEST(ScramblePasswordTest, KnownPasswordsGiveTheirStoredTexts) {
    const struct {
        QString Password;
        const char* Stored;
    } cases[] = {{"abc", "2F89F4"}, {QString::fromUtf8("pässwörd"), "3E558DEB1634A0A5A928"}, {"secret", "3D1267EA7997"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ScramblePassword(c.Password), c.Stored) << c.Stored;
        EXPECT_EQ(UnscramblePassword(c.Stored), c.Password) << c.Stored;
    }
}

// Pairs are decoded from the left, so 2F89F drops its lone F and still gives ab. A pair that is
// not hexadecimal empties the whole result, even after good pairs, as in "2F89 4".
TEST(ScramblePasswordTest, StoredTextsUnscrambleAsTheFormatSays) {
    const struct {
        const char* Stored;
        QString Password;
    } cases[] = {
        {"", ""},
        {"2f89f4", "abc"},        // lower-case digits are accepted
        {"2F89F4Z", "abc"},       // an odd last character is ignored
        {"2F89F", "ab"},
        {"4G", ""},               // not a hexadecimal pair
        {"2F89 4", ""},
        {"2F89F4\xC3\xA4", "abc"},  // a non-ASCII last odd character is ignored too
    };
    for (const auto& c : cases) EXPECT_EQ(UnscramblePassword(QString::fromUtf8(c.Stored)), c.Password) << c.Stored;
    EXPECT_EQ(ScramblePassword(""), "");
}

TEST(ScramblePasswordTest, EveryPasswordComesBackAsTwoUpperHexDigitsPerUtf8Byte) {
    const QRegularExpression hex("^[0-9A-F]*$");
    // The samples mix characters of one, two and three bytes, separators and quotes, and a long
    // text: 300 letters must give 600 digits.
    for (const QString& password : {QString("a"), QString::fromUtf8("Zürich-€-密码"), QString("p=w;d\"x'"),
                                    QString(300, u'x')}) {
        const QString stored = ScramblePassword(password);
        EXPECT_EQ(stored.size(), 2 * password.toUtf8().size());
        EXPECT_TRUE(hex.match(stored).hasMatch()) << qPrintable(stored);
        EXPECT_EQ(UnscramblePassword(stored), password);
    }
}

TEST(ScramblePasswordTest, TheScrambleNumbersAreSettingsWithTheBuiltInDefaults) {
    QTemporaryDir dir;
    TIniFile settings(dir.filePath("zentrel.ini"));
    // The settings file does not exist yet, so these are the built-in numbers.
    const TScrambleKey defaults = ReadScrambleKey(settings);
    EXPECT_EQ(defaults.InitialKey, 0x4E6D);
    EXPECT_EQ(defaults.Multiplier, 0x9C4D);
    EXPECT_EQ(defaults.Addend, 0x3619);
    // The $ marks a hexadecimal value. Numbers left unset keep their defaults, so a profile may
    // override just one.
    settings.WriteString("Servers", "ScrambleKey", "$1234");
    const TScrambleKey own = ReadScrambleKey(settings);
    EXPECT_EQ(own.InitialKey, 0x1234);
    EXPECT_EQ(own.Multiplier, 0x9C4D);
    EXPECT_NE(ScramblePassword("secret", own), "3D1267EA7997");
    EXPECT_EQ(UnscramblePassword(ScramblePassword("secret", own), own), "secret");
    EXPECT_EQ(ScramblePassword("secret", defaults), ScramblePassword("secret"));
}

namespace {

class DNSTest : public TProfileTest {
protected:
    void Hosts(const QByteArray& bytes) { WriteBytes(HostsFileName(), bytes); }
    QByteArray Hosts() const { return ReadBytes(HostsFileName()); }
};

}  // namespace

// Names are trimmed and hosts compared without case. A new alias goes in front of the host's first
// line, and an alias listed lower moves there, while lines of other hosts stay put. An empty alias
// means the host's own name, recorded only when an earlier alias has to be overridden. Names the
// code page cannot hold leave the file as it was.
TEST_F(DNSTest, AddRecordWritesTheFileAsTheAliasRulesSay) {
    const struct {
        const char* Before;  // nullptr: no file
        const char* Host;
        const char* Nick;
        const char* After;   // nullptr: no file
    } cases[] = {
        {nullptr, "dbserver", "lab", "dbserver=lab\r\n"},
        {nullptr, "  dbserver ", " lab ", "dbserver=lab\r\n"},
        {nullptr, "dbserver", "", nullptr},          // a host is not its own only alias
        {nullptr, "dbserver", "DBServer", nullptr},
        {nullptr, "", "lab", nullptr},
        {"dbserver=lab\r\n", "dbserver", "lab", "dbserver=lab\r\n"},
        {"dbserver=lab\r\n", "DBSERVER", "lab", "dbserver=lab\r\n"},
        {"dbserver=lab\r\n", "dbserver", "lab2", "dbserver=lab2\r\ndbserver=lab\r\n"},
        {"dbserver=lab\r\n", "dbserver", "", "dbserver=dbserver\r\ndbserver=lab\r\n"},
        {"dbserver=lab2\r\ndbserver=lab\r\n", "dbserver", "lab", "dbserver=lab\r\ndbserver=lab2\r\n"},
        {"a=x\r\ndbserver=lab\r\nb=y\r\n", "dbserver", "lab2", "a=x\r\ndbserver=lab2\r\ndbserver=lab\r\nb=y\r\n"},
        {"a=x\r\n", "dbserver", "Labor-S\xC3\xBC" "d", "a=x\r\ndbserver=Labor-S\xFC" "d\r\n"},
        // Outside the code page "日本" and "中国" would both be written "??".
        {nullptr, "dbserver", "日本", nullptr},
        {"dbserver=??\r\n", "dbserver", "中国", "dbserver=??\r\n"},
        {nullptr, "сервер", "lab", nullptr},
    };
    for (const auto& c : cases) {
        // Cases that begin without a file need the one from the previous case gone.
        QFile::remove(HostsFileName());
        if (c.Before) Hosts(c.Before);
        TDNS::AddRecord(QString::fromUtf8(c.Host), QString::fromUtf8(c.Nick));
        SCOPED_TRACE(std::string(c.Host) + " / " + c.Nick);
        // A refused record must not leave even an empty file behind.
        EXPECT_EQ(QFileInfo::exists(HostsFileName()), c.After != nullptr);
        if (c.After) {
            EXPECT_EQ(Hosts(), QByteArray(c.After));
        }
    }
}

TEST_F(DNSTest, TheNewestAliasIsCurrentAndEarlierOnesStillListed) {
    TDNS::AddRecord("dbserver", "lab");
    TDNS::AddRecord("dbserver", "lab2");
    EXPECT_EQ(TDNS::GetNick("dbserver"), "lab2");
    EXPECT_EQ(TDNS::GetNick("DBServer"), "lab2");
    EXPECT_EQ(TDNS::GetNames("dbserver"), QStringList({"lab2", "lab"}));
    EXPECT_EQ(TDNS::GetHost("LAB"), "dbserver");
    // Without a record GetNick falls back to the host itself, while GetNames and GetHost come back
    // empty.
    EXPECT_EQ(TDNS::GetNick("other"), "other");
    EXPECT_TRUE(TDNS::GetNames("other").isEmpty());
    EXPECT_TRUE(TDNS::GetHost("none").isEmpty());
    // Puts dbserver=dbserver in front; the lines for lab2 and lab remain but are no longer
    // current.
    TDNS::AddRecord("dbserver", "");
    EXPECT_EQ(TDNS::GetNick("dbserver"), "dbserver");
    TDNS::AddRecord("dbserver", QString::fromUtf8("Labor-Süd"));
    EXPECT_EQ(TDNS::GetNick("dbserver"), QString::fromUtf8("Labor-Süd"));
}

TEST_F(DNSTest, DeleteRemovesEveryLineNamingTheHostOrAlias) {
    Hosts("dbserver=lab\r\nother=LAB\r\nthird=x\r\nDBSERVER=lab2\r\n");
    TDNS::Delete("lab");
    // Either side of a line may match, ignoring case, but only as a whole name: lab takes
    // dbserver=lab and other=LAB and leaves lab2.
    EXPECT_EQ(Hosts(), "third=x\r\nDBSERVER=lab2\r\n");
    TDNS::Delete("dbserver");
    EXPECT_EQ(Hosts(), "third=x\r\n");
}

TEST_F(DNSTest, LinesEndedByLineFeedOnlyAreReadToo) {
    // The last line has no line end at all and must still count.
    Hosts("dbserver=lab\nother=x");
    EXPECT_EQ(TDNS::GetNick("other"), "x");
    EXPECT_EQ(TDNS::GetNick("dbserver"), "lab");
}
