// The sample stream: version 11 byte for byte and round trips, every older
// version from hand-built bytes, passing over images, and damaged streams.

#include "analysis/plates/Sample.h"
#include "analysis/FeatureRegistry.h"
#include "analysis/plates/BmpStreams.h"
#include "imaging/images/PngImage.h"
#include "../FeatureTestSupport.h"

#include <gtest/gtest.h>

namespace zentrel {
namespace {

using test::Hex;

// One acquisition record: CameraID 7, NewImage, Exposure 0.5, Binning 2,
// 640 x 480, Symmetry (0.5, 0.25), Entropy 2, Color, OverflowCount 5,
// BitResolution 12.
const char* const RecordHex = R"(
    07 00 00 00  01 00 00 00   #   0 CameraID, NewImage, padding
    00 00 00 00 00 00 e0 3f    #   8 Exposure
    02 00 00 00  80 02 00 00   #  16 Binning, Width
    e0 01 00 00  00 00 00 00   #  24 Height, PixelCount
    00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00   #  32 .. 47
    00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00   #  48 .. 63
    00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00   #  64 .. 79
    00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00   #  80 .. 95
    00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00   #  96 .. 111
    00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00   # 112 .. 127
    00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00   # 128 .. 143
    00 00 00 3f  00 00 80 3e   # 144 Symmetry X, Y
    00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00   # 152 .. 167
    00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00   # 168 .. 183
    00 00 00 00 00 00 00 40    # 184 Entropy
    01 00 00 00  05 00 00 00   # 192 Color, padding, OverflowCount
    0c 00 00 00  00 00 00 00   # 200 BitResolution, padding
)";

// The same values as in RecordHex, so the two have to be changed together. Fields not set here
// must default to zero, as their bytes are zero there.
TImageInfo Record() {
    TImageInfo r;
    r.CameraID = 7;
    r.NewImage = true;
    r.Exposure = 0.5;
    r.Binning = 2;
    r.Width = 640;
    r.Height = 480;
    r.Symmetry = {0.5f, 0.25f};
    r.Entropy = 2.0;
    r.Color = true;
    r.OverflowCount = 5;
    r.BitResolution = 12;
    return r;
}

// Rows 1 to 18 of the sample of FilledSample.
const char* const Version11HeadHex = R"(
    0b 00 00 00                # version 11
    01  00                     # Checked, CenterChanged
    04 00 00 00 4e 30 30 31    # "N001"
    f0 00 00 00  0e 01 00 00   # CenterX 240, CenterY 270
    00 00 00 00 00 00 e0 3f    # Exposure 0.5
    00 00 00 00  00 00 00 00   # xydr.ind 0, padding
    00 00 00 00 00 00 f8 3f    # X 1.5
    00 00 00 00 00 00 00 c0    # Y -2
    00 00 00 00 00 00 d0 3f    # D 0.25
    00 00 00 00 00 00 e8 3f    # R 0.75
    03 00 00 00                # ClassN
    ff 00 00 00                # Color red
    0b 00 00 00  00 00 00 00   # FeaturesNew: list version 11, no items
    00 00 00 3f  00 00 80 3f   # mygoodness 0.5, mygoodnesshdr 1
    01                         # CheckedHDR
    02 00 00 00  01 00 00 00   # Zoom 2, Algorithm 1
    02 00 00 00  00 00 80 3e  00 00 00 3f   # Fingerprint 0.25, 0.5
    00 00 00 00 00 00 c0 3f    # MaxExposure 0.125
    00 00 00 00 00 00 b0 3f    # MinExposure 0.0625
    00 00 00 00 00 00 00 40    # Decades 2
)";

// The values are those of Version11HeadHex, with fractions that are exact in binary, so they
// compare without tolerance. With an image, the call has to come after SetImage: setting the image
// moves the centre, and the HDR setters write into the record of the image present at that moment.
void FillSample(TSample& s) {
    s.Checked = true;
    s.sName = "N001";
    s.CenterX = 240;
    s.CenterY = 270;
    s.Exposure = 0.5;
    s.xydr = {0, 1.5, -2.0, 0.25, 0.75};
    s.ClassN = 3;
    s.Color = 0x0000FF;
    s.mygoodness = 0.5f;
    s.mygoodnesshdr = 1.0f;
    s.CheckedHDR = true;
    s.Zoom = 2;
    s.Algorithm = 1;
    s.Fingerprint = {0.25f, 0.5f};
    s.Sethdrmaxexposure(0.125);
    s.Sethdrminexposure(0.0625);
    s.Setdecades(2.0);
    s.History = {Record()};
}

// The largest value is (511 + 3 * 511) / 8 = 255, so the cast does not wrap and the whole grey
// range occurs.
std::unique_ptr<TSampleBitmap> Gradient() {
    TByteMatrix m(512, TByteVector(512));
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) m[y][x] = uint8_t((x + 3 * y) / 8);
    auto image = std::make_unique<TSampleBitmap>();
    image->Assign(m);
    return image;
}

QByteArray Written(const TSample& s) {
    TMemoryStream st;
    s.SaveToStream(st);
    return st.Bytes();
}

TEST(SampleStream, WithoutAnImageTheSamplesOwnHdrValuesAndFlag0AreWritten) {
    TSample s;
    FillSample(s);
    // After the head come flag 0 for no image, a history count of 1 and the record of 208 bytes.
    const QByteArray expected = Hex(Version11HeadHex) + Hex("00  01 00 00 00") + Hex(RecordHex);
    EXPECT_EQ(Written(s).toHex(' '), expected.toHex(' '));

    TSample back;
    TMemoryStream st(expected);
    back.LoadFromStream(st, true);
    EXPECT_EQ(st.Position(), expected.size());
    EXPECT_EQ(back.Image(), nullptr);
    EXPECT_EQ(back.CenterX, 240);
    EXPECT_EQ(back.CenterY, 270);
    EXPECT_EQ(back.hdrmaxexposure(), 0.125);
    EXPECT_EQ(back.hdrminexposure(), 0.0625);
    EXPECT_EQ(back.decades(), 2.0);
    EXPECT_EQ(back.History, THistory{Record()});
    EXPECT_EQ(Written(back), expected);
}

TEST(SampleStream, TheImageIsAPngBetweenTheFlagAndTheHistory) {
    TSample s;
    s.SetImage(Gradient());
    FillSample(s);  // the HDR values go into the image's record
    const QByteArray bytes = Written(s);
    // The head is the same as without an image, although the HDR values now come from the image's
    // record; only the flag changes to 1.
    const QByteArray head = Hex(Version11HeadHex) + Hex("01");
    const QByteArray png = TPngImage(s.Image()->Bitmap()).Encode();
    const QByteArray tail = Hex("01 00 00 00") + Hex(RecordHex);
    EXPECT_EQ(bytes.left(head.size()).toHex(' '), head.toHex(' '));
    EXPECT_EQ(bytes.mid(head.size(), png.size()), png);
    // mid() without a length runs to the end, so surplus bytes after the history would fail too.
    EXPECT_EQ(bytes.mid(head.size() + png.size()).toHex(' '), tail.toHex(' '));
}

TEST(SampleStream, Version11RoundTripsEveryFieldButTheCentre) {
    // Registration changes state shared by the whole program, so the test undoes it at its end.
    RegisterFeatureExtractors();
    TSample s;
    s.SetImage(Gradient());
    FillSample(s);
    s.CenterChanged = true;
    auto feature = std::make_unique<TFeatureData>();
    feature->FeatureID = FeatureIdFromText("ZERNIKE");
    feature->Data = {1.0, -2.0};
    s.FeaturesNew.Add(std::move(feature));
    TImageInfo second = Record();
    second.StageX = 12.5;
    s.History.push_back(second);

    TSample back;
    TMemoryStream st(Written(s));
    back.LoadFromStream(st, true);
    EXPECT_EQ(st.BytesLeft(), 0);
    EXPECT_EQ(back.Checked, s.Checked);
    EXPECT_EQ(back.CenterChanged, s.CenterChanged);
    EXPECT_EQ(back.sName, s.sName);
    EXPECT_EQ(back.Exposure, s.Exposure);
    EXPECT_EQ(back.xydr, s.xydr);
    EXPECT_EQ(back.ClassN, s.ClassN);
    EXPECT_EQ(back.Color, s.Color);
    ASSERT_EQ(back.FeaturesNew.Count(), 1);
    EXPECT_TRUE(back.FeaturesNew.Items(0).Equal(s.FeaturesNew.Items(0)));
    EXPECT_EQ(back.FeaturesNew.Items(0).Data, s.FeaturesNew.Items(0).Data);
    EXPECT_EQ(back.mygoodness, s.mygoodness);
    EXPECT_EQ(back.mygoodnesshdr, s.mygoodnesshdr);
    EXPECT_EQ(back.CheckedHDR, s.CheckedHDR);
    EXPECT_EQ(back.Zoom, s.Zoom);
    EXPECT_EQ(back.Algorithm, s.Algorithm);
    EXPECT_EQ(back.Fingerprint, s.Fingerprint);
    ASSERT_NE(back.Image(), nullptr);
    EXPECT_EQ(back.Image()->Matrix(), s.Image()->Matrix());
    EXPECT_EQ(back.decades(), 2.0);
    EXPECT_EQ(back.Image()->hdr.MaxExposure, 0.125);
    EXPECT_EQ(back.Image()->hdr.MinExposure, 0.0625);
    EXPECT_EQ(back.History, s.History);
    // The image setter puts the centre in the middle of the image read.
    EXPECT_EQ(back.CenterX, 255);
    EXPECT_EQ(back.CenterY, 255);
    UnregisterFeatureExtractors();
}

TEST(SampleStream, WithoutImagesTheImageIsPassedOverAndTheHdrValuesKept) {
    TSample s;
    s.SetImage(Gradient());
    FillSample(s);
    const QByteArray bytes = Written(s) + "NEXT";
    TSample back;
    TMemoryStream st(bytes);
    back.LoadFromStream(st, false);
    // The four bytes of NEXT remain. Passing over the PNG has to end exactly at its last byte, or
    // the history behind it would be read from the wrong place.
    EXPECT_EQ(st.BytesLeft(), 4);
    EXPECT_EQ(back.Image(), nullptr);
    EXPECT_EQ(back.CenterX, 240);
    EXPECT_EQ(back.CenterY, 270);
    EXPECT_EQ(back.History, THistory{Record()});
    // There is no image record to hold the HDR values, so they end up in the sample itself.
    EXPECT_EQ(back.hdrmaxexposure(), 0.125);
    EXPECT_EQ(back.hdrminexposure(), 0.0625);
    EXPECT_EQ(back.decades(), 2.0);
}

TEST(SampleStream, ReadingReplacesTheImageTheSampleHad) {
    TSample s;
    FillSample(s);
    TSample back;
    // The stream written has flag 0. Keeping the gradient would leave the sample with an image
    // that does not belong to the data just read.
    back.SetImage(Gradient());
    TMemoryStream st(Written(s));
    back.LoadFromStream(st, true);
    EXPECT_EQ(back.Image(), nullptr);
}

// The parts of the older versions. The name "N002", centre (10, 20), xydr
// ind 1 and X 1.5, ClassN -1.
const char* const OldStartHex = R"(
    01  00                     # Checked, CenterChanged
    04 00 00 00 4e 30 30 32    # "N002"
    0a 00 00 00  14 00 00 00   # CenterX 10, CenterY 20
)";
// Start and coordinates are separate pieces because the streams of versions 8 to 10 below put the
// exposure between them. The 24 zero bytes are Y, D and R.
const char* const OldCoordsHex = R"(
    01 00 00 00  00 00 00 00   # xydr.ind 1, padding
    00 00 00 00 00 00 f8 3f    # X 1.5
    00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00
    ff ff ff ff                # ClassN -1
)";
// The old feature-set record in its stream form, version 5 (63 bytes).
const char* const OldFeaturesetHex = R"(
    05 00 00 00  01 00 00 00  40 00 00 00  03   # version, ScaleDown, SquareSize, features
    00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  # ZOrder .. HDistanceMax
    00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  # HDistanceStep .. HScaleStep
    01  00                     # HistogramEqualization, NormalizeColumns
    00 00 00 00  00 00 00 00  00 00 00 00 00 00 00 00  # PCAReduction, PCACount, PCAPercent
)";
// The old feature-vector block, version 2: three double arrays.
const char* const OldVectorsHex = R"(
    02 00 00 00
    01 00 00 00  00 00 00 00 00 00 f0 3f   # one value
    00 00 00 00  00 00 00 00
)";

// A small version number fits the lowest byte of the little-endian value, so three zero bytes
// follow.
QByteArray Version(int v) { return QByteArray(1, char(v)) + QByteArray(3, '\0'); }

// A sample whose fields differ from everything the old streams hold, so
// fields a version lacks can be seen to keep their values.
std::unique_ptr<TSample> Target() {
    // Reading has to empty the feature list, so it starts with one item. The history starts with
    // one empty record, which must stay when a version carries no history and be replaced when it
    // does.
    auto s = std::make_unique<TSample>();
    s->Exposure = 9.0;
    s->Color = 0x123456;
    s->FeaturesNew.Add(std::make_unique<TFeatureData>());
    s->History = {TImageInfo{}};
    return s;
}

QByteArray Bmp2x2() {
    QImage image(2, 2, QImage::Format_RGB32);
    // 60 is the mean of 30, 60 and 90, whereas the weighted qGray would give 54, so the pixel read
    // back tells the two conversions apart.
    image.fill(qRgb(30, 60, 90));  // grey 60
    TMemoryStream st;
    WriteBmpImage(st, image);
    return st.Bytes();
}

void Read(TSample& s, const QByteArray& bytes, bool withImages = true) {
    TMemoryStream st(bytes);
    s.LoadFromStream(st, withImages);
    // A block read with the wrong length shows here, even if the fields before it look right.
    EXPECT_EQ(st.BytesLeft(), 0);
}

void ExpectOldStart(const TSample& s) {
    // The centre is left out of these checks, because it depends on whether an image was set after
    // it was read.
    EXPECT_TRUE(s.Checked);
    EXPECT_EQ(s.sName, "N002");
    EXPECT_EQ(s.xydr.ind, 1);
    EXPECT_EQ(s.xydr.X, 1.5);
    EXPECT_EQ(s.ClassN, -1);
    EXPECT_EQ(s.FeaturesNew.Count(), 0);
}

TEST(SampleStream, Version1HasNoImageAndSwitchesOnTheEqualisationFilter) {
    RegisterFeatureExtractors();
    TFeatureExtractor* equalisation = RegisteredFilters()->Extractor(FeatureIdFromText("HISTOEQU"));
    ASSERT_NE(equalisation, nullptr);
    // Reading a version 1 sample reaches beyond the sample: it switches on a filter in the shared
    // registry. The filter is switched off first so that the change can be seen.
    equalisation->Checked = false;
    auto s = Target();
    Read(*s, Version(1) + Hex(OldStartHex) + Hex(OldCoordsHex) + QByteArray(41, '\x7f') +
                 Hex("01 00 00 00  00 00 00 00  00 00 00 00"));  // vector block version 1: two arrays
    ExpectOldStart(*s);
    EXPECT_EQ(s->CenterX, 10);
    EXPECT_EQ(s->CenterY, 20);
    // Version 1 has neither exposure nor colour, so the values of Target() survive.
    EXPECT_EQ(s->Exposure, 9.0);
    EXPECT_EQ(s->Color, 0x123456u);
    EXPECT_EQ(s->Image(), nullptr);
    EXPECT_EQ(s->History.size(), 1u);
    EXPECT_TRUE(equalisation->Checked);
    UnregisterFeatureExtractors();
}

TEST(SampleStream, Version2AlwaysHasAnImageWithoutAFlag) {
    auto s = Target();
    // The BMP follows the vectors at once; reading a flag here would swallow its first byte.
    Read(*s, Version(2) + Hex(OldStartHex) + Hex(OldCoordsHex) + QByteArray(41, '\0') + Hex(OldVectorsHex) +
                 Bmp2x2());
    ExpectOldStart(*s);
    ASSERT_NE(s->Image(), nullptr);
    EXPECT_EQ(s->Image()->Width(), 512);
    EXPECT_EQ(s->Image()->Pixel(300, 300), 60);
    // Setting the image replaces the centre (10, 20) of the stream.
    EXPECT_EQ(s->CenterX, 255);
    EXPECT_EQ(s->CenterY, 255);
}

TEST(SampleStream, Versions4And5CarryTheirImageAsBmpAfterAFlag) {
    // The two streams differ, apart from the version number, in the feature-set block alone: 42
    // bytes against 63.
    const QByteArray version4 = Version(4) + Hex(OldStartHex) + Hex(OldCoordsHex) + QByteArray(42, '\0') +
                                Hex(OldVectorsHex) + Hex("01") + Bmp2x2();
    const QByteArray version5 = Version(5) + Hex(OldStartHex) + Hex(OldCoordsHex) + Hex(OldFeaturesetHex) +
                                Hex(OldVectorsHex) + Hex("01") + Bmp2x2();
    for (const QByteArray& bytes : {version4, version5}) {
        auto s = Target();
        Read(*s, bytes);
        ExpectOldStart(*s);
        EXPECT_EQ(s->Exposure, 9.0);
        ASSERT_NE(s->Image(), nullptr);
        EXPECT_EQ(s->Image()->Pixel(0, 0), 60);
        auto skipped = Target();
        // Passing over the BMP has to use up all its bytes, which Read checks. With no image set,
        // the centre from the stream remains.
        Read(*skipped, bytes, false);
        EXPECT_EQ(skipped->Image(), nullptr);
        EXPECT_EQ(skipped->CenterX, 10);
    }
}

TEST(SampleStream, Version6CarriesItsImageAsPng) {
    TSample source;
    source.SetImage(Gradient());
    const QByteArray png = TPngImage(source.Image()->Bitmap()).Encode();
    auto s = Target();
    Read(*s, Version(6) + Hex(OldStartHex) + Hex(OldCoordsHex) + Hex(OldFeaturesetHex) + Hex(OldVectorsHex) +
                 Hex("01") + png);
    ASSERT_NE(s->Image(), nullptr);
    // PNG loses nothing and the image already has 512 x 512 pixels, so the whole matrix has to
    // agree.
    EXPECT_EQ(s->Image()->Matrix(), source.Image()->Matrix());
    EXPECT_EQ(s->Exposure, 9.0);
}

TEST(SampleStream, Version8ReadsColourAndHasNoFeaturesGoodnessOrHistory) {
    auto s = Target();
    // The exposure stands between start and coordinates, and the colour after ClassN. The old
    // feature-set and vector blocks are still there, and the last byte is the image flag.
    Read(*s, Version(8) + Hex(OldStartHex) + Hex("00 00 00 00 00 00 e0 3f") + Hex(OldCoordsHex) +
                 Hex("00 ff 00 00") + Hex(OldFeaturesetHex) + Hex(OldVectorsHex) + Hex("00"));
    ExpectOldStart(*s);
    EXPECT_EQ(s->Exposure, 0.5);
    // 00 ff 00 00 with the lowest byte first is 0x0000ff00.
    EXPECT_EQ(s->Color, 0x00FF00u);
    // Neither the stream nor Target() gives a goodness; 2 is what the sample holds after reading
    // this version.
    EXPECT_EQ(s->mygoodness, 2.0f);
    EXPECT_EQ(s->History.size(), 1u);  // not in the stream: kept
    EXPECT_EQ(s->Image(), nullptr);
    EXPECT_EQ(s->CenterX, 10);
}

TEST(SampleStream, Version9AddsTheHistory) {
    auto s = Target();
    Read(*s, Version(9) + Hex(OldStartHex) + Hex("00 00 00 00 00 00 e0 3f") + Hex(OldCoordsHex) +
                 Hex("00 ff 00 00") + Hex(OldFeaturesetHex) + Hex(OldVectorsHex) + Hex("00") +
                 Hex("01 00 00 00") + Hex(RecordHex));
    ExpectOldStart(*s);
    // The record read replaces the empty one of Target() and is not appended to it.
    EXPECT_EQ(s->History, THistory{Record()});
}

TEST(SampleStream, Version10HasFeatureDataLists) {
    auto s = Target();
    // One list takes the place of the feature-set and vector blocks. List and item carry version
    // numbers of their own, 11 and 2, besides the 10 of the sample.
    Read(*s, Version(10) + Hex(OldStartHex) + Hex("00 00 00 00 00 00 e0 3f") + Hex(OldCoordsHex) +
                 Hex("00 ff 00 00") + Hex(R"(
                     0b 00 00 00  01 00 00 00             # list version 11, one item
                     02 00 00 00  41 42 43 44 45 46 47 48  # item version 2, id "ABCDEFGH"
                     00 00 00 00 00 00 00 00              # no parameter bytes
                     02 00 00 00  00 00 00 00 00 00 f0 3f  00 00 00 00 00 00 00 40   # values 1, 2
                 )") + Hex("00  00 00 00 00"));
    ASSERT_EQ(s->FeaturesNew.Count(), 1);
    EXPECT_EQ(s->FeaturesNew.Items(0).FeatureName(), "ABCDEFGH");
    EXPECT_EQ(s->FeaturesNew.Items(0).Data, (TDoubleVector{1.0, 2.0}));
    EXPECT_EQ(s->mygoodness, 2.0f);
    // A count of 0 in the stream clears the history, unlike version 8, where no count is stored
    // and the history is left alone.
    EXPECT_TRUE(s->History.empty());
}

TEST(SampleStream, RegressionEveryCutOfAStreamRaisesTheReadError) {
    TSample s;
    auto image = std::make_unique<TSampleBitmap>();
    // One grey throughout compresses to a short PNG, which keeps the loop below short, since it
    // loads once for each byte of the stream.
    image->Assign(TByteMatrix(512, TByteVector(512, 77)));
    s.SetImage(std::move(image));
    FillSample(s);
    const QByteArray bytes = Written(s);
    // n runs from the empty stream to one byte short of the whole. Even lengths read the image and
    // odd ones pass over it, so both ways meet cuts all along the stream, though a single length
    // is tried in one way only.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        TSample back;
        TMemoryStream st(bytes.left(n));
        EXPECT_THROW(back.LoadFromStream(st, n % 2 == 0), EReadError) << "cut at " << n;
    }
}

TEST(SampleStream, RegressionDamagedCountsAndVersionsRaiseTheReadError) {
    TSample s;
    FillSample(s);
    const QByteArray good = Written(s);
    // Counted back from the end of the head: 24 bytes for the three HDR doubles and 12 for the
    // fingerprint, which is a count and two floats. The head has 139 bytes, so the count is at
    // 103.
    const qsizetype fingerprint = Hex(Version11HeadHex).size() - 24 - 12;
    // The stream ends with one record of 208 bytes and the four-byte count before it. The image
    // flag is the byte just before that count, at history - 1.
    const qsizetype history = good.size() - 208 - 4;
    // Bytes are overwritten in a copy and the length stays the same, so a case fails through its
    // value and not through a missing byte.
    auto patched = [&](qsizetype at, const char* hex) {
        QByteArray b = good;
        const QByteArray value = QByteArray::fromHex(hex);
        b.replace(at, value.size(), value);
        return b;
    };
    // The counts are little-endian: ffffff0f is 268435455 floats, ffffff7f is 2147483647 records
    // and feffffff is -2, none of which a stream of 352 bytes can hold. With the flag patched to
    // 1, the reader meets the history count where the PNG signature should be.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"version 0", patched(0, "00000000")},
        {"version 12", patched(0, "0c000000")},
        {"negative fingerprint count", patched(fingerprint, "ffffffff")},
        {"huge fingerprint count", patched(fingerprint, "ffffff0f")},
        {"huge history count", patched(history, "ffffff7f")},
        {"negative history count", patched(history, "feffffff")},
        {"image flag without an image", patched(history - 1, "01")},
    };
    for (const auto& c : cases) {
        TSample back;
        TMemoryStream st(c.bytes);
        EXPECT_THROW(back.LoadFromStream(st, true), EReadError) << c.what;
    }
}

}  // namespace
}  // namespace zentrel
