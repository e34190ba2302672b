/*
 * Checks the text protocol of the servo drives without a port or a drive. Commands go out with a
 * bare CR, while replies come back ended by CR LF and may arrive in pieces. The remaining tests
 * take single reply lines, which are sorted into motion messages and data or read as integers, and
 * turn axis positions into encoder counts.
 */
#include "devices/drives/PELMotorProtocol.h"

#include <gtest/gtest.h>

namespace zentrel {
namespace {

TEST(ServoProtocol, CommandLinesEndWithCarriageReturn) {
    EXPECT_EQ(CommandLine("ANSW2"), QByteArray("ANSW2\r"));
    EXPECT_EQ(CommandLine("LA-305000"), QByteArray("LA-305000\r"));
    EXPECT_EQ(CommandLine(""), QByteArray("\r"));
}

TEST(ServoProtocol, RepliesAreCutAtCrLfWhateverTheDeliveries) {
    const struct {
        const char* name;
        QList<QByteArray> deliveries;
        QStringList lines;
        QByteArray rest;
    } cases[] = {
        {"one line", {"OK\r\n"}, {"OK"}, ""},
        {"split over two", {"12", "34\r\n"}, {"1234"}, ""},
        {"CR and LF apart", {"OK\r", "\n"}, {"OK"}, ""},
        {"two in one", {"h\r\n-305000\r\n"}, {"h", "-305000"}, ""},
        {"unfinished rest", {"OK\r\n12"}, {"OK"}, "12"},
        {"lone CR stays in the line", {"A\rB\r\n"}, {"A\rB"}, ""},
        {"lone LF stays in the line", {"A\nB\r\n"}, {"A\nB"}, ""},
        {"empty line", {"\r\n\r\n"}, {"", ""}, ""},
        {"ANSI text", {"SER\xE9\r\n"}, {QString::fromUtf8("SERé")}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray accum;
        QStringList lines;
        // The buffer lives across deliveries and keeps an unfinished tail. "12" yields no line and
        // stays in it; "34\r\n" then completes "1234" and leaves it empty.
        for (const QByteArray& bytes : c.deliveries) lines += TakeReplyLines(accum, bytes);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(accum, c.rest);
    }
}

TEST(ServoProtocol, AcknowledgementAndKindOfReply) {
    // The two checks differ in strictness: "OK" counts anywhere in the line, but a motion message
    // must be exactly "h" or "p". So "hp" and " p" are plain data, and letter case matters in
    // both.
    const struct {
        QString line;
        bool acknowledged;
        TReplyKind kind;
    } cases[] = {
        {"OK", true, TReplyKind::rkData},
        {"xOKx", true, TReplyKind::rkData},
        {"ok", false, TReplyKind::rkData},
        {"O K", false, TReplyKind::rkData},
        {"", false, TReplyKind::rkData},
        {"h", false, TReplyKind::rkMotionEnded},
        {"p", false, TReplyKind::rkPositionReached},
        {"hp", false, TReplyKind::rkData},
        {"H", false, TReplyKind::rkData},
        {" p", false, TReplyKind::rkData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(IsAcknowledged(c.line), c.acknowledged);
        EXPECT_EQ(KindOfReply(c.line), c.kind);
    }
}

TEST(ServoProtocol, IntegerReplies) {
    const struct {
        QString reply;
        // An empty optional keeps a bad reply apart from a real position of 0. One sign is
        // allowed, spaces are not, and a value past the 32-bit range is refused, not wrapped.
        std::optional<int32_t> value;
    } cases[] = {
        {"0", 0},
        {"4321", 4321},
        {"-305000", -305000},
        {"+12", 12},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"+-1", std::nullopt},
        {"++1", std::nullopt},
        {" 12", std::nullopt},
        {"12 ", std::nullopt},
        {"12a", std::nullopt},
        {"1.5", std::nullopt},
        {"OK", std::nullopt},
        {QString::fromUtf8("١٢"), std::nullopt},  // digits of another script
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        EXPECT_EQ(ParseIntegerReply(c.reply), c.value);
    }
    EXPECT_EQ(IntegerConversionMessage("12a"), "'12a' is not a valid integer value");
}

TEST(ServoProtocol, CountsOfPositions) {
    const struct {
        float x;
        bool reverse;
        int spm;
        // Position times counts per unit, negated on a reversed axis and rounded: 203.33333 * 1500
        // = 304999.995 becomes 305000, where cutting off the fraction would lose a count.
        int32_t counts;
    } cases[] = {
        {203.33333f, true, 1500, -305000},
        {203.33333f, false, 1500, 305000},
        {0.0f, true, 1500, 0},
        {1.5f, false, 1, 2},   // halves to even
        {2.5f, false, 1, 2},
        {-2.5f, false, 1, -2},
        {0.001f, false, 1500, 2},
        {1e9f, false, 1500, INT32_MAX},  // beyond the counter: its end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(CountsOfPosition(c.x, c.reverse, c.spm), c.counts);
    }
}

}  // namespace
}  // namespace zentrel
