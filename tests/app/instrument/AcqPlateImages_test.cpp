// Plate images from elsewhere than a scan, on the simulated instrument:
// picture files by their extension and bit depth, loading, testing and
// saving plate images through the dialog hook, the raw plate image (with
// and without a working plate camera), and snap and re-snap of single
// scatter images.

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDataStream>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <chrono>
#include <functional>

#include "AcqFormSupport.h"
#include "analysis/plates/Plate.h"
#include "app/instrument/AcqThumbItems.h"
#include "app/instrument/PlatePictures.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "devices/instrument/Device.h"
#include "imaging/images/PngImage.h"
#include "optics/SimScene.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"

namespace zentrel::test {
namespace plate_images {

using namespace std::chrono_literals;

// A Windows bitmap file of the bit depth (4 with a grey palette of 16, or
// 16 as 5-5-5), each pixel's level from Level(x, y) (0 .. 15 or 0 .. 31).
QByteArray BitmapFile(int bits, int w, int h, const std::function<int(int, int)>& Level) {
    // The 4-bit file carries 16 palette entries of 4 bytes, 64 in all; the 16-bit one stores its
    // colours in the pixels and has none.
    const int palette = bits == 4 ? 16 * 4 : 0;
    // Bitmap rows are padded to whole 32-bit words: 8 pixels take 4 bytes at 4 bits and 16 bytes
    // at 16 bits.
    const int stride = ((w * bits + 31) / 32) * 4;
    // Pixels start after the 14-byte file header, the 40-byte info header and the palette: at 118
    // for 4 bits, at 54 for 16.
    const int offset = 14 + 40 + palette;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // QDataStream writes big-endian unless told otherwise, while bitmap headers are little-endian.
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    out << quint32(offset + stride * h) << quint16(0) << quint16(0) << quint32(offset);
    out << quint32(40) << qint32(w) << qint32(h) << quint16(1) << quint16(bits) << quint32(0)
        << quint32(stride * h) << qint32(2835) << qint32(2835) << quint32(bits == 4 ? 16 : 0) << quint32(0);
    // 17 spreads the 16 levels over the full byte: level 0 gives 0, level 15 gives 255. The order
    // is blue, green, red and a reserved zero.
    for (int i = 0; i < palette / 4; ++i) out << quint8(i * 17) << quint8(i * 17) << quint8(i * 17) << quint8(0);
    // A positive height in the header means that the bottom row comes first, so y runs downwards.
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < w; ++x) {
            const int v = Level(x, y);
            // Two pixels share a byte, the even x in the high half: x = 3 goes to the low half of
            // byte 1. A level above 15 would spill into its neighbour.
            if (bits == 4) row[x / 2] = char(uint8_t(row[x / 2]) | (x % 2 ? v : v << 4));
            else {
                // The same 5-bit level goes into blue, green and red, which makes a grey: 31 gives
                // 0x7FFF.
                const quint16 p = quint16(v | v << 5 | v << 10);
                // The row is written as raw bytes, which the stream's byte order does not touch,
                // so the low byte is put first by hand.
                row[2 * x] = char(p & 0xFF);
                row[2 * x + 1] = char(p >> 8);
            }
        }
        out.writeRawData(row.constData(), stride);
    }
    return bytes;
}

// Fixture whose file dialogs are answered by the test: a test sets Picture, presses a button, and
// the hook hands that path back while recording the request. The base class supplies the window
// and the simulated instrument.
class AcqPlateImagesTest : public TAcqFormTest {
protected:
    void SetUp() override {
        TAcqFormTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before going on.
        if (HasFatalFailure()) return;
        // Setting an empty hook is the way to get hold of the one in force. A copy of it is then
        // installed with just the file dialog exchanged, so its other answers stay as the base
        // class set them.
        FHook = SetDialogHook({});
        TDialogHook hook = FHook;
        // Picture is read when the dialog is asked for, not now, so a test can change it between
        // two clicks. The hook holds this fixture's address and must not outlive it.
        hook.FileDialog = [this](const TFileDialogRequest& r) {
            Requests.push_back(r);
            return Picture;
        };
        SetDialogHook(hook);
    }
    void TearDown() override {
        SetDialogHook(FHook);
        TAcqFormTest::TearDown();
    }
    // Writes the bytes under the name in the test's folder and returns the full path. The file
    // object closes on return, so the caller finds the complete file on disk.
    QString Write(const QString& name, const QByteArray& bytes) {
        QFile file(Dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // Black with grey discs of radius 12 pixels.
    QString DiscPicture(const QString& name, const std::vector<QPoint>& centres) {
        const QImage image = DiscImage(centres);
        const QString path = Dir.filePath(name);
        EXPECT_TRUE(image.save(path, name.endsWith("bmp") ? "BMP" : "PNG"));
        return path;
    }
    QString LogText() const { return Window->LogMemo->toPlainText(); }
    // Polls the condition while answering events, since a wait that blocked this thread would hold
    // up the window's own queued work. The condition is asked once more at the end, so a success
    // in the last round still counts.
    static bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < deadline)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        return done();
    }
    static bool WaitForScanEnd(TAcqForm& w) {
        // Both must hold in the same check: no scan running and the button back at this picture.
        // The limit is 120 s, after which the result is false.
        return WaitUntil([&] { return !w.ScanRunning() && w.GetColoniesBtn->property("picture").toInt() == 11; }, 120s);
    }

    // The path the file dialog returns, for loading as well as for saving.
    QString Picture;
    std::vector<TFileDialogRequest> Requests;

private:
    TDialogHook FHook;
};

// Runs one 8 x 6 picture per kind through BitmapBitCount and ReadPlatePicture, then compares
// pixels for two of them and feeds in two files that must fail.
TEST_F(AcqPlateImagesTest, PictureFilesAreReadByTheirExtensionAndBitmapsOfOtherDepthsBecome24Bit) {
    QImage grey(8, 6, QImage::Format_Grayscale8);
    // Levels are 30 * x + y, from 0 to 215 and different in every pixel, so a swapped or shifted
    // row would show in the comparison.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) grey.scanLine(y)[x] = uchar(30 * x + y);
    QImage indexed = grey.convertToFormat(QImage::Format_Indexed8);
    QBuffer png, bmp8, bmp24;
    ASSERT_TRUE(grey.save(&png, "PNG"));
    ASSERT_TRUE(indexed.save(&bmp8, "BMP"));
    ASSERT_TRUE(grey.convertToFormat(QImage::Format_RGB32).save(&bmp24, "BMP"));
    const auto level4 = [](int x, int y) { return (x + y) % 16; };
    const auto level16 = [](int x, int y) { return (x + 2 * y) % 32; };
    struct Case {
        const char* Name;
        QByteArray Bytes;
        // The expected bit count, 0 for bytes that are no bitmap.
        int Bits;
        // True where the picture must stay 8 bits deep; the others must arrive as RGB888.
        bool EightBit;
    };
    // Two names have their extension in capitals, so its case must not matter to the reader.
    const Case cases[] = {
        {"image.PNG", png.data(), 0, true},
        {"eight.bmp", bmp8.data(), 8, true},
        {"true.bmp", bmp24.data(), 24, false},
        {"four.bmp", BitmapFile(4, 8, 6, level4), 4, false},
        {"sixteen.BMP", BitmapFile(16, 8, 6, level16), 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(BitmapBitCount(c.Bytes), c.Bits);
        const QImage image = ReadPlatePicture(Write(c.Name, c.Bytes));
        EXPECT_EQ(image.size(), QSize(8, 6));
        if (c.EightBit) {
            EXPECT_EQ(image.depth(), 8);
        } else {
            EXPECT_EQ(image.format(), QImage::Format_RGB888);
        }
    }
    const QImage four = ReadPlatePicture(Dir.filePath("four.bmp"));
    // Level (3 + 1) % 16 = 4 becomes grey 68 through the palette. Swapped half bytes would give
    // the level of x = 2, which is 3, and rows read upside down that of y = 4, which is 7.
    EXPECT_EQ(four.pixel(3, 1), qRgb(4 * 17, 4 * 17, 4 * 17));
    EXPECT_EQ(ReadPlatePicture(Dir.filePath("image.PNG")).convertToFormat(QImage::Format_Grayscale8), grey);

    // PNG bytes under a bitmap's name, and a text: the reader's error with the name.
    for (const QString& name : {QStringLiteral("png.bmp"), QStringLiteral("text.png")}) {
        // The PNG bytes are valid in themselves; the test wants them refused because the name says
        // bitmap.
        const QString path = Write(name, name == "png.bmp" ? png.data() : QByteArray("no picture"));
        try {
            ReadPlatePicture(path);
            ADD_FAILURE() << name.toStdString();
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().startsWith(path + ": ")) << e.what();
            // Some text must follow the path and the colon with its space, not just the prefix.
            EXPECT_GT(e.Message().size(), path.size() + 2) << e.what();
        }
    }
    // Two bytes have the bitmap's mark but no header to read a depth from.
    EXPECT_EQ(BitmapBitCount("BM"), 0);
}

// Goes through one window's life in order: nothing to save, a good load, a failed load, two saves,
// a load refused during a run, and the test button. Later steps rely on the two spots of the first
// load.
TEST_F(AcqPlateImagesTest, ALoadedImageIsFoundAndSavedAndAFileThatIsNoImageKeepsTheOldOne) {
    TAcqForm& w = Open();
    w.TestFindColonies->setChecked(true);  // the discs unfiltered
    Boxes.clear();
    w.SavePlateImageBtn->click();
    EXPECT_EQ(Boxes, QStringList{"No Plate Image to save"});
    // The message comes instead of the file dialog, not after it.
    EXPECT_TRUE(Requests.empty());

    Picture = DiscPicture("plate.png", {{60, 60}, {200, 100}});
    w.LoadPlateImageBtnClick();
    ASSERT_EQ(w.Plate().SpotList->Count(), 2);
    EXPECT_FALSE(w.OriginalPlateImage.isNull());
    const QImage before = w.Plate().Image;
    EXPECT_EQ(Requests.back().Filter, "Image Files (*.bmp *.png)");

    Picture = Write("broken.png", "not a picture");
    try {
        // Called as a method and not through the button, so the exception comes straight to the
        // catch below.
        w.LoadPlateImageBtnClick();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(Picture + ": ")) << e.what();
    }
    EXPECT_EQ(w.Plate().Image, before);
    EXPECT_EQ(w.Plate().SpotList->Count(), 2);

    // Compared as 8-bit grey, because the depth read back may differ between the two file kinds.
    const QImage original = w.OriginalPlateImage.convertToFormat(QImage::Format_Grayscale8);
    for (const QString& name : {QStringLiteral("saved.PNG"), QStringLiteral("saved.bmp")}) {
        SCOPED_TRACE(name.toStdString());
        Picture = Dir.filePath(name);
        w.SavePlateImageBtn->click();
        EXPECT_EQ(ReadPlatePicture(Picture).convertToFormat(QImage::Format_Grayscale8), original);
    }
    QFile saved(Dir.filePath("saved.PNG"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.read(8).startsWith("\x89PNG"));

    // Nothing while a time-lapse run is on.
    w.LapseInfo.TestMode = true;
    // This picture has one disc, so a load that went through would turn the count of 2 into 1.
    Picture = DiscPicture("one.png", {{60, 60}});
    w.LoadPlateImageBtnClick();
    EXPECT_EQ(w.Plate().SpotList->Count(), 2);
    w.LapseInfo.TestMode = false;

    // The test button: the picture as if the camera had taken it.
    Picture = DiscPicture("test.bmp", {{60, 60}, {150, 150}, {240, 240}});
    w.TestPlateImage->click();
    EXPECT_EQ(w.Plate().SpotList->Count(), 3);
    EXPECT_FALSE(w.TakingPlateImage);
}

// The image error must leave the window ready for the next picture: flag cleared, laser off, old
// image in place.
TEST_F(AcqPlateImagesTest, ARawImageWithAnImageErrorKeepsTheOldImage) {
    TAcqForm& w = Open();
    Picture = DiscPicture("plate.png", {{60, 60}});
    w.LoadPlateImageBtnClick();
    const QImage before = w.Plate().Image;
    ASSERT_FALSE(before.isNull());
    // Switched on beforehand, so that finding it off at the end shows that the failed picture
    // switched it off.
    w.Instrument->Laser(1);
    w.PlateRawImage->click();
    EXPECT_FALSE(w.TakingPlateImage);
    EXPECT_TRUE(LogText().contains(" Error taking Plate Image!")) << LogText().toStdString();
    EXPECT_EQ(w.Plate().Image, before);
    EXPECT_FALSE(w.Instrument->LaserIsOn);
}

TEST_F(AcqPlateImagesTest, SnapTakesItsStepsFromTheCalibrationOrMaxStepsAndReSnapNeedsASelectedColony) {
    TAcqForm& w = Open();
    TGetColoniesThread& thread = *w.Instrument->GetColonies;
    Picture = DiscPicture("plate.png", {{60, 60}});
    w.LoadPlateImageBtnClick();
    w.Plate().SpotList->ItemIndex = 0;
    struct Case {
        bool Calibration;
        int MaxSteps, Trys;
    };
    // The spin box says 7 both times: without calibration the thread gets those 7 steps, with it
    // 100 whatever the box says.
    for (const Case& c : {Case{false, 7, 7}, Case{true, 7, 100}}) {
        SCOPED_TRACE(c.Calibration);
        w.CalibrationMode = c.Calibration;
        w.MaxSteps->setValue(c.MaxSteps);
        w.SnapButton->click();
        EXPECT_TRUE(w.ManualMode);
        EXPECT_EQ(thread.maxTrys, c.Trys);
        // -1 stands for a new sample; a re-snap puts the index of the sample to replace here.
        EXPECT_EQ(thread.ReplaceSampleNumber, -1);
        EXPECT_FALSE(w.threeinonemode);
        // The scan has to end before the next case presses the button again.
        ASSERT_TRUE(WaitForScanEnd(w));
    }
    w.CalibrationMode = false;

    Boxes.clear();
    // A value that neither snap above sets, so finding it unchanged shows that the refused re-snap
    // did not touch the thread.
    thread.maxTrys = 5;
    w.ReSnapA->click();
    EXPECT_EQ(Boxes, QStringList{"Select Colony to replace"});
    EXPECT_FALSE(w.ScanRunning());
    EXPECT_EQ(thread.maxTrys, 5);
}

// Snap and re-snap on the world's cameras: the stage stands over a colony.
class AcqWorldSnapTest : public AcqPlateImagesTest {
protected:
    // Set in the constructor because GoogleTest runs SetUp, which prepares the instrument, only
    // afterwards.
    AcqWorldSnapTest() { WithCameras = true; }
};

TEST_F(AcqWorldSnapTest, ReSnapReplacesTheSelectedSampleAndARawImageBecomesThePlateImage) {
    TAcqForm& w = Open();
    Sim.World().Optics().SetScene(0, sim::ColonyPlate({{0, 0, 1.5}}, 7));
    TGizmo& stage = *w.Instrument->Gear();
    ASSERT_TRUE(stage.MoveWait(float(w.Instrument->LaserPositionX), float(w.Instrument->LaserPositionY)));

    w.PlateRawImage->click();
    // With a camera the picture may arrive after the click returns, so the flag is waited for.
    ASSERT_TRUE(WaitUntil([&] { return !w.TakingPlateImage; }, 60s));
    TPlate& plate = w.Plate();
    ASSERT_FALSE(plate.Image.isNull()) << LogText().toStdString();
    EXPECT_FALSE(plate.Saved);
    EXPECT_EQ(plate.SpotList->Count(), 0) << "no colony finding on a raw image";
    EXPECT_EQ(plate.DPM, w.Instrument->Dot_Per_MM);

    TSpotList& spots = *plate.SpotList;
    // A raw image brings no spots, so one is made by hand: a single pixel at the image centre,
    // accepted and selected for the snap.
    TPointList& spot = *spots.Add();
    spot.Add(plate.Image.width() / 2, plate.Image.height() / 2);
    spot.Ok = spot.AreaOk = true;
    spots.ItemIndex = 0;
    w.SnapButton->click();
    ASSERT_TRUE(WaitForScanEnd(w));
    ASSERT_EQ(plate.Count(), 1) << LogText().toStdString();
    // After the re-snap this pointer is only compared, not followed, since the sample behind it
    // has been replaced by then.
    TSample* first = plate.GetSample(0);
    w.SelectThumbnail(first);
    // Re-snap works on the selected thumbnail, so the selection is checked before the button is
    // pressed.
    ASSERT_EQ(SampleOf(ThumbList(w)->currentItem()), first);

    w.ReSnapA->click();
    EXPECT_EQ(w.Instrument->GetColonies->ReplaceSampleNumber, 0);
    EXPECT_EQ(w.Instrument->GetColonies->maxTrys, 0);
    ASSERT_TRUE(WaitForScanEnd(w));
    ASSERT_EQ(plate.Count(), 1);
    EXPECT_NE(plate.GetSample(0), first) << "the sample was replaced";
}

}  // namespace plate_images
}  // namespace zentrel::test
