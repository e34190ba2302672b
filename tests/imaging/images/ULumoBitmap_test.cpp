/*
 * Tests how grey pixels get into and out of a bitmap: byte matrices, QImage, plain and compressed
 * streams, raw export files and PNG. Most tests fill a bitmap through Sample, pass it through a
 * conversion and compare the matrix or bytes that result. SaveToStream stores the size ahead of
 * the pixels, but the compressed form holds pixels alone, so the receiving bitmap must already
 * have the right size. The PNG tests decode the encoded bytes with libpng in ReadPng, which keeps
 * text chunks before the image data apart from those after it.
 */
#include "core/streams/Streams.h"
#include "core/streams/Streamtools.h"
#include "core/graphics/mycommon.h"
#include "imaging/images/PngImage.h"
#include "imaging/images/ULumoBitmap.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <csetjmp>

namespace zentrel {
namespace {

// The row and column factors differ, so swapped axes or a flip change the values. Larger images
// wrap at 256.
TByteMatrix Pattern(int rows, int cols) {
    TByteMatrix m(rows, TByteVector(cols));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) m[i][j] = static_cast<uint8_t>((7 * i + 13 * j) % 256);
    return m;
}

std::unique_ptr<TSampleBitmap> Sample(const TByteMatrix& m) {
    auto image = std::make_unique<TSampleBitmap>();
    image->Assign(m);
    return image;
}

TEST(LumoBitmap, ByteMatrixRoundTripForSquareAndNonSquareImages) {
    for (auto [rows, cols] : {std::pair{4, 4}, std::pair{3, 7}, std::pair{9, 2}}) {
        const TByteMatrix m = Pattern(rows, cols);
        auto image = Sample(m);
        EXPECT_EQ(image->Width(), cols);
        EXPECT_EQ(image->Height(), rows);
        EXPECT_EQ(image->GetByteMatrix(), m);
        // Pixel takes x before y, while the matrix takes the row first; the oblong sizes catch a
        // mix-up.
        EXPECT_EQ(image->Pixel(cols - 1, rows - 1), m[rows - 1][cols - 1]);
        EXPECT_EQ(image->GetDoubleMatrix()[rows - 1][0], m[rows - 1][0]);
    }
}

TEST(LumoBitmap, SetMatrixTakesABlockOfTheCurrentSize) {
    auto image = Sample(Pattern(2, 3));
    image->SetMatrix({9, 8, 7, 6, 5, 4});
    EXPECT_EQ(image->GetByteMatrix(), (TByteMatrix{{9, 8, 7}, {6, 5, 4}}));
    image->SetMatrix({1, 2});  // too short: padded
    EXPECT_EQ(image->GetByteMatrix(), (TByteMatrix{{1, 2, 0}, {0, 0, 0}}));
    EXPECT_EQ(image->MemCopy().size(), 6u);
}

TEST(LumoBitmap, EachBitmapHasItsOwnImagesSize) {
    auto a = Sample(Pattern(3, 5));
    auto b = Sample(Pattern(6, 2));
    const QImage first = a->Bitmap();
    const QImage second = b->Bitmap();
    // Both images are taken before either is looked at, so a size or buffer shared between bitmaps
    // would show in the first one.
    EXPECT_EQ(first.size(), QSize(5, 3));
    EXPECT_EQ(second.size(), QSize(2, 6));
    EXPECT_EQ(BitmapToByteMatrix(first), Pattern(3, 5));
}

TEST(LumoBitmap, AssignTakesNearestGreyOfColourPixels) {
    QImage colour(2, 1, QImage::Format_RGB32);
    colour.setPixel(0, 0, qRgb(10, 20, 31));  // mean 20.33
    colour.setPixel(1, 0, qRgb(255, 0, 0));   // mean 85
    TThumbBitmap image;
    image.Assign(colour);
    EXPECT_EQ(image.GetByteMatrix(), (TByteMatrix{{20, 85}}));
    image.Assign(QImage());
    EXPECT_EQ(image.Size(), 0);
}

TEST(LumoBitmap, Resize512KeepsSquareImagesAndStretchesOthers) {
    auto square = Sample(Pattern(512, 512));
    square->Resize512();
    EXPECT_EQ(square->GetByteMatrix(), Pattern(512, 512));
    auto wide = Sample(TByteMatrix(480, TByteVector(640, 99)));
    wide->Resize512();
    EXPECT_EQ(wide->Width(), 512);
    EXPECT_EQ(wide->Height(), 512);
    EXPECT_EQ(wide->GetByteMatrix(), TByteMatrix(512, TByteVector(512, 99)));
}

// A uniform image shows neither flips nor misplaced stretching: quadrants of
// a 640 x 480 image must land in the quadrants of the 512 x 512 result.
TEST(LumoBitmap, Resize512StretchesANonUniformImageOverTheWholeSquare) {
    for (QSize size : {QSize(640, 480), QSize(300, 700), QSize(1024, 64)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        // The value names the quadrant: the right half adds 100 and the lower half 50, giving 0,
        // 50, 100 and 150.
        TByteMatrix quadrants(size.height(), TByteVector(size.width()));
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                quadrants[y][x] = uint8_t((x < size.width() / 2 ? 0 : 100) + (y < size.height() / 2 ? 0 : 50));
        auto image = Sample(quadrants);
        image->Resize512();
        ASSERT_EQ(image->Width(), 512);
        ASSERT_EQ(image->Height(), 512);
        const TByteMatrix m = image->GetByteMatrix();
        // Away from the middle lines every pixel is its quadrant's value.
        for (int y = 0; y < 512; ++y) {
            for (int x = 0; x < 512; ++x) {
                // Skips columns and rows 246 to 265, where interpolation may blend neighbouring
                // quadrants; 2 * x - 511 is twice the distance from the middle at 255.5.
                if (std::abs(2 * x - 511) < 20 || std::abs(2 * y - 511) < 20) continue;
                ASSERT_EQ(m[y][x], (x < 256 ? 0 : 100) + (y < 256 ? 0 : 50)) << x << "," << y;
            }
        }
        // Across the middle lines the values only grow.
        for (int x = 1; x < 512; ++x) EXPECT_GE(m[100][x], m[100][x - 1]) << x;
        // Row and column 100 stay clear of the other middle line, so a single step is crossed; a
        // falling value would mean overshoot or a flip.
        for (int y = 1; y < 512; ++y) EXPECT_GE(m[y][100], m[y - 1][100]) << y;
    }
}

TEST(LumoBitmap, ThumbnailFitsWideImageWithWhiteBands) {
    auto image = Sample(TByteMatrix(256, TByteVector(512, 0)));
    // A 512 x 256 picture scaled to fit 128 becomes 128 x 64, which leaves 64 rows for the two
    // bands.
    const auto thumb = CreateThumbBitmap(image->Bitmap(), 128);
    ASSERT_EQ(thumb->Width(), 128);
    ASSERT_EQ(thumb->Height(), 128);
    EXPECT_EQ(thumb->Pixel(64, 5), 255);    // band above
    EXPECT_EQ(thumb->Pixel(64, 122), 255);  // band below
    EXPECT_EQ(thumb->Pixel(64, 64), 0);     // the picture
}

TEST(LumoBitmap, ClonKeepsKindSizePixelsAndExposureRecord) {
    auto image = Sample(Pattern(2, 3));
    image->hdr = {40, 5, 3};
    const auto copy = image->Clon();
    // Clon returns a base pointer; the casts show that the concrete class is kept along with the
    // pixels.
    auto* sample = dynamic_cast<TSampleBitmap*>(copy.get());
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->GetByteMatrix(), Pattern(2, 3));
    EXPECT_EQ(sample->hdr.MinExposure, 5);
    EXPECT_EQ(image->CreateCopy()->hdr.Decades, 3);
    TThumbBitmap thumb;
    EXPECT_NE(dynamic_cast<TThumbBitmap*>(thumb.Clon().get()), nullptr);
}

TEST(LumoBitmap, CopyToTintsAColourImage) {
    auto image = Sample({{0, 255}});
    QImage b;
    image->CopyTo(b, MakeColor(255, 0, 0));
    ASSERT_EQ(b.size(), QSize(2, 1));
    EXPECT_EQ(b.pixel(1, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(b.pixel(0, 0) & 0xFFFFFF, 0u);
}

TEST(LumoBitmapStream, SaveToStreamIsByteExact) {
    auto image = Sample({{1, 2, 3}, {4, 5, 6}});
    TMemoryStream st;
    image->SaveToStream(st);
    // Width and height are little-endian 32-bit integers, followed by the pixels row by row. The
    // length 14 is spelled out because the literal contains zero bytes, at which a plain C string
    // would end.
    const QByteArray expected("\x03\x00\x00\x00\x02\x00\x00\x00\x01\x02\x03\x04\x05\x06", 14);
    EXPECT_EQ(st.Bytes(), expected);
    st.SetPosition(0);
    TThumbBitmap back;
    back.LoadFromStream(st);
    EXPECT_EQ(back.GetByteMatrix(), (TByteMatrix{{1, 2, 3}, {4, 5, 6}}));
}

TEST(LumoBitmapStream, ZStreamRoundTripIsZlibLevelNine) {
    const TByteMatrix m = Pattern(40, 30);
    auto image = Sample(m);
    TMemoryStream st;
    image->SaveToZStream(st);
    WriteInt32(st, 0x55AA);  // data after the compressed block
    const QByteArray bytes = st.Bytes();
    ASSERT_GE(bytes.size(), 2);
    EXPECT_EQ(uint8_t(bytes[0]), 0x78);  // deflate, 32K window
    EXPECT_EQ(uint8_t(bytes[1]), 0xDA);  // maximum compression
    std::vector<Bytef> flat(1200);
    uLongf length = flat.size();
    // The last 4 bytes are the integer written after the picture, so they are left out of the
    // decompression.
    ASSERT_EQ(uncompress(flat.data(), &length, reinterpret_cast<const Bytef*>(bytes.constData()),
                         bytes.size() - 4),
              Z_OK);
    EXPECT_EQ(length, 1200u);
    auto back = Sample(TByteMatrix(40, TByteVector(30, 0)));
    st.SetPosition(0);
    back->LoadFromZStream(st);
    EXPECT_EQ(back->GetByteMatrix(), m);
    // The loader must leave the position right behind the compressed block, or data stored after
    // the picture would be misread.
    EXPECT_EQ(ReadInt32(st), 0x55AA);
}

// Sizes and lengths in a damaged stream used to be trusted: a huge size was
// allocated and a short stream left pixels unread.
TEST(LumoBitmapStream, DamagedStreamsRaiseInsteadOfAllocatingOrReadingPastTheEnd) {
    // Builds a rewound stream from header integers and a run of pixel bytes. The pixel count is
    // given apart from the header, so the two can disagree: "short pixels" claims 3 x 2 = 6 but
    // supplies 5.
    auto make = [](std::initializer_list<int32_t> header, int pixels) {
        auto st = std::make_unique<TMemoryStream>();
        for (int32_t v : header) WriteInt32(*st, v);
        for (int k = 0; k < pixels; ++k) WriteByte(*st, 7);
        st->SetPosition(0);
        return st;
    };
    struct Case {
        const char* name;
        std::unique_ptr<TMemoryStream> st;
    };
    Case cases[] = {{"negative width", make({-3, 2}, 6)},
                    {"negative height", make({3, -2}, 6)},
                    {"huge size", make({0x7FFFFFFF, 0x7FFFFFFF}, 6)},
                    {"short pixels", make({3, 2}, 5)},
                    {"no height", make({3}, 0)}};
    for (Case& c : cases) {
        TThumbBitmap image;
        EXPECT_THROW(image.LoadFromStream(*c.st), EReadError) << c.name;
    }
    TThumbBitmap empty;
    // With a width of 0 no pixels are needed, so the huge height raises nothing and the result is
    // an empty image whose height is 0 too.
    empty.LoadFromStream(*make({0, 0x7FFFFFFF}, 0));
    EXPECT_EQ(empty.Height(), 0);
    EXPECT_TRUE(empty.GetByteMatrix().empty());
    auto image = Sample(Pattern(8, 8));
    TMemoryStream packed;
    image->SaveToZStream(packed);
    const QByteArray good = packed.Bytes();
    // A block cut in half, bytes that are no zlib stream, and no bytes at all must raise the same
    // error.
    const QByteArray damaged[] = {good.left(good.size() / 2), QByteArray(20, 'x'), QByteArray()};
    for (const QByteArray& bytes : damaged) {
        TMemoryStream st(bytes);
        auto target = Sample(TByteMatrix(8, TByteVector(8, 0)));
        EXPECT_THROW(target->LoadFromZStream(st), EReadError) << bytes.size();
    }
}

QByteArray FileBytes(const QString& name) {
    TMemoryStream st;
    st.LoadFromFile(name);
    return st.Bytes();
}

TEST(LumoBitmapExport, RawFilesHaveTheSixIntegerHeader) {
    QTemporaryDir dir;
    auto image = Sample({{1, 2}, {3, 255}, {0, 9}});  // 2 wide, 3 high
    image->ExportAsUint8(dir.filePath("a.raw"));
    image->ExportAsFloat32(dir.filePath("a.dat"));
    QByteArray header;
    // Height 3 comes before width 2 here, the reverse of the order in SaveToStream. The integers
    // are copied in the machine's byte order.
    for (int32_t v : {0, 0, 1, 3, 2, 1}) header.append(reinterpret_cast<const char*>(&v), 4);
    EXPECT_EQ(FileBytes(dir.filePath("a.raw")), header + QByteArray("\x01\x02\x03\xFF\x00\x09", 6));
    const QByteArray floats = FileBytes(dir.filePath("a.dat"));
    ASSERT_EQ(floats.size(), 24 + 6 * 4);
    EXPECT_EQ(floats.left(24), header);
    float last = 0, fourth = 0;
    // Pixels begin after the 24-byte header, and index 3 is row 1, column 1. Copying with memcpy
    // avoids reading a float through a pointer that may be misaligned.
    std::memcpy(&fourth, floats.constData() + 24 + 3 * 4, 4);
    std::memcpy(&last, floats.constData() + 24 + 5 * 4, 4);
    EXPECT_EQ(fourth, 255.0f);
    EXPECT_EQ(last, 9.0f);
}

// The text chunks of a PNG file as libpng reads them: those before the image
// data and those after it.
struct TPngTexts {
    std::vector<std::pair<std::string, std::string>> before, after;
    int width = 0, colourType = -1;
};

// Read cursor that libpng hands back to ReadBytes. It borrows the bytes, which must outlive the
// decoding.
struct TReadSource {
    const QByteArray* bytes;
    qsizetype at;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t n) {
    auto* src = static_cast<TReadSource*>(png_get_io_ptr(png));
    // png_error does not return; it jumps to the setjmp in ReadPng, so the copy below runs only
    // when n bytes are available.
    if (src->at + qsizetype(n) > src->bytes->size()) png_error(png, "short");
    std::memcpy(out, src->bytes->constData() + src->at, n);
    src->at += n;
}

std::vector<std::pair<std::string, std::string>> TextsOf(png_structp png, png_infop info) {
    png_textp text = nullptr;
    int n = 0;
    png_get_text(png, info, &text, &n);
    std::vector<std::pair<std::string, std::string>> out;
    // libpng owns the text array, so keys and values are copied before the structs are destroyed.
    // The explicit length takes the value without relying on a terminator.
    for (int k = 0; k < n; ++k) out.emplace_back(text[k].key, std::string(text[k].text, text[k].text_length));
    return out;
}

// Returns false when libpng reports an error; result may then be partly filled. Texts ahead of the
// image data are collected in info and those behind it in end, which fixes the order: read the
// info, then all rows, then call png_read_end.
bool ReadPng(const QByteArray& bytes, TPngTexts& result) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_infop end = png_create_info_struct(png);
    TReadSource src{&bytes, 0};
    // An error in the calls below comes back here as a nonzero setjmp, so the structs are freed on
    // this path as well as on the normal one.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, &end);
        return false;
    }
    png_set_read_fn(png, &src, ReadBytes);
    png_read_info(png, info);
    result.width = png_get_image_width(png, info);
    result.colourType = png_get_color_type(png, info);
    result.before = TextsOf(png, info);
    std::vector<png_byte> row(png_get_rowbytes(png, info));
    for (png_uint_32 y = 0; y < png_get_image_height(png, info); ++y) png_read_row(png, row.data(), nullptr);
    png_read_end(png, end);
    result.after = TextsOf(png, end);
    png_destroy_read_struct(&png, &info, &end);
    return true;
}

TPngTexts Texts(const TPngImage& png) {
    TPngTexts t;
    // A failed decode is recorded without stopping the test, and the caller then compares whatever
    // was filled in by that point.
    EXPECT_TRUE(ReadPng(png.Encode(), t));
    return t;
}

using TTextList = std::vector<std::pair<std::string, std::string>>;

TEST(SampleBitmapPng, TextChunksFollowTheImageDataOnlyWithDecades) {
    auto image = Sample(Pattern(4, 6));
    const TPngTexts none = Texts(image->AsPng());
    EXPECT_EQ(none.width, 6);
    EXPECT_EQ(none.colourType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_TRUE(none.before.empty());
    EXPECT_TRUE(none.after.empty());

    image->hdr = {40, 1, 3};
    TPngImage png = image->AsPng();
    png.AddText("bDCM", "SN 1234");
    const TPngTexts with = Texts(png);
    EXPECT_TRUE(with.before.empty());
    EXPECT_EQ(with.after, (TTextList{{"hEXP", "40"}, {"hDEC", "3"}, {"bDCM", "SN 1234"}}));

    image->hdr = {2.5e-6, 1e-7, -1};
    // A Decades value of -1 keeps the exposure texts out of the grey PNG, while the pseudo-colour
    // PNG writes them regardless.
    EXPECT_TRUE(Texts(image->AsPng()).after.empty());
    const TPngTexts pseudo = Texts(image->AsPseudoColorPng());
    EXPECT_EQ(pseudo.colourType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(pseudo.after, (TTextList{{"hEXP", "2.5E-6"}, {"hDEC", "-1"}}));

    // NaN is neither above nor below zero; the grey PNG treats it as no decades, and the
    // pseudo-colour PNG still carries both texts.
    image->hdr.Decades = std::nan("");
    EXPECT_TRUE(Texts(image->AsPng()).after.empty());
    EXPECT_EQ(Texts(image->AsPseudoColorPng()).after.size(), 2u);
}

// The text writer reported success while writing other text than given: an
// 80-character keyword cut to 79, "Ke\0y" written "Ke", "ab\0cd" cut to "ab".
TEST(SampleBitmapPng, RegressionTextThatCannotBeWrittenUnchangedIsRefused) {
    TPngImage png = Sample(Pattern(2, 2))->AsPng();
    // Explicit lengths carry the zero bytes into the QByteArray. Besides these and the overlong
    // keyword, the cases cover an empty keyword, leading, trailing and doubled spaces, a line
    // break, and the codes 7F and A0.
    const std::pair<QByteArray, QByteArray> refused[] = {
        {QByteArray(80, 'K'), "v"},          {QByteArray("Ke\0y", 4), "v"},
        {"Key", QByteArray("ab\0cd", 5)},    {"", "v"},
        {" Key", "v"},                        {"Key ", "v"},
        {"K  ey", "v"},                       {"Ke\ny", "v"},
        {"Ke\x7Fy", "v"},                     {"Ke\xA0y", "v"},
    };
    for (const auto& [keyword, text] : refused) {
        try {
            png.AddText(keyword, text);
            ADD_FAILURE() << keyword.toHex().toStdString() << ": no error";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().startsWith("The PNG text")) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains("cannot be written: ")) << e.Message().toStdString();
        }
    }
    // A refused text must leave the list as it was, with nothing half added.
    EXPECT_TRUE(png.Texts().empty());

    // What can be written comes back byte for byte.
    const QByteArray longest(79, 'K');
    png.AddText(longest, "ab cd");
    // The literal is split because the hex escape would otherwise swallow the following e as
    // another digit. Line breaks are accepted in the text, though not in a keyword.
    png.AddText("Gr\xF6\xDF" "e a", "\xB5m\r\n");
    EXPECT_EQ(Texts(png).after, (TTextList{{longest.toStdString(), "ab cd"},
                                           {"Gr\xF6\xDF" "e a", "\xB5m\r\n"}}));
}

TEST(SampleBitmapPng, SavedPngLoadsBackAsTheSameImage) {
    QTemporaryDir dir;
    auto image = Sample(Pattern(5, 9));
    image->AsPng().SaveToFile(dir.filePath("s.png"));
    const auto back = TSampleBitmap::LoadFromFile(dir.filePath("s.png"));
    EXPECT_EQ(back->GetByteMatrix(), Pattern(5, 9));
    EXPECT_THROW(TSampleBitmap::LoadFromFile(dir.filePath("missing.png")), EFOpenError);
}

}  // namespace
}  // namespace zentrel
