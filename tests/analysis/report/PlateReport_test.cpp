// The ringed plate pictures, the corner mask and the report folder.

#include "analysis/report/PlateReport.h"

#include "ReportFixtures.h"
#include "ScriptedDialogs.h"
#include "chart/colours/ColorSets.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace zentrel {
namespace {

using test::AddSample;
using test::WithImage;

// The same grey that WithImage fills by default, so a pixel of this colour is one where nothing
// was drawn.
const QColor Grey(128, 128, 128);

// Whether a pixel of the colour lies on row y within 3 pixels of x.
bool ColourNear(const QImage& image, int x, int y, const QColor& colour) {
    // The tolerance absorbs rounding of the ring's position and pen. Points outside the picture
    // are skipped, as pixel() must not be asked for them.
    for (int dx = -3; dx <= 3; ++dx)
        if (image.valid(x + dx, y) && QColor(image.pixel(x + dx, y)) == colour) return true;
    return false;
}

QColor ClassQColor(int32_t c) { return ToQColor(ClassColor(c)); }

// A 200 x 200 plate at 1 pixel per millimetre with one colony of 20 mm in each
// quarter: class 1, class 2, class -1 and an unchecked class 1, and a class
// 1 colony without diameter in the middle.
struct QuarterPlate {
    // Plate coordinates start at the image centre and Y points up, so the colony at (-50, 50) lies
    // at image pixel (50, 50), in the upper left quarter, and the one at (-50, -50) at (50, 150).
    QuarterPlate() {
        WithImage(plate, 200, 200, 1);
        AddSample(plate, 1, -50, 50, 20);
        AddSample(plate, 2, 50, 50, 20);
        AddSample(plate, -1, -50, -50, 20);
        AddSample(plate, 1, 50, -50, 20, false);
        AddSample(plate, 1, 0, 0, 0);
    }
    // In a report picture (4 times the image) a ring of 10 mm radius and a
    // 1-pixel pen lies 41 pixels right of the centre (50 or 150 image pixels).
    bool Ringed(const QImage& image, int qx, int qy, const QColor& colour) const {
        // For the quarter at (50, 50) this looks at row 200 around x = 241, which is 50 * 4 + 41.
        return ColourNear(image, qx * 4 + 41, qy * 4, colour);
    }
    TPlate plate;
};

TEST(PlatePictures, PlateAndColoniesNeedsAPlateImage) {
    TPlate plate;
    EXPECT_TRUE(PlateAndColonies(plate, true, false, false).isNull());
    WithImage(plate, 120, 80, 10);
    // The first flag asks for the report picture, four times the plate image on each side: 120 x
    // 80 becomes 480 x 320. Without it the picture keeps the image's size.
    EXPECT_EQ(PlateAndColonies(plate, true, false, false).size(), QSize(480, 320));
    EXPECT_EQ(PlateAndColonies(plate, false, false, false).size(), QSize(120, 80));
}

TEST(PlatePictures, ReportImageSizeFollowsDpm) {
    TPlate plate;
    WithImage(plate, 100, 100, 10);
    // The size is given in inches and DPM counts pixels per millimetre: 2 * 25.4 * 10 = 508 and
    // 1.5 * 25.4 * 10 = 381. A DPM of 0 falls back to 200 pixels per inch, giving 400 x 300.
    EXPECT_EQ(ReportImage(plate, 2, 1.5, AllClasses).size(), QSize(508, 381));
    plate.DPM = 0;
    EXPECT_EQ(ReportImage(plate, 2, 1.5, AllClasses).size(), QSize(400, 300));
}

TEST(PlatePictures, ReportImageWithoutPlateImageSaysNoImage) {
    TPlate plate;
    const QImage image = ReportImage(plate, 2, 2, AllClasses);
    // The text depends on the installed font, so dark pixels are counted in the area where it
    // stands instead of comparing a picture.
    int dark = 0;
    for (int y = 200; y < 230; ++y)
        for (int x = 20; x < 120; ++x) dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 20);
    EXPECT_EQ(QColor(image.pixel(200, 100)), QColor(Qt::white));
}

TEST(PlatePictures, OnlyCheckedSamplesWithDiameterAreRingedNegativeInRed) {
    QuarterPlate q;
    const QImage image = PlateAndColonies(q.plate, true, false, false);
    EXPECT_TRUE(q.Ringed(image, 50, 50, ClassQColor(1)));
    EXPECT_TRUE(q.Ringed(image, 150, 50, ClassQColor(2)));
    EXPECT_TRUE(q.Ringed(image, 50, 150, QColor(Qt::red)));
    EXPECT_FALSE(q.Ringed(image, 150, 150, ClassQColor(1)));
    // The middle colony has diameter 0; not even a dot may appear at the centre of the 800 x 800
    // picture.
    EXPECT_EQ(QColor(image.pixel(100 * 4 + 1, 100 * 4)), Grey);
}

TEST(PlatePictures, OneClassRingsOnlyThatClass) {
    QuarterPlate q;
    QImage image(800, 800, QImage::Format_RGB32);
    image.fill(Grey);
    // The last argument picks the class to ring. The negative class must stay out as well,
    // although AllClasses would draw it in red.
    DrawColonies(q.plate, image, true, 1, nullptr, false, false, 2);
    EXPECT_FALSE(q.Ringed(image, 50, 50, ClassQColor(1)));
    EXPECT_TRUE(q.Ringed(image, 150, 50, ClassQColor(2)));
    EXPECT_FALSE(q.Ringed(image, 50, 150, QColor(Qt::red)));
}

TEST(PlatePictures, FocusAndMarkBoxesAreYellow) {
    TPlate plate;
    WithImage(plate, 200, 200, 1);
    // The plate-to-screen functions map through this rectangle. With 200 pixels for 200 mm, the 40
    // mm colony gets a radius r of about 20 pixels.
    plate.PlateImageRect = QRect(0, 0, 200, 200);
    TSample& s = AddSample(plate, 1, 0, 0, 40);
    const int cx = plate.XPlateToScreen(0);
    const int cy = plate.YPlateToScreen(0);
    const int r = plate.XPlateToScreen(20) - cx;
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Grey);
    // The focus box lies around the colony's centre, and the spot above the ring stays grey
    // because marks are off.
    DrawColonies(plate, image, false, 1, &s, false, false, AllClasses);
    EXPECT_EQ(QColor(image.pixel(cx - 2, cy - 2)), QColor(Qt::yellow));
    EXPECT_EQ(QColor(image.pixel(cx - 2, cy - r - 10)), Grey);
    image.fill(Grey);
    DrawColonies(plate, image, false, 1, nullptr, true, false, AllClasses);
    EXPECT_EQ(QColor(image.pixel(cx - 2, cy - 2)), Grey);
    // The mark box stands above the ring and is 4 pixels wider than its number. It is probed near
    // its left side, where the digit does not cover the yellow.
    const int w = QFontMetrics(QFont()).horizontalAdvance(QStringLiteral("1")) + 4;
    EXPECT_EQ(QColor(image.pixel(cx + w / 2 - w + 1, cy - r - 8)), QColor(Qt::yellow));
}

TEST(PlatePictures, LegendSitsAtTheTopRight) {
    QuarterPlate q;
    const QImage legend = Legend(q.plate);
    const QImage image = PlateAndColonies(q.plate, true, false, true);
    // The legend's black frame must touch the top right corner: its first and last columns are
    // black in row 0, and the column just left of it is still plate grey.
    EXPECT_EQ(QColor(image.pixel(image.width() - 1, 0)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(image.width() - legend.width(), 0)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(image.width() - legend.width() - 1, 0)), Grey);
}

TEST(PlatePictures, PlateLegendCountsEverySampleWithNamesFromTheEvent) {
    QuarterPlate q;
    q.plate.OnGetNameOfClass = [](int32_t c) { return QStringLiteral("class %1").arg(c); };
    const QImage named = Legend(q.plate);
    q.plate.OnGetNameOfClass = nullptr;
    const QImage unnamed = Legend(q.plate);
    // Both legends have the same rows, so only the width may change: names like "class 1" from the
    // event need more room than the ones used without it.
    EXPECT_EQ(named.height(), unnamed.height());
    EXPECT_GT(named.width(), unnamed.width());
    EXPECT_TRUE(Legend(TPlate()).isNull());
}

TEST(MaskPlateCorners, NotSquareChangesNothing) {
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Grey);
    const QImage before = image;
    MaskPlateCorners(image, 300, 200);
    EXPECT_EQ(image, before);
}

TEST(MaskPlateCorners, SquareWhitensCornersAndKeepsTheCircle) {
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Grey);
    MaskPlateCorners(image, 400, 400);
    // Every third pixel is checked against the centre of a 400-pixel side, (0 + 399) / 2 = 199.5.
    // Distances from 199 to 212 are left open for the edge of the mask, while the corners lie
    // about 282 away.
    for (int y = 0; y < 400; y += 3)
        for (int x = 0; x < 400; x += 3) {
            const double d = std::hypot(x - 199.5, y - 199.5);
            if (d < 199) {
                ASSERT_EQ(QColor(image.pixel(x, y)), Grey) << x << "," << y;
            }
            if (d > 212) {
                ASSERT_EQ(QColor(image.pixel(x, y)), QColor(Qt::white)) << x << "," << y;
            }
        }
}

TEST(WriteReport, UncreatableFolderShowsTheMessageAndWritesNothing) {
    QTemporaryDir tmp;
    // A plain file stands where the report's parent folder would have to be, so creating the
    // folder must fail. Afterwards that file must still be the only entry.
    QFile blocker(tmp.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString dirname = tmp.filePath(QStringLiteral("file/Report"));
    QuarterPlate q;
    test::TScriptedDialogs dialogs({mrOk});
    EXPECT_FALSE(WriteReport(q.plate, dirname, nullptr));
    EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("Can not create directory: ") + dirname});
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"file"});
}

TEST(WriteReport, ReportsLandInNumberedFoldersOfThePlatePath) {
    QTemporaryDir tmp;
    QuarterPlate q;
    q.plate.SetPath(tmp.path());
    // Without a folder name the report picks the next number under the plate's path, so the second
    // call must not write into Report01.
    ASSERT_TRUE(WriteReport(q.plate, nullptr));
    ASSERT_TRUE(WriteReport(q.plate, nullptr));
    for (const char* folder : {"Report01/", "Report02/"}) {
        const QString dir = tmp.filePath(QLatin1String(folder));
        EXPECT_TRUE(QFile::exists(dir + "Colonies.txt"));
        EXPECT_EQ(QImage(dir + "PlateImage.jpg").size(), QSize(800, 800));
        EXPECT_EQ(QImage(dir + "Legend.jpg").size(), Legend(q.plate).size());
        // Exactly the table and the two pictures: a leftover partial file would raise the count.
        EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 3);
    }
}

// A picture that cannot be written must not leave a file under its name that
// looks complete: the report stops, says why and leaves no partial JPEG.
TEST(WriteReport, FailingPictureLeavesNoWholeLookingFile) {
    QTemporaryDir tmp;
    QuarterPlate q;
    // A folder under the name of the partial file keeps that file from being opened, which makes
    // the first picture fail. The legend comes later and so must not exist either.
    ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("PlateImage.jpg.part")));
    test::TScriptedDialogs dialogs({mrOk});
    EXPECT_FALSE(WriteReport(q.plate, tmp.path(), nullptr));
    EXPECT_EQ(dialogs.Texts().size(), 1);
    EXPECT_FALSE(QFile::exists(tmp.filePath(QStringLiteral("PlateImage.jpg"))));
    EXPECT_FALSE(QFile::exists(tmp.filePath(QStringLiteral("Legend.jpg"))));
}

}  // namespace
}  // namespace zentrel
