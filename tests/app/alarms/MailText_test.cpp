// The text rules of outgoing mail: trimming address lines, reading address
// lists, and header values that cannot add a header.

#include <gtest/gtest.h>

#include <QStringList>

#include "app/alarms/IndySecureMailClient.h"
#include "app/alarms/MailText.h"

namespace zentrel {
namespace {

TEST(MailText, AddressLinesLoseOuterBlanksAndControlCharacters) {
    const struct {
        QString line, expected;
    } cases[] = {
        {" a@b.c ", "a@b.c"},
        {"\ta@b.c\r", "a@b.c"},
        {QString("\x01 a@b.c \x7F"), "a@b.c"},
        {"   ", ""},
        {"", ""},
        {"a b@c.d", "a b@c.d"},
    };
    for (const auto& c : cases) EXPECT_EQ(TrimAddressLine(c.line), c.expected) << c.line.toStdString();
}

TEST(MailText, AddressListsSplitOutsideQuotesAndAngleBrackets) {
    // The two lists run in parallel, with an empty name for a bare address. A comma inside quotes
    // belongs to the name, separators alone give no entry, and a line break is dropped without
    // starting a new address.
    const struct {
        QString text;
        QStringList addresses, names;
    } cases[] = {
        {"a@b.c", {"a@b.c"}, {""}},
        {"a@b.c, d@e.f;g@h.i", {"a@b.c", "d@e.f", "g@h.i"}, {"", "", ""}},
        {"\"Smith, J\" <j@x.y>, k@l.m", {"j@x.y", "k@l.m"}, {"Smith, J", ""}},
        {"Lab <lab@x.y>", {"lab@x.y"}, {"Lab"}},
        {"\"A \\\"B\\\"\" <ab@x.y>", {"ab@x.y"}, {"A \"B\""}},
        {" , ;", {}, {}},
        {"a@b.c\r\nBcc: x@y.z", {"a@b.cBcc: x@y.z"}, {""}},
    };
    for (const auto& c : cases) {
        QStringList addresses, names;
        for (const TMailAddress& a : ParseAddressList(c.text)) {
            addresses << a.Address;
            names << a.Name;
        }
        EXPECT_EQ(addresses, c.addresses) << c.text.toStdString();
        EXPECT_EQ(names, c.names) << c.text.toStdString();
    }
}

TEST(MailText, PlainSubjectsStayAndControlCharactersGo) {
    EXPECT_EQ(EncodeHeaderText("Test Cytomat Mail"), "Test Cytomat Mail");
    // Without its CR and LF the text stays on the Subject line, so "Bcc:" is plain subject text
    // and not a header.
    EXPECT_EQ(EncodeHeaderText("Plate: P1\r\nBcc: x@y.z was not saved!"), "Plate: P1Bcc: x@y.z was not saved!");
    // Names are put in quotes even when plain, with inner quotes escaped by a backslash; an empty
    // name stays empty and gets no quotes.
    EXPECT_EQ(EncodeDisplayName("Cytomat"), "\"Cytomat\"");
    EXPECT_EQ(EncodeDisplayName("Lab \"7\""), "\"Lab \\\"7\\\"\"");
    EXPECT_EQ(EncodeDisplayName(""), "");
}

// Every encoded word is at most 75 characters, holds whole UTF-8 characters,
// and the words give back the text.
TEST(MailText, OtherSubjectsBecomeEncodedWordsOfWholeCharacters) {
    // An encoded word has 12 characters of frame, which leaves 63, or 60 in whole base64 groups.
    // That is 45 bytes, or 15 euro signs. The last two texts are plain ASCII and must be encoded
    // all the same: one looks like an encoded word, the other is very long.
    const QString texts[] = {
        "Plate: Käse was not saved!",
        QString(200, QChar(0x20AC)),  // three bytes each: words must not cut one
        "Hotel error: " + QString(40, QChar(0x1F600)),
        "An =?UTF-8?B?ZmFrZQ==?= word",
        QString(950, u'x'),
    };
    for (const QString& text : texts) {
        const QByteArray encoded = EncodeHeaderText(text);
        EXPECT_FALSE(encoded.contains('\n') && !encoded.contains("\r\n ")) << text.toStdString();
        QByteArray utf8;
        for (const QByteArray& word : encoded.split('\n')) {
            // Takes off the CR before the split and the blank that starts a folded line.
            const QByteArray w = word.trimmed();
            ASSERT_TRUE(w.startsWith("=?UTF-8?B?") && w.endsWith("?=")) << w.toStdString();
            EXPECT_LE(w.size(), 75);
            // The prefix "=?UTF-8?B?" has 10 characters and the "?=" at the end 2, hence the
            // offset 10 and the length less 12.
            const QByteArray piece = QByteArray::fromBase64(w.mid(10, w.size() - 12));
            // Half a character decodes to the replacement character, whose bytes differ from the
            // piece, so the round trip fails on a cut.
            EXPECT_EQ(QString::fromUtf8(piece).toUtf8(), piece) << "a word cuts a character";
            utf8 += piece;
        }
        EXPECT_EQ(QString::fromUtf8(utf8), text);
    }
}

TEST(MailText, Port587AloneAsksForStartTls) {
    // Without ssl the port does not matter. With it, 587 alone gives StartTls, also as 0x10000 +
    // 587 = 66123, whose low 16 bits are 587; other ports, even 0, give Implicit.
    const struct {
        bool ssl;
        uint32_t port;
        TMailTls expected;
    } cases[] = {
        {true, 587, TMailTls::StartTls},      {true, 465, TMailTls::Implicit},
        {true, 25, TMailTls::Implicit},       {true, 2525, TMailTls::Implicit},
        {true, 0x10000 + 587, TMailTls::StartTls},  // the low 16 bits count
        {true, 0, TMailTls::Implicit},        {false, 587, TMailTls::None},
        {false, 465, TMailTls::None},
    };
    for (const auto& c : cases) EXPECT_EQ(MailTlsMode(c.ssl, c.port), c.expected) << c.ssl << " " << c.port;
}

}  // namespace
}  // namespace zentrel
