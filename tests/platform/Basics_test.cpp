/*
 * Checks the platform layer's small helpers against fixed expected values: rounding, the
 * Windows-1252 codec, dates kept as day counts, random numbers, loading of shared libraries and
 * the assertion exception. The tests call the helpers directly and share no fixture. The random
 * seed and the TZ variable outlive a single call, so the tests that depend on them set them first;
 * the fixed seed for Randomize and TZ are cleared again before their tests end.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <thread>

#include "platform/AnsiCodec.h"
#include "platform/DateTime.h"
#include "platform/DynamicLibrary.h"
#include "platform/Exceptions.h"
#include "platform/Random.h"
#include "platform/Rounding.h"

using namespace zentrel;

TEST(Rounding, TiesGoToEven) {
    // A tie goes to the even neighbour, so 2.5 stays at 2 while 3.5 goes up to 4. 2.4999 and
    // 2.5001 lie beside the tie and round to the nearest integer. 1e10 + 0.5 is still exact in a
    // double, and its result needs more than 32 bits.
    const std::pair<double, int64_t> cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
        {2.4999, 2}, {2.5001, 3}, {1e10 + 0.5, 10000000000}};
    for (auto [value, expected] : cases) EXPECT_EQ(Round(value), expected) << value;
}

TEST(Rounding, ByteClampsInsteadOfWrapping) {
    // 255.6 rounds to 256, which a plain narrowing to a byte would turn into 0.
    EXPECT_EQ(RoundToByte(255.6), 255);
    EXPECT_EQ(RoundToByte(256.0), 255);
    EXPECT_EQ(RoundToByte(-1.0), 0);
    EXPECT_EQ(RoundToByte(127.5), 128);
    EXPECT_EQ(RoundToByte(std::nan("")), 0);
}

// A NaN or a value beyond the 64-bit range reaching Round was undefined
// behaviour (x86 gave the most negative integer): NaN now counts as 0 and
// the range's ends are kept.
TEST(Rounding, RegressionNaNCountsAsZeroAndLargeValuesClamp) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, int64_t> cases[] = {
        {std::nan(""), 0},   {inf, INT64_MAX},  {-inf, INT64_MIN},
        {1e300, INT64_MAX},  {-1e300, INT64_MIN}, {-9223372036854775808.0, INT64_MIN},
    };
    for (auto [value, expected] : cases) EXPECT_EQ(Round(value), expected) << value;
    // 2147483646.5 is a tie just below the 32-bit limit: its even neighbour 2147483646 still fits,
    // so no clamping takes place.
    const std::pair<double, int32_t> narrow[] = {
        {3e9, INT32_MAX}, {-3e9, INT32_MIN}, {std::nan(""), 0}, {2147483646.5, 2147483646},
        {-2.5, -2},
    };
    for (auto [value, expected] : narrow) EXPECT_EQ(RoundToInt32(value), expected) << value;
}

TEST(AnsiCodec, Windows1252RoundTrip) {
    const QString text = QString::fromUtf8("Zo\u00eb \u20ac5 \u2013 \u201cq\u201d \u00b5m");
    QByteArray bytes = ToAnsi(text);
    // The literal is split after \x80 because a hex escape takes in the hex digits that follow it,
    // and the 5 would become part of it.
    EXPECT_EQ(bytes, QByteArray("Zo\xeb \x80" "5 \x96 \x93q\x94 \xb5m"));
    EXPECT_EQ(FromAnsi(bytes), text);
}

TEST(AnsiCodec, UnmappableCharactersBecomeQuestionMarks) {
    EXPECT_EQ(ToAnsi(QString::fromUtf8("\u4e2d\u0416")), QByteArray("??"));
    // The five unassigned bytes survive a round trip.
    QByteArray raw("\x81\x8d\x8f\x90\x9d");
    EXPECT_EQ(ToAnsi(FromAnsi(raw)), raw);
}

TEST(DateTime, DaysSince1899) {
    EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_DOUBLE_EQ(EncodeDateTime(2024, 3, 1, 12, 0, 0), 45352.5);
    QDateTime back = ToQDateTime(EncodeDateTime(2024, 3, 1, 18, 30, 15, 250));
    EXPECT_EQ(back, QDateTime(QDate(2024, 3, 1), QTime(18, 30, 15, 250)));
    EXPECT_DOUBLE_EQ(ToDateTime(back), EncodeDateTime(2024, 3, 1, 18, 30, 15, 250));
}

TEST(DateTime, BeforeTheEpochTheTimeOfDayIsSubtracted) {
    // 29 December 1899 06:00 is day -1 with a quarter day of time.
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0), -1.25);
    // The whole part is cut towards zero, giving day -1, and the size of the fraction is the time,
    // 0.25 or 06:00. Rounding down instead would give 28 December 18:00.
    EXPECT_EQ(ToQDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
}

TEST(DateTime, RegressionValuesWithoutADateGiveAnInvalidValue) {
    // A damaged plate file's date-time overflowed the conversion to whole days.
    for (double value : {1.9788e289, -1e10, std::nan(""), HUGE_VAL})
        EXPECT_FALSE(ToQDateTime(value).isValid()) << value;
    EXPECT_TRUE(ToQDateTime(2958465.0).isValid());  // 31 December 9999
}

TEST(DateTime, WallClockTimeOnADaylightSavingDayRegression) {
    // Adding elapsed milliseconds to midnight shifted times on the change day.
    qputenv("TZ", "Europe/Berlin");
    // The C library rereads TZ here, so the conversions below see the new zone.
    tzset();
    // On this day Berlin's clocks jump from 02:00 to 03:00. Noon is therefore 11 elapsed hours
    // after midnight, and adding 12 hours of milliseconds to midnight would give 13:00.
    TDateTime value = EncodeDateTime(2024, 3, 31, 12, 0, 0);
    QDateTime back = ToQDateTime(value);
    qunsetenv("TZ");
    tzset();
    EXPECT_EQ(back.time(), QTime(12, 0));
}

TEST(Random, SeedGivesARepeatableSequence) {
    SetRandomSeed(7);
    double a = RandomDouble();
    int b = RandomInt(1000);
    SetRandomSeed(7);
    EXPECT_EQ(RandomDouble(), a);
    EXPECT_EQ(RandomInt(1000), b);
    EXPECT_EQ(RandomInt(0), 0);
}

TEST(Random, RandomizeTakesTheFixedSeedUntilItIsCleared) {
    SetRandomizeSeed(11);
    Randomize();
    const double a = RandomDouble();
    // This extra draw moves the sequence on, so getting a again shows that the second Randomize
    // really started over.
    RandomDouble();
    Randomize();
    EXPECT_EQ(RandomDouble(), a);
    SetRandomSeed(11);
    EXPECT_EQ(RandomDouble(), a);
    // Cleared: the clock again, which a later reseed does not repeat.
    SetRandomizeSeed(std::nullopt);
    Randomize();
    const double b = RandomDouble();
    // The pause lets the clock move on, so that the two calls of Randomize do not start from the
    // same time.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Randomize();
    EXPECT_NE(RandomDouble(), b);
}

TEST(DynamicLibrary, MissingLibraryStaysUnloaded) {
    // A failed load does not throw: it shows in Loaded and LastError, and a symbol lookup then
    // gives null.
    TDynamicLibrary lib("libzentrel-does-not-exist.so");
    EXPECT_FALSE(lib.Loaded());
    EXPECT_FALSE(lib.LastError().isEmpty());
    EXPECT_EQ(lib.Symbol("anything"), nullptr);
}

TEST(DynamicLibrary, LoadsASystemLibraryByName) {
    TDynamicLibrary lib("libz.so.1");
    ASSERT_TRUE(lib.Loaded());
    using TVersion = const char* (*)();
    auto version = lib.Function<TVersion>("zlibVersion");
    ASSERT_NE(version, nullptr);
    EXPECT_NE(std::string(version()), "");
}

TEST(Exceptions, AssertRaisesWithTheMessage) {
    EXPECT_NO_THROW(Assert(true, "x"));
    try {
        Assert(false, "Number of Clusters Must be more then 1");
        // Reached when Assert returns without throwing. A plain try block is used because the
        // message is checked as well as the type.
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "Number of Clusters Must be more then 1");
        EXPECT_STREQ(e.what(), "Number of Clusters Must be more then 1");
    }
}
