/*
 * Tests the parsers of the world's replies: feature lines split by tabs, information lines of the
 * form Name=value, and a frame's header line followed by raw samples. A parser returns false for a
 * reply it cannot accept. The tests put a marker value such as 99 in the result beforehand, or
 * reuse one filled by a good reply, and check that a refused reply has left it alone.
 */
#include "PxlWorldReplies.h"

#include <gtest/gtest.h>

#include <string>

namespace zentrel::sim {
namespace {

using namespace pxl;

// A line has ten fields, and the last ones may be empty but must be there. Values, minima and
// maxima are lists joined by position: the third entries of 0,0,8,8 and 1272,1016,1280,1024 make
// the range 8 to 1280.
TEST(PxlWorldReplies, FeatureLinesGiveNumberFlagsValuesAndRanges) {
    const std::string payload =
        "7\tfloats\tRW\t2\t0.01\t0.0001\t2\t0\t\t\n"
        "19\tfloats\tRW\t18\t0,0,1280,1024\t0,0,8,8\t1272,1016,1280,1024\t0\t\t\n"
        "3\tfloats\tNA\t0\t0\t0\t1\t0\t\t\n";
    std::vector<TPxlFeature> features;
    ASSERT_TRUE(ParsePxlFeatures(payload, features));
    // The third line has the access NA. It is well formed, so it does not fail the whole payload.
    ASSERT_EQ(features.size(), 2u) << "a feature not available is left out";
    EXPECT_EQ(features[0], (TPxlFeature{7, 2, {0.01f}, {{0.0001f, 2.0f}}}));
    EXPECT_EQ(features[1].Id, 19u);
    EXPECT_EQ(features[1].Flags, 18u);
    EXPECT_EQ(features[1].Values, (std::vector<float>{0, 0, 1280, 1024}));
    EXPECT_EQ(features[1].Ranges[2].Min, 8.0f);
    EXPECT_EQ(features[1].Ranges[1].Max, 1016.0f);
}

// Fields are read strictly: a number must fill its field, without a blank or a stray comma, and
// the three lists must be of equal length.
TEST(PxlWorldReplies, AnythingButAFeatureLineIsRefused) {
    const char* lines[] = {
        "",                                              // no fields
        "7\tfloats\tRW\t2\t0.01\t0.0001\t2\t0\t",        // nine fields
        "7\tfloats\tRW\t2\t0.01\t0.0001\t2\t0\t\t\t",    // eleven
        "ExposureTime\tfloat\tRW\t0\t1\t0\t2\t0\t\t",    // a name, not a number
        "-7\tfloats\tRW\t2\t1\t0\t2\t0\t\t",             // a negative number
        "4294967296\tfloats\tRW\t2\t1\t0\t2\t0\t\t",     // beyond 32 bits
        "7\tstring\tRW\t2\tx\t\t\t0\t\t",                // not numeric
        "7\tfloats\tRX\t2\t1\t0\t2\t0\t\t",              // no such access
        "7\tfloats\tRW\t-2\t1\t0\t2\t0\t\t",             // flags below zero
        "7\tfloats\tRW\t2\t1,2\t0\t2,3\t0\t\t",          // fewer minima than values
        "7\tfloats\tRW\t2\t1\t0\t2,3\t0\t\t",            // more maxima
        "7\tfloats\tRW\t2\t1e39\t0\t2\t0\t\t",           // beyond a float
        "7\tfloats\tRW\t2\tnan\t0\t2\t0\t\t",            // not a number
        "7\tfloats\tRW\t2\t1,\t0,0\t2,2\t0\t\t",         // an empty value
        "7\tfloats\tRW\t2\t 1\t0\t2\t0\t\t",             // a blank before it
    };
    for (const char* line : lines) {
        // No line below has the number 99, so finding it afterwards shows that nothing was stored
        // from a line refused halfway.
        TPxlFeature feature{99, 0, {}, {}};
        bool available = false;
        EXPECT_FALSE(ParsePxlFeatureLine(line, feature, available)) << line;
        EXPECT_EQ(feature.Id, 99u) << "the feature stays as it was";
    }
    std::vector<TPxlFeature> features;
    // One bad line refuses the payload, even after a good one.
    EXPECT_FALSE(ParsePxlFeatures("7\tfloats\tRW\t2\t1\t0\t2\t0\t\t\ngarbage\n", features));
}

// Lines without a field in the result, such as SensorWidth, and empty values do no harm. A serial
// number that is missing or has a letter in it does.
TEST(PxlWorldReplies, InformationLinesNeedASerial) {
    TPxlCameraTexts texts;
    ASSERT_TRUE(ParsePxlInfo("Serial=714001234\nMaker=PixeLINK\nModel=PL-Z741M\nFriendlyName=PixeLINK PL-Z741M "
                             "(714001234)\nFirmware=1.0\nUserDefinedName=\nSensorWidth=1280\n",
                             texts));
    EXPECT_EQ(texts.Serial, 714001234u);
    EXPECT_EQ(texts.Vendor, "PixeLINK");
    EXPECT_EQ(texts.Model, "PL-Z741M");
    EXPECT_EQ(texts.Description, "PixeLINK PL-Z741M (714001234)");
    EXPECT_EQ(texts.Firmware, "1.0");
    EXPECT_FALSE(ParsePxlInfo("Maker=PixeLINK\n", texts));
    EXPECT_FALSE(ParsePxlInfo("Serial=12x\n", texts));
    // Both refused payloads were given the texts filled above, and the serial number from the good
    // one must survive them.
    EXPECT_EQ(texts.Serial, 714001234u);
}

// The header gives width, height, bytes a sample, bits and status, each parted by one blank. What
// follows the line end is taken as samples; the bytes a sample choose the format, 1 for
// PxlFormatMono8 and 2 for PxlFormatMono16.
TEST(PxlWorldReplies, AFrameHeaderGivesSizeFormatAndStatus) {
    const struct {
        // The samples are raw bytes, so the second case states its length: 17 bytes of header and
        // 2 of samples.
        std::string Payload;
        uint32_t Width, Height, Format;
        int Bits;
        // A grab that failed is still a valid reply: the parser returns true and reports the
        // failure here, with no samples.
        bool Grabbed;
        // Counted in bytes, so a single sample of 12 bits gives 2.
        size_t Samples;
    } cases[] = {
        {"4 2 1 8 grabbed\n12345678", 4, 2, PxlFormatMono8, 8, true, 8},
        {std::string("1 1 2 12 grabbed\n\x0F\xFF", 19), 1, 1, PxlFormatMono16, 12, true, 2},
        {"3 3 2 16 failed\n", 3, 3, PxlFormatMono16, 16, false, 0},
    };
    for (const auto& c : cases) {
        TPxlWorldFrame frame;
        bool grabbed = false;
        ASSERT_TRUE(ParsePxlFrame(c.Payload, frame, grabbed)) << c.Payload;
        EXPECT_EQ(frame.Width, c.Width);
        EXPECT_EQ(frame.Height, c.Height);
        EXPECT_EQ(frame.PixelFormat, c.Format);
        EXPECT_EQ(frame.Bits, c.Bits);
        EXPECT_EQ(grabbed, c.Grabbed);
        EXPECT_EQ(frame.Samples.size(), c.Samples);
    }
    // Sizes have an upper limit too: 2 by 4294967295 pixels of two bytes would come to some 17 GB,
    // a number that no longer fits in 32 bits.
    const char* refused[] = {
        "4 2 1 8 grabbed",      // no line end
        "4 2 1 8\n",            // no status
        "4 2 3 8 grabbed\n",    // three bytes a sample
        "4 2 1 9 grabbed\n",    // nine bits in a byte
        "4 2 2 17 grabbed\n",   // seventeen bits in two
        "4 2 1 0 grabbed\n",    // no bits
        "-4 2 1 8 grabbed\n",   // a negative width
        "4  2 1 8 grabbed\n",   // two blanks
        "4 2 1 8 done\n",       // an unknown status
        "65537 2 1 8 grabbed\n",          // wider than any sensor
        "2 4294967295 2 16 grabbed\n",    // higher
    };
    for (const char* payload : refused) {
        TPxlWorldFrame frame;
        // The width stands first in the header, so it would be the first to change if fields were
        // stored before the whole line had been accepted.
        frame.Width = 99;
        bool grabbed = false;
        EXPECT_FALSE(ParsePxlFrame(payload, frame, grabbed)) << payload;
        EXPECT_EQ(frame.Width, 99u);
    }
}

}  // namespace
}  // namespace zentrel::sim
