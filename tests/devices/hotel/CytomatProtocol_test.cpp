/*
 * Checks the pure text functions of the Cytomat protocol, which turn codes into messages, build
 * bay commands and parse reply lines. The tests are mostly tables of input and expected result,
 * with the input put in the trace so that a failure names its row. No port or device state is
 * involved, so the rows do not depend on order.
 */
#include "devices/hotel/CytomatProtocol.h"

#include <gtest/gtest.h>

namespace zentrel {
namespace {

// Codes match in either letter case, and the tables are separate: 0B is an error in one and
// unknown in another. An unknown or empty code gives the same text as 00.
TEST(CytomatProtocol, CodeTexts) {
    using T = TCytomatCodeTable;
    const struct {
        T table;
        const char* code;
        const char* text;
    } cases[] = {
        {T::ctError, "00", "- OK -"},
        {T::ctError, "0B", "General error motor controller"},
        {T::ctError, "0b", "General error motor controller"},
        {T::ctError, "FF", "Fatal: Error in the error routine"},
        {T::ctError, "ff", "Fatal: Error in the error routine"},
        {T::ctError, "11", "- OK -"},
        {T::ctWarning, "0D", "Init sensor carousel missed"},
        {T::ctWarning, "0e", "Reinit carussell"},
        {T::ctWarning, "0F", "- OK -"},
        {T::ctCommandError, "05", "Unknown storage location"},
        {T::ctCommandError, "31", "Transfer station empty"},
        {T::ctCommandError, "52", "Wrong password"},
        {T::ctCommandError, "00", "- OK -"},
        {T::ctCommandError, "", "- OK -"},
        {T::ctCommandError, "0B", "- OK -"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(CytomatCodeText(c.table, c.code), QString::fromUtf8(c.text));
    }
}

// The bay number is padded with zeros to three digits; the prefix brings its own space.
TEST(CytomatProtocol, BayCommands) {
    EXPECT_EQ(BayCommand("mv:st ", 5), "mv:st 005");
    EXPECT_EQ(BayCommand("mv:ts ", 42), "mv:ts 042");
    EXPECT_EQ(BayCommand("mv:st ", 100), "mv:st 100");
}

// Two hex digits must follow the prefix, so signs and 0x are refused although number parsers often
// accept them. Text after a further space is ignored.
TEST(CytomatProtocol, StatusBytes) {
    const struct {
        const char* line;
        int status;  // -1: not a status
    } cases[] = {
        {"bs 8A", 0x8A}, {"bs 8a", 0x8A}, {"bs 00", 0}, {"bs FF", 0xFF}, {"bs zz", -1},
        {"bs 1", -1},    {"bs", -1},      {"bs 1g", -1}, {"bs -1", -1}, {"bs +1", -1},
        {"bs 0x", -1},   {"bs 02 extra", 0x02},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<uint8_t> status = ParseStatusByte(c.line);
        EXPECT_EQ(status ? int(*status) : -1, c.status);
    }
}

// A bare ok does not say what it answers, so the last command decides: it counts after sb:cp but
// not after a move. Status and temperature lines count only if they are well formed.
TEST(CytomatProtocol, QueueReplies) {
    const struct {
        const char* line;
        const char* last;
        bool queue;
    } cases[] = {
        {"bs 02", "ch:bs", true},   {"bs 0", "ch:bs", false},      {"it 37,0 36,8", "", true},
        {"it 3", "", false},        {"ok", "sb:cp 000", true},     {"ok", "sb:cp 001", true},
        {"ok", "mv:st 005", false}, {"er 31", "mv:ts 005", false}, {"be 00", "ch:be", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(IsQueueReply(c.line, c.last), c.queue);
    }
}

// The second field is the actual temperature, with a comma or a point. Its text is kept even when
// it is no finite number; a doubled space makes it empty, while a missing field rejects the reply.
TEST(CytomatProtocol, TemperatureReplies) {
    const struct {
        const char* line;
        bool parsed;
        const char* actualText;
        double actual;  // NaN: no number
    } cases[] = {
        {"it 37,0 36,8", true, "36,8", 36.8},
        {"it 37.0 36.8", true, "36.8", 36.8},
        {"it 37 abc", true, "abc", NAN},
        {"it 37 nan", true, "nan", NAN},
        {"it 37 inf", true, "inf", NAN},
        {"it 37", false, "", NAN},
        {"it 37  36", true, "", NAN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto reply = ParseTemperatureReply(c.line);
        ASSERT_EQ(reply.has_value(), c.parsed);
        if (!reply) continue;
        EXPECT_EQ(reply->ActualText, c.actualText);
        // NaN never equals itself, so it can't be compared directly and marks the rows without a
        // number.
        if (std::isnan(c.actual))
            EXPECT_FALSE(reply->Actual);
        else
            EXPECT_DOUBLE_EQ(reply->Actual.value_or(0), c.actual);
    }
}

}  // namespace
}  // namespace zentrel
