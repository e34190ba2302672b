// Text outside the stored character set (Windows-1252) on the test server:
// refused where it enters, with the characters named and nothing stored,
// while text inside it round-trips unchanged.

#include <gtest/gtest.h>

#include "../schema/SchemaTestSupport.h"
#include "analysis/plates/Plate.h"
#include "database/connection/SafeSql.h"
#include "database/connection/StorableText.h"

namespace zentrel::test {
namespace {

// One text and what must happen to it. The empty or filled missing field also tells the tests
// which of the two outcomes to expect.
struct TTextCase {
    QString text;
    QString missing;  // the characters named by the refusal; empty when stored
};

// Refused characters are listed in order with a space between them. The last two texts can be
// stored: the euro sign lies outside Latin-1 but has a place in Windows-1252.
const TTextCase TextCases[] = {
    {QString::fromUtf8("日本"), QString::fromUtf8("日 本")},
    {QString::fromUtf8("中国"), QString::fromUtf8("中 国")},
    {QString::fromUtf8("ok 🙂 ok"), QString::fromUtf8("🙂")},
    {QString::fromUtf8("пароль"), QString::fromUtf8("п а р о л ь")},
    {QString::fromUtf8("Zürich"), {}},
    {QString::fromUtf8("€ 5"), {}},
};

class StorableTextTest : public TStorageTest {
protected:
    // Searches for part of a log line. With missing empty it matches the sentence up to "stored",
    // whether or not characters follow, so it cannot show by itself that none were named.
    bool LoggedRefusal(const QString& what, const QString& missing) const {
        return !Logged.filter(what + " holds characters that cannot be stored" +
                              (missing.isEmpty() ? QString() : ": " + missing))
                    .isEmpty();
    }
};

TEST_F(StorableTextTest, ListNamesAreRefusedOrRoundTrip) {
    for (const TTextCase& c : TextCases) {
        SCOPED_TRACE(c.text.toStdString());
        Logged.clear();
        // Counted before the save, so that an unchanged number afterwards shows nothing was
        // inserted.
        const int rows = Count("experiment");
        const int id = Moltrax->SaveListItem("experiment", c.text);
        if (!c.missing.isEmpty()) {
            EXPECT_EQ(id, 0);
            EXPECT_EQ(Count("experiment"), rows);
            EXPECT_TRUE(LoggedRefusal("The name \"" + c.text + "\"", c.missing)) << Logged.join('\n').toStdString();
            // A refused name is looked up as if it were unknown: -1 from GetListId, and the same
            // number as text from GetId.
            EXPECT_EQ(Moltrax->GetListId("experiment", c.text), -1);
            EXPECT_EQ(Moltrax->GetId("experiment", c.text), "-1");
            continue;
        }
        EXPECT_GT(id, 1);
        EXPECT_EQ(Moltrax->GetListId("experiment", c.text), id);
        TListItems items;
        // The condition narrows the list to the new row, so the comparison covers its text and its
        // id together.
        Moltrax->GetList("experiment", items, "id=" + SqlInteger(id));
        EXPECT_EQ(items, (TListItems{{c.text, id}}));
    }
}

// Rows stored before as "??" (the lossy form) are not found through a name
// that only became "??" on the way.
TEST_F(StorableTextTest, LookupsByRefusedNamesFindNoLossyRow) {
    Exec("INSERT INTO " + SqlIdentifier(DatabaseName) + ".experiment SET name='\?\?'");
    Exec("INSERT INTO " + SqlIdentifier(DatabaseName) + ".model SET name='\?\?',hash='0123456789abcdef0123456789abcdef'");
    EXPECT_EQ(Moltrax->GetListId("experiment", QString::fromUtf8("中国")), -1);
    Moltrax->DeleteModelsByName(QString::fromUtf8("中国"));
    EXPECT_EQ(Count("model"), 1);
}

TEST_F(StorableTextTest, PlatesWithRefusedTextsAreNotSaved) {
    for (const TTextCase& c : TextCases) {
        SCOPED_TRACE(c.text.toStdString());
        Logged.clear();
        TPlate plate;
        plate.PlateName = QStringLiteral("plate");
        // The barcode alone varies and the plate's name can always be stored, so a refusal must
        // come from the barcode.
        plate.Barcode = "B-" + c.text;
        plate.Image = GreyImage(32, 32, 1).convertToFormat(QImage::Format_Indexed8);
        const int plates = Count("plate");
        const int id = Moltrax->SavePlate(plate, true);
        if (!c.missing.isEmpty()) {
            EXPECT_EQ(id, 0);
            EXPECT_EQ(Count("plate"), plates);
            EXPECT_TRUE(LoggedRefusal("The barcode \"" + plate.Barcode + "\"", c.missing));
            continue;
        }
        ASSERT_GT(id, 0);
        TPlate loaded;
        ASSERT_TRUE(Moltrax->LoadPlate(QByteArray::number(id), loaded, false));
        EXPECT_EQ(loaded.Barcode, plate.Barcode);
    }
}

// A password that became "??????" would log in as "??????".
TEST_F(StorableTextTest, LoginsWithRefusedTextsAreNotSent) {
    for (const TTextCase& c : TextCases) {
        SCOPED_TRACE(c.text.toStdString());
        // The loop reuses one user name, so the account of the previous case, or of a run that
        // broke off, has to go first.
        Admin->MysqlQuery("DROP USER IF EXISTS 'zt67text'@'%'");
        // For refused texts the account gets six question marks as its password. That is what the
        // six letters of "пароль" would turn into, so a login that sent the lossy form would
        // succeed there and fail the test.
        Exec("CREATE USER 'zt67text'@'%' IDENTIFIED BY " + SqlLiteral(*Admin, c.missing.isEmpty() ? c.text : "??????"));
        Logged.clear();
        TMysqlCustom login;
        const bool connected = login.Connect(QString(), Server.Host, QStringLiteral("zt67text"), c.text, Server.Port);
        EXPECT_EQ(connected, c.missing.isEmpty());
        if (!c.missing.isEmpty()) {
            // The characters are left out of this call because the refusal of a password must not
            // name them, unlike that of a user name below.
            EXPECT_TRUE(LoggedRefusal(QStringLiteral("The password"), {})) << Logged.join('\n').toStdString();
            EXPECT_TRUE(Logged.filter(c.text).isEmpty()) << "the password's characters are not logged";
            EXPECT_FALSE(login.Connect(QString(), Server.Host, "zt67" + c.text, QStringLiteral("pw"), Server.Port));
            EXPECT_TRUE(LoggedRefusal("The user name", c.missing)) << Logged.join('\n').toStdString();
        }
    }
    // Accounts belong to the server and not to the test database, so the last one is dropped here.
    Admin->MysqlQuery("DROP USER IF EXISTS 'zt67text'@'%'");
}

TEST(StorableText, NamesEachCharacterOnceInOrder) {
    // Letters that can be stored are skipped and repeats are named once. The emoji takes two
    // UTF-16 units but counts as one character.
    EXPECT_EQ(StorableRefusal("The name", QString::fromUtf8("a日b日c本🙂🙂")),
              QString::fromUtf8("The name holds characters that cannot be stored: 日 本 🙂"));
    // A real question mark can be stored, so it must not be taken for the mark of a lost
    // character.
    EXPECT_EQ(StorableRefusal("The name", QString::fromUtf8("Zürich € ? Œ")), QString());
    // A lone surrogate is no character of the code page either.
    EXPECT_FALSE(StorableRefusal("The name", QString(QChar(0xD83D))).isEmpty());
}

}  // namespace
}  // namespace zentrel::test
