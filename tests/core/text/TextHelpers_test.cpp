/*
 * Pins down the exact output of the helpers that turn numbers into text and back, pad, split,
 * check and encode strings. Most tests run a table of inputs through one helper and print the
 * failing input, so one wrong entry does not hide the others. The number readers are tried with
 * good and bad text, and bad text must raise EConvertError. Doubles are compared exactly, without
 * a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/text/TextHelpers.h"

using namespace zentrel;

TEST(TextHelpers, FloatToAnsi) {
    // At most 15 significant digits are written, so 1/3 ends after fifteen threes. Exponent form
    // starts at 1E15 and below 0.0001, with neither a plus sign nor leading zeros in the exponent.
    const std::pair<double, const char*> cases[] = {
        {0.0, "0"},
        {1.0, "1"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.333333333333333"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {-1.5e-6, "-1.5E-6"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {2.5e20, "2.5E20"},
        {1e100, "1E100"},
        {12.5, "12.5"},
        {0.99999999999999999, "1"},
        {std::numeric_limits<double>::infinity(), "INF"},
    };
    for (auto [value, text] : cases) {
        EXPECT_EQ(FloatToAnsi(value), QByteArray(text)) << text;
        EXPECT_EQ(FloatToText(value), QString(text)) << text;
    }
}

TEST(TextHelpers, Padding) {
    EXPECT_EQ(PadZeros("7", 3), "007");
    EXPECT_EQ(PadZeros("1234", 3), "1234");
    // The text is padded as it stands and not read as a number, so the zeros land before the minus
    // sign.
    EXPECT_EQ(PadZerosAnsi("-5", 4), QByteArray("00-5"));
    EXPECT_EQ(PadSpaces("ab", 4), "  ab");
    EXPECT_EQ(PadSpaces("ab", 0), "ab");
}

TEST(TextHelpers, FitAnsiString) {
    // The cut flag matters only for text longer than n: "abcdef" with n = 3 becomes "abc" when it
    // is set and stays whole when it is not. Shorter text is filled up at the end either way.
    const struct {
        const char* text;
        int n;
        bool cut;
        const char* fitted;
    } cases[] = {
        {"abc", 5, true, "abc__"}, {"abc", 5, false, "abc__"}, {"abcdef", 3, true, "abc"},
        {"abcdef", 3, false, "abcdef"}, {"abc", 0, true, ""}, {"abc", 0, false, "abc"},
        {"", 2, true, "__"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitAnsiString(c.text, '_', c.n, c.cut), QByteArray(c.fitted)) << c.text << c.n;
}

TEST(TextHelpers, SplitAnsiString) {
    // Separators at the start, at the end or in a row give no empty parts.
    EXPECT_EQ(SplitAnsiString(",a,,b,", CharSet(",")), (std::vector<QByteArray>{"a", "b"}));
    EXPECT_EQ(SplitAnsiString("x y;z", CharSet(" ;")), (std::vector<QByteArray>{"x", "y", "z"}));
    EXPECT_TRUE(SplitAnsiString(",,", CharSet(",")).empty());
    // The byte 0xE9 is negative where char is signed, so this checks that such bytes pass the set
    // lookup unharmed.
    EXPECT_EQ(SplitAnsiString("\xe9t\xe9", CharSet(",")), (std::vector<QByteArray>{"\xe9t\xe9"}));
}

TEST(TextHelpers, AnsiToInt) {
    // Blank text counts as 0. The lowest value is written as a subtraction because 2147483648 does
    // not fit an int, and the wider literal could not go into the braces without narrowing.
    const std::pair<const char*, int32_t> good[] = {
        {"", 0}, {"   ", 0}, {" \t\r\n", 0}, {"12", 12}, {"  -7", -7}, {"+3", 3},
        {"$1F", 31}, {"0x10", 16}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
    };
    for (auto [text, value] : good) EXPECT_EQ(AnsiToInt(text), value) << text;
    // Blanks are accepted before the number but not after it, nor between sign and digits.
    const char* bad[] = {"12x", "12 ", "1.5", "x", "2147483648", "--1", "$", "- 1", "0x"};
    for (const char* text : bad) EXPECT_THROW(AnsiToInt(text), EConvertError) << text;
}

// Hexadecimal integers take all 32 bits, as the runtime's conversion reads
// them; "$FFFFFFFF" used to be out of range.
TEST(TextHelpers, RegressionAnsiToIntHexadecimalTakesAll32Bits) {
    // The 32 bits are taken as a pattern, so all ones read as -1. A minus sign may stand before
    // the dollar sign but not after it.
    EXPECT_EQ(AnsiToInt("$FFFFFFFF"), -1);
    EXPECT_EQ(AnsiToInt("$80000000"), INT32_MIN);
    EXPECT_EQ(AnsiToInt("-$10"), -16);
    EXPECT_THROW(AnsiToInt("$-10"), EConvertError);
    EXPECT_THROW(AnsiToInt("$100000000"), EConvertError);
}

// A doubled sign used to read as the second sign: "+-5" gave -5.
TEST(TextHelpers, RegressionValFloatRefusesADoubledSign) {
    for (const char* text : {"+-5", "++5", "-+5", "--5", " +-5"}) {
        try {
            ValFloat(text);
            // ADD_FAILURE lets the loop go on to the remaining texts, where FAIL would leave the
            // test.
            ADD_FAILURE() << text << ": no error";
        } catch (const EConvertError& e) {
            // The message is compared to the letter, so its wording in the helper and here must
            // change together.
            EXPECT_EQ(e.Message(), "Error Converting Floting point string") << text;
        }
    }
    EXPECT_EQ(ValFloat("+5"), 5.0);
    EXPECT_EQ(ValFloat("-5"), -5.0);
}

TEST(TextHelpers, ValFloat) {
    const std::pair<const char*, double> good[] = {
        {"", 0.0}, {"1.5", 1.5}, {"  -2.25", -2.25}, {"+3", 3.0}, {"1e3", 1000.0},
        {"2.5E-2", 0.025}, {".5", 0.5}, {"7.", 7.0},
    };
    for (auto [text, value] : good) EXPECT_EQ(ValFloat(text), value) << text;
    // A single blank is an error here although empty text gives 0; AnsiToInt takes both as 0.
    const char* bad[] = {"1,5", "abc", "1.5 ", "inf", "nan", " ", "1e", "-", "1.2.3", "\u00b5"};
    for (const char* text : bad) {
        try {
            ValFloat(QString::fromUtf8(text));
            ADD_FAILURE() << text << ": no error";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "Error Converting Floting point string") << text;
        }
    }
}

TEST(TextHelpers, DigitAndCharacterChecks) {
    EXPECT_TRUE(IsDigits("0123"));
    EXPECT_FALSE(IsDigits(""));
    EXPECT_FALSE(IsDigits("  "));
    EXPECT_FALSE(IsDigits(" 12"));
    EXPECT_FALSE(IsDigits("1a"));
    // Empty text passes the Ansi check but fails IsDigits, so the two cannot be swapped.
    EXPECT_TRUE(IsDigitsAnsi(""));
    EXPECT_TRUE(IsDigitsAnsi("42"));
    EXPECT_FALSE(IsDigitsAnsi("4 2"));

    const TCharSet none;
    const TCharSet forbidden = CharSet("/\\:");
    const TCharSet letters = CharSet("abcdefghijklmnopqrstuvwxyz");
    // The first set holds forbidden characters, the second the allowed ones, and an empty set sets
    // no limit. Empty text is refused even then.
    EXPECT_FALSE(ValidChars("", none, none));
    EXPECT_TRUE(ValidChars("any text", none, none));
    EXPECT_FALSE(ValidChars("a/b", forbidden, none));
    EXPECT_TRUE(ValidChars("ab", forbidden, letters));
    EXPECT_FALSE(ValidChars("aB", forbidden, letters));
    EXPECT_FALSE(ValidChars(QString::fromUtf8("a\u4e2d"), none, letters)) << "above 255 is in no set";
    EXPECT_TRUE(ValidChars(QString::fromUtf8("a\u4e2d"), forbidden, none));

    // A refused character is replaced by its decimal code: "/" is 47, and "B." becomes 66 followed
    // by 46.
    EXPECT_EQ(EncodeChars("a/b", forbidden, none), "a47b");
    EXPECT_EQ(EncodeChars("aB.", none, letters), "a6646");
    EXPECT_EQ(EncodeChars(QString::fromUtf8("x\u20ac"), none, letters), "x8364");
    EXPECT_EQ(EncodeChars("plain", none, none), "plain");
}

TEST(TextHelpers, HexCodesAndMinutes) {
    EXPECT_EQ(HexCodes("AB"), "4142");
    // Each character gives at least two digits and more when its code needs them: 0A, then 20AC,
    // then 100.
    EXPECT_EQ(HexCodes(QString::fromUtf8("\n\u20ac\u0100")), "0A20AC100");
    EXPECT_EQ(HexCodes(""), "");
    const std::pair<int, const char*> minutes[] = {
        {0, "0 m"}, {60, "1 h"}, {45, "45 m"}, {135, "2 h 15 m"}, {1, "1 m"}, {600, "10 h"}};
    for (auto [m, text] : minutes) EXPECT_EQ(FormatMinutes(m), text) << m;
}
