// Date and time keywords under several time zones.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "FcsTestSupport.h"
#include "core/text/TextHelpers.h"
#include "fcs/FcsDateTime.h"

namespace zentrel::test {
namespace {

// A TDateTime counts days, so a second is 1/86400 of one.
constexpr double kSecond = 1.0 / 86400;

TEST(FcsDateTime, DecodeFcsTime) {
    // The fraction is kept to hundredths: .5 gives 500 ms, but .123 gives 120. The numbers in the
    // rows that fail are not compared.
    struct {
        const char* text;
        bool ok;
        uint16_t h, m, s, ms;
    } cases[] = {
        {"13:05:07.5", true, 13, 5, 7, 500}, {"13:05:07.123", true, 13, 5, 7, 120},
        {"13:05:07", true, 13, 5, 7, 0},     {"13:05:07.", true, 13, 5, 7, 0},
        {"24:00:00", false, 24, 0, 0, 0},    {"10:60:00", false, 10, 60, 0, 0},
        {"10:00:60", false, 10, 0, 60, 0},   {"10:00", false, 0, 0, 0, 0},
        {"x:00:00", false, 65535, 0, 0, 0},  {"10:00:00.x", false, 10, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from 1 reveals a field that was never written, such as the milliseconds of
        // "13:05:07", which must become 0.
        uint16_t h = 1, m = 1, s = 1, ms = 1;
        EXPECT_EQ(DecodeFcsTime(c.text, h, m, s, ms), c.ok);
        if (c.ok) {
            EXPECT_EQ((std::array<int, 4>{h, m, s, ms}), (std::array<int, 4>{c.h, c.m, c.s, c.ms}));
        }
    }
}

TEST(FcsDateTime, MonthFromName) {
    // Blanks around the name and its case do not matter, but an unknown name raises an error that
    // quotes it.
    EXPECT_EQ(MonthFromName(" mar "), 3);
    EXPECT_EQ(MonthFromName("DEC"), 12);
    try {
        MonthFromName("Mrz");
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Invalid month in $DATE: Mrz");
    }
}

TEST(FcsDateTime, FcsDateTimeToDateTime) {
    EXPECT_DOUBLE_EQ(FcsDateTimeToDateTime("05-mar-2021", "10:00:00"),
                     EncodeDateTime(2021, 3, 5, 10, 0, 0));
    // An unreadable time does not spoil the date; the result is midnight of that day.
    EXPECT_DOUBLE_EQ(FcsDateTimeToDateTime(" 05-Mar-2021 ", "bad"), EncodeDate(2021, 3, 5));
    // Two-digit years stay as written; the time is added to the day number.
    EXPECT_DOUBLE_EQ(FcsDateTimeToDateTime("05-Mar-21", "00:00:01.5"),
                     EncodeDate(21, 3, 5) + 1.5 * kSecond);
    // There are two ways to fail. A part that is no number, or a missing part, gives 0, while an
    // unknown month or a day that does not exist raises.
    EXPECT_EQ(FcsDateTimeToDateTime("05-Mar-x", "10:00:00"), 0);
    EXPECT_EQ(FcsDateTimeToDateTime("2021-03", "10:00:00"), 0);
    EXPECT_THROW(FcsDateTimeToDateTime("05-Mrz-2021", "10:00:00"), EConvertError);
    EXPECT_THROW(FcsDateTimeToDateTime("31-Feb-2021", "10:00:00"), EConvertError);
}

TEST(FcsDateTime, ParseKeywords) {
    TDateTime date = 0, time = 0;
    // This parser does complete two-digit years, unlike the conversion tested above: up to 69 they
    // fall in the 2000s, from 70 in the 1900s.
    ASSERT_TRUE(ParseDateKeyword("5-Mar-69", date));
    EXPECT_EQ(date, EncodeDate(2069, 3, 5));
    ASSERT_TRUE(ParseDateKeyword(" 05-MAR-70 ", date));
    EXPECT_EQ(date, EncodeDate(1970, 3, 5));
    // What raised an error in the other function is reported here by false: an impossible day, an
    // unknown month, a year of three digits.
    EXPECT_FALSE(ParseDateKeyword("30-Feb-2020", date));
    EXPECT_FALSE(ParseDateKeyword("5-Mrz-2020", date));
    EXPECT_FALSE(ParseDateKeyword("5-Mar-202", date));
    // The fraction is dropped, so only the whole 7 seconds count; the tolerance is far smaller
    // than a quarter of a second.
    ASSERT_TRUE(ParseTimeKeyword("9:05:07.25", time));
    EXPECT_NEAR(time, (9 * 3600 + 5 * 60 + 7) * kSecond, 1e-12);
    EXPECT_TRUE(ParseTimeKeyword("09:05:07:10", time));
    EXPECT_FALSE(ParseTimeKeyword("24:00:00", time));
    // The hour may have one digit, as in "9:05:07.25", but minutes need two.
    EXPECT_FALSE(ParseTimeKeyword("9:5:07", time));

    TDateTime value = 0;
    QString zone;
    // The value is the clock time as written, without its fraction. The offset is handed back
    // apart and not applied, so the caller has to do the shift.
    ASSERT_TRUE(ParseIsoDateTime(" 2021-03-05t10:00:00.250+0130 ", value, zone));
    EXPECT_EQ(value, EncodeDateTime(2021, 3, 5, 10, 0, 0));
    EXPECT_EQ(zone, "+0130");
    ASSERT_TRUE(ParseIsoDateTime("2021-03-05T10:00:00", value, zone));
    // The zone must be cleared when the text has none, or "+0130" from the call before would
    // remain.
    EXPECT_EQ(zone, "");
    EXPECT_FALSE(ParseIsoDateTime("2021-02-30T10:00:00Z", value, zone));
    EXPECT_FALSE(ParseIsoDateTime("2021-03-05 10:00:00", value, zone));
}

TEST(FcsDateTime, EndsWithAnyAndFormat) {
    // Case is ignored, and an empty entry in the list has to be skipped: since any text ends with
    // it, the second check would otherwise be true.
    EXPECT_TRUE(EndsWithAny("file.FCS", {"", ".lmd", ".fcs"}));
    EXPECT_FALSE(EndsWithAny("file.fcs", {"", ".lmd"}));
    QString date, time;
    // The 900 ms are cut off, not rounded up to 09:04:04.
    FormatFcsDateTime(EncodeDateTime(2021, 3, 5, 9, 4, 3, 900), date, time);
    EXPECT_EQ(date, "05-Mar-2021");
    EXPECT_EQ(time, "09:04:03");
}

// One zone with the texts it must give. The test compares with a fixed local text, so when has to
// be 10:00 on 5 March 2021 in each case.
struct TZoneCase {
    const char* zone;
    TDateTime when;              // local time
    const char* offset;          // its UTC offset in form 2
    const char* utc;             // form 1
};

void PrintTo(const TZoneCase& c, std::ostream* os) { *os << c.zone; }

class FcsDateTimeZones : public testing::TestWithParam<TZoneCase> {};

TEST_P(FcsDateTimeZones, IsoRoundTrips) {
    const TZoneCase& c = GetParam();
    TTimeZone zone(c.zone);
    // Form 0 is local time without a zone, 2 adds the offset, 1 converts to UTC with "Z", and
    // another number gives an empty text.
    EXPECT_EQ(DateTimeToIso(c.when, 0), "2021-03-05T10:00:00");
    EXPECT_EQ(DateTimeToIso(c.when, 2), QString("2021-03-05T10:00:00") + c.offset);
    EXPECT_EQ(DateTimeToIso(c.when, 1), c.utc);
    EXPECT_EQ(DateTimeToIso(c.when, 3), "");
    // The tolerance of 1e-9 days is about 0.09 ms, room for rounding but not for a wrong second.
    EXPECT_NEAR(IsoToDateTime(DateTimeToIso(c.when, 2)), c.when, 1e-9);
    EXPECT_NEAR(IsoToDateTime(DateTimeToIso(c.when, 1)), c.when, 1e-9);
    EXPECT_NEAR(IsoToDateTime("2021-03-05T10:00:00"), c.when, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Zones, FcsDateTimeZones,
    testing::Values(TZoneCase{"UTC", EncodeDateTime(2021, 3, 5, 10, 0, 0), "+00:00", "2021-03-05T10:00:00Z"},
                    TZoneCase{"Europe/Berlin", EncodeDateTime(2021, 3, 5, 10, 0, 0), "+01:00",
                              "2021-03-05T09:00:00Z"},
                    TZoneCase{"America/New_York", EncodeDateTime(2021, 3, 5, 10, 0, 0), "-05:00",
                              "2021-03-05T15:00:00Z"}),
    [](const testing::TestParamInfo<TZoneCase>& info) {
        // The slash in "Europe/Berlin" is not allowed in a test name and becomes an underscore.
        std::string name = info.param.zone;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(FcsDateTime, IsoToDateTimeConvertsZones) {
    {
        TTimeZone zone("UTC");
        // An offset is subtracted to reach UTC: 10:00 at +01:00 is 9:00, and 10:00 at -02:30 is
        // 12:30.
        EXPECT_DOUBLE_EQ(IsoToDateTime("2021-03-05T10:00:00+01:00"), EncodeDateTime(2021, 3, 5, 9, 0, 0));
        EXPECT_DOUBLE_EQ(IsoToDateTime("2021-03-05T10:00:00-0230"), EncodeDateTime(2021, 3, 5, 12, 30, 0));
        EXPECT_DOUBLE_EQ(IsoToDateTime("2021-03-05T10:00:00z"), EncodeDateTime(2021, 3, 5, 10, 0, 0));
        // Failure gives 0 and no exception. A fraction of a second counts as failure here,
        // although ParseIsoDateTime takes one.
        EXPECT_EQ(IsoToDateTime("2021-03-05T10:00:00.5Z"), 0);
        EXPECT_EQ(IsoToDateTime("2021-13-05T10:00:00"), 0);
        EXPECT_EQ(IsoToDateTime(""), 0);
    }
    TTimeZone zone("Europe/Berlin");
    // The offset belongs to the date being converted: +02:00 in July, against +01:00 in the March
    // cases above.
    EXPECT_EQ(DateTimeToIso(EncodeDateTime(2021, 7, 5, 10, 0, 0), 2), "2021-07-05T10:00:00+02:00");
    EXPECT_DOUBLE_EQ(IsoToDateTime("2021-07-05T10:00:00Z"), EncodeDateTime(2021, 7, 5, 12, 0, 0));
    // A text without a zone is taken as local time and not shifted.
    EXPECT_DOUBLE_EQ(IsoToDateTime("2021-03-05T10:00:00"), EncodeDateTime(2021, 3, 5, 10, 0, 0));
}

TEST(FcsDateTime, CompleteDateTimeOnBareText) {
    TTimeZone zone("Europe/Berlin");
    TText text;
    // With no keywords to go by, the five values come from the given time, begin and end alike,
    // and its 400 ms are dropped.
    text.CompleteDateTime(EncodeDateTime(2021, 7, 5, 14, 30, 15, 400));
    EXPECT_EQ(text.GetValue("$BEGINDATETIME"), "2021-07-05T14:30:15+02:00");
    EXPECT_EQ(text.GetValue("$ENDDATETIME"), "2021-07-05T14:30:15+02:00");
    EXPECT_EQ(text.GetValue("$DATE"), "05-Jul-2021");
    EXPECT_EQ(text.GetValue("$BTIM"), "14:30:15");
    EXPECT_EQ(text.GetValue("$ETIM"), "14:30:15");
}

TEST(FcsDateTime, CompleteDateTimeFromKeywords) {
    TTimeZone zone("America/New_York");
    const TDateTime fallback = EncodeDateTime(2030, 1, 1, 12, 0, 0);
    TText overnight;
    overnight.Add("$DATE", "05-Mar-2021");
    overnight.Add("$BTIM", "23:50:00");
    overnight.Add("$ETIM", "00:10:00");
    // The end time lies before the begin time, so the run is taken to have passed midnight and the
    // end falls on 6 March. The given fallback plays no part, since date and times are known.
    overnight.CompleteDateTime(fallback);
    EXPECT_EQ(overnight.GetValue("$BEGINDATETIME"), "2021-03-05T23:50:00");
    EXPECT_EQ(overnight.GetValue("$ENDDATETIME"), "2021-03-06T00:10:00");

    TText iso;
    iso.Add("$BEGINDATETIME", "2021-03-05T10:00:00");
    iso.Add("$ENDDATETIME", "2021-03-05T11:00:00-05:00");
    // The older keywords are filled from the ISO ones. -05:00 is New York's own offset in March,
    // so the end stays at 11:00.
    iso.CompleteDateTime(fallback);
    EXPECT_EQ(iso.GetValue("$DATE"), "05-Mar-2021");
    EXPECT_EQ(iso.GetValue("$BTIM"), "10:00:00");
    EXPECT_EQ(iso.GetValue("$ETIM"), "11:00:00");

    TText dateOnly;
    dateOnly.Add("$DATE", "05-Mar-2021");
    dateOnly.Add("$ETIM", "08:00:00");
    dateOnly.Add("$BEGINDATETIME", "garbage");
    // A keyword that is present is kept, even an unreadable one. The missing begin time becomes
    // midnight, and the end is built from "$DATE" and "$ETIM".
    dateOnly.CompleteDateTime(fallback);
    EXPECT_EQ(dateOnly.GetValue("$BEGINDATETIME"), "garbage");
    EXPECT_EQ(dateOnly.GetValue("$BTIM"), "00:00:00");
    EXPECT_EQ(dateOnly.GetValue("$ENDDATETIME"), "2021-03-05T08:00:00");

    TText timeOnly;
    timeOnly.Add("$BTIM", "08:00:00");
    // Only the date is borrowed from the fallback; the time stays the 08:00 of the file, not
    // 12:00.
    timeOnly.CompleteDateTime(fallback);
    EXPECT_EQ(timeOnly.GetValue("$BEGINDATETIME"), "2030-01-01T08:00:00");
}

}  // namespace
}  // namespace zentrel::test
