/*
 * Checks turning image bytes into a picture by format name and carrying pictures through SQL text
 * into a table and back. A small known picture is encoded, handed to the decoder or stored, and
 * compared with the original. The two plain tests work on bytes alone; the last one queries
 * through Db from the fixture.
 */
#include "database/connection/BlobImages.h"

#include <gtest/gtest.h>

#include "../DatabaseTestSupport.h"
#include "platform/Exceptions.h"

using namespace zentrel;
using namespace zentrel::test;

namespace {

// Each pixel has its own colour, for example (4, 2) gives qRgb(160, 160, 7), and width differs
// from height, so swapped axes or moved pixels change the result.
QImage Sample() {
    QImage image(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) image.setPixel(x, y, qRgb(40 * x, 80 * y, 7));
    return image;
}

class BlobImagesTest : public TDatabaseTest {};

}  // namespace

TEST(BlobToBitmap, FormatTextChoosesTheDecoder) {
    const QImage sample = Sample();
    const QByteArray png = ImageBytes(sample, "PNG");
    struct TCase {
        const char* Format;
        QByteArray Data;
        bool Decoded;
    };
    // The last two rows pair valid PNG bytes with a format that is not decoded, so the name alone
    // causes the empty image. That result is a non-null pointer to a null QImage.
    const TCase cases[] = {
        {" png ", png, true}, {"PNG", png, true}, {"bmp", ImageBytes(sample, "BMP"), true},
        {"Jpg", ImageBytes(sample, "JPG"), true}, {"GIF", png, false}, {"", png, false},
    };
    for (const TCase& c : cases) {
        const std::unique_ptr<QImage> bitmap = BlobToBitmap(c.Format, c.Data);
        ASSERT_NE(bitmap, nullptr) << c.Format;
        EXPECT_EQ(!bitmap->isNull(), c.Decoded) << c.Format;
        if (c.Decoded) {
            // JPG is lossy, so the size is what can be compared for every decoded format.
            EXPECT_EQ(bitmap->size(), sample.size()) << c.Format;
        }
    }
}

TEST(BlobToBitmap, NoDataGivesNullAndDamagedDataRaises) {
    EXPECT_EQ(BlobToBitmap("PNG", QByteArray()), nullptr);
    // Missing data is judged before the format: GIF with bytes gives an empty image, without bytes
    // a null pointer.
    EXPECT_EQ(BlobToBitmap("GIF", QByteArray()), nullptr);
    EXPECT_THROW(BlobToBitmap("PNG", "\x89PNG broken"), Exception);
    EXPECT_EQ(ImageBytes(Sample(), "png"), ImageBytes(Sample(), "PNG"));
    EXPECT_THROW(ImageBytes(Sample(), "GIF"), Exception);
}

TEST_F(BlobImagesTest, ImageBlobsStoreAndDecodeExactly) {
    ASSERT_TRUE(Db->MysqlQuery("CREATE TABLE images(fmt CHAR(3), data LONGBLOB)"));
    const QImage sample = Sample();
    // The text goes between the quotes as it is, so it has to arrive already escaped for SQL.
    ASSERT_TRUE(Db->MysqlQuery("INSERT INTO images VALUES ('PNG', '" + Db->ImageToPNGString(&sample) + "')"));
    ASSERT_TRUE(Db->MysqlQuery("INSERT INTO images VALUES ('BMP', '" + Db->ImageToString(sample, "BMP") + "')"));
    std::unique_ptr<char[]> blob;
    const uint32_t length = Db->ImageToPNGBlob(blob, nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_TRUE(Db->ImageToPNGString(nullptr).isEmpty());
    ASSERT_GT(Db->ImageToBlob(blob, sample, "BMP"), 0u);
    // A QByteArray made from a bare pointer ends at the first zero byte. Equality therefore needs
    // a terminated blob with no zero inside, although raw BMP data contains zeros.
    EXPECT_EQ(QByteArray(blob.get()), Db->ImageToString(sample, "BMP"));
    for (const TMysqlRow& row : Db->Select("SELECT fmt, data FROM images")) {
        const std::unique_ptr<QImage> image = BlobToBitmap(row[0], row[1]);
        ASSERT_NE(image, nullptr);
        // The decoder may choose another pixel format, so the image is converted before the exact
        // comparison.
        EXPECT_EQ(image->convertToFormat(QImage::Format_RGB32), sample) << row[0].constData();
    }
}
