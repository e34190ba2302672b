// The microscope panorama on the simulated instrument: the colony thread
// steps the stage of model 2 over a grid below the world's microscope camera
// and writes one 8-bit grey bitmap per grid point; the grid's shape, the
// files and their pictures, the settings it keeps, a kill, refused grids, a
// stage that does not get there and a folder that cannot be written.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "ColonyInstrument.h"
#include "cameras/application/ImageData.h"
#include "platform/MessageNumbers.h"

namespace zentrel {
namespace {

using namespace std::chrono_literals;

const QString Stamp = "20261217234507";

struct TGrid {
    double XStep, XEnd, YStep, YEnd;
};

class PanoramaTest : public test::TColonyInstrumentTest {
protected:
    void SetUp() override {
        test::TColonyInstrumentTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Folder.isValid());
        ASSERT_TRUE(Instrument->CreateMicroscopCamera(Camera(MicroscopeSerial)));
        Instrument->PlateLight(1);
        const sim::TSimCameraOptics m = Sim->World().Optics().Geometry().Sides[0].Microscope;
        Instrument->MicroscopPositionX = float(m.AxisX);
        Instrument->MicroscopPositionY = float(m.AxisY);
        Sim->World().Optics().SetScene(0, sim::ColonyPlate(7));
        Thread().PanoramaClock = [] { return QDateTime(QDate(2026, 12, 17), QTime(23, 45, 7)); };
        // From the stage's home to the grid's origin, with waits long
        // enough for the whole way.
        Scale = 1.0;
        ASSERT_TRUE(Instrument->Gear()->MoveWait(Instrument->MicroscopPositionX, Instrument->MicroscopPositionY));
        Scale = 0.2;
    }

    // Starts a panorama of the grid into dir (the test's folder when empty).
    void Start(const TGrid& g, const QString& dir = {}) {
        FBefore = Sink.Messages().size();
        FFinished = Count(WM_SCANFINISHED, 0);
        Thread().Panorama(5, g.XStep, g.XEnd, 7, g.YStep, g.YEnd, dir.isEmpty() ? Folder.path() : dir);
    }
    // Waits for the end of the panorama; true when it ended and the thread
    // is idle again.
    bool Finish() {
        return Sink.PumpUntilMessages(FFinished + 1, WM_SCANFINISHED, 60s) &&
               Thread().Ready.WaitFor(10s) && !Thread().Running;
    }
    // The messages of the panorama (frames left out).
    std::vector<test::TRecordedMessage> PanoramaMessages() const {
        std::vector<test::TRecordedMessage> out;
        const std::vector<test::TRecordedMessage> all = Sink.Messages();
        for (size_t i = FBefore; i < all.size(); ++i)
            if (all[i].Msg == WM_SAMPLECAPTURED || all[i].Msg == WM_SCANFINISHED) out.push_back(all[i]);
        return out;
    }
    int Count(unsigned msg, size_t from) const {
        const std::vector<test::TRecordedMessage> all = Sink.Messages();
        return int(std::count_if(all.begin() + std::ptrdiff_t(from), all.end(),
                                 [msg](const test::TRecordedMessage& m) { return m.Msg == msg; }));
    }
    int Captured() const { return Count(WM_SAMPLECAPTURED, FBefore); }

    // The bitmaps of the folder, in the order they were written.
    QStringList Written() const {
        std::vector<std::filesystem::directory_entry> files;
        for (const auto& e : std::filesystem::directory_iterator(Folder.path().toStdString())) files.push_back(e);
        std::sort(files.begin(), files.end(),
                  [](const auto& a, const auto& b) { return a.last_write_time() < b.last_write_time(); });
        QStringList names;
        for (const auto& e : files) names << QString::fromStdString(e.path().filename().string());
        return names;
    }

    // The names "row_column_stamp.bmp" of the tiles, row by row.
    static QStringList Names(int rows, int columns) {
        QStringList names;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) names << QString("%1_%2_%3.bmp").arg(r).arg(c).arg(Stamp);
        return names;
    }

    // The file of a tile reads back as an 8-bit grey bitmap holding what the
    // microscope camera sees with the stage at the tile's grid point.
    void ExpectShowsItsGridPoint(const QString& name, double XStep, double YStep) {
        SCOPED_TRACE(name.toStdString());
        const QImage file(Folder.filePath(name));
        ASSERT_FALSE(file.isNull());
        EXPECT_EQ(file.format(), QImage::Format_Indexed8);
        ASSERT_EQ(file.colorCount(), 256);
        for (int i = 0; i < 256; ++i) ASSERT_EQ(file.color(i), qRgb(i, i, i)) << i;
        const int row = name.section('_', 0, 0).toInt(), column = name.section('_', 1, 1).toInt();
        ASSERT_TRUE(Instrument->Gear()->MoveWait(Instrument->MicroscopPositionX - float(column * XStep),
                                                 Instrument->MicroscopPositionY - float(row * YStep)));
        TImageData view;
        ASSERT_TRUE(Instrument->MicroscopCamera()->Take(&view));
        ASSERT_EQ(file.width(), view.Width());
        ASSERT_EQ(file.height(), view.Height());
        int differing = 0;
        for (int y = 0; y < view.Height(); ++y)
            for (int x = 0; x < view.Width(); ++x)
                differing += file.pixelIndex(x, y) != view.bwimage[size_t(y) * size_t(view.Width()) + size_t(x)];
        EXPECT_EQ(differing, 0);
    }

    QTemporaryDir Folder;

private:
    size_t FBefore = 0;
    int FFinished = 0;  // panoramas and scans that had ended before this one
};

// Four columns and two rows: eight files, row by row, one stamp; each shows
// the world under its grid point; XStart and YStart move nothing; the grid
// is kept in [Microscop].
TEST_F(PanoramaTest, EightImagesRowByRowWithOneStamp) {
    Start({1, 3, 1, 1});
    ASSERT_TRUE(Finish());
    EXPECT_EQ(Written().join(' ').toStdString(), Names(2, 4).join(' ').toStdString());
    const std::vector<test::TRecordedMessage> messages = PanoramaMessages();
    ASSERT_EQ(messages.size(), 9u);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(messages[i].Msg, WM_SAMPLECAPTURED);
    EXPECT_EQ(messages[8].Msg, WM_SCANFINISHED);
    for (const test::TRecordedMessage& m : messages) {
        EXPECT_EQ(m.WParam, 0u);
        EXPECT_EQ(m.LParam, 0);
    }
    // The stage stays at the last grid point.
    EXPECT_NEAR(Instrument->Gear()->Xpos(), Instrument->MicroscopPositionX - 3, 0.01);
    EXPECT_NEAR(Instrument->Gear()->Ypos(), Instrument->MicroscopPositionY - 1, 0.01);
    for (const QString& name : Names(2, 4)) ExpectShowsItsGridPoint(name, 1, 1);
    // The tiles differ: the grid really moved below the microscope.
    EXPECT_NE(QImage(Folder.filePath(Names(1, 1)[0])), QImage(Folder.filePath(Names(2, 4)[7])));

    TPanoramaData stored;
    stored.LoadFromIni("Microscop", *Ini);
    EXPECT_EQ(stored.PanoramaDir, Folder.path());
    EXPECT_DOUBLE_EQ(stored.XStart, 5);
    EXPECT_DOUBLE_EQ(stored.XStep, 1);
    EXPECT_DOUBLE_EQ(stored.XEnd, 3);
    EXPECT_DOUBLE_EQ(stored.YStart, 7);
    EXPECT_DOUBLE_EQ(stored.YStep, 1);
    EXPECT_DOUBLE_EQ(stored.YEnd, 1);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

// The grid's extent: an extent below the step keeps one column (or row), an
// extent between two multiples of the step stops at the smaller one.
TEST_F(PanoramaTest, TheGridStopsAtTheLastOffsetWithinItsExtent) {
    struct TCase {
        TGrid Grid;
        int Rows, Columns;
    };
    const TCase cases[] = {
        {{1, 0.5, 1, 1}, 2, 1},
        {{1, 3.5, 1, 0}, 1, 4},
        {{0.5, 0.4, 0.25, 0.6}, 3, 1},
        {{2, -1, 1, -1}, 1, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Grid.XStep << " " << c.Grid.XEnd << " " << c.Grid.YStep << " "
                                        << c.Grid.YEnd);
        for (const QString& f : QDir(Folder.path()).entryList(QDir::Files)) QFile::remove(Folder.filePath(f));
        Start(c.Grid);
        ASSERT_TRUE(Finish());
        EXPECT_EQ(Written(), Names(c.Rows, c.Columns));
        EXPECT_EQ(Captured(), c.Rows * c.Columns);
    }
}

// Settings whose grid would never end are refused at once: nothing moves,
// nothing is written, the window hears the end; the entries are kept.
TEST_F(PanoramaTest, AStepOfZeroOrBelowIsRefusedAtOnce) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const TGrid grids[] = {{0, 3, 1, 1}, {1, 3, 0, 1}, {-1, 3, 1, 1}, {1, 3, -0.5, 1}, {nan, 3, 1, 1}, {1, nan, 1, 1}};
    for (const TGrid& g : grids) {
        SCOPED_TRACE(testing::Message() << g.XStep << " " << g.XEnd << " " << g.YStep << " " << g.YEnd);
        ClearMessages();
        const int64_t x = Sim->World().Stage().X();
        Start(g);
        EXPECT_FALSE(Thread().Running);
        ASSERT_TRUE(Finish());
        EXPECT_EQ(Captured(), 0);
        EXPECT_TRUE(Written().isEmpty());
        EXPECT_EQ(Sim->World().Stage().X(), x);
        EXPECT_EQ(Log().filter("Panorama refused: ").size(), 1) << Log().join('\n').toStdString();
        if (!std::isnan(g.XStep)) {
            EXPECT_DOUBLE_EQ(Ini->ReadFloat("Microscop", "XStep", 99), g.XStep);
        }
    }
}

// A kill stops the panorama before its next image; the images saved so far
// stay, each one whole.
TEST_F(PanoramaTest, AKillStopsBeforeTheNextImageAndKeepsTheSavedOnes) {
    Start({1, 3, 1, 3});
    ASSERT_TRUE(Sink.PumpUntilMessages(Count(WM_SAMPLECAPTURED, 0) + 1, WM_SAMPLECAPTURED, 60s));
    Thread().Kill();
    EXPECT_FALSE(Thread().Running);
    ASSERT_TRUE(Finish());
    const QStringList written = Written();
    EXPECT_GE(written.size(), 1);
    EXPECT_LT(written.size(), 16);
    EXPECT_EQ(written, Names(4, 4).mid(0, written.size()));
    EXPECT_EQ(Captured(), written.size());
    for (const QString& name : written) ExpectShowsItsGridPoint(name, 1, 1);
}

// A grid point the stage cannot reach is skipped with a log line: no image
// is saved under a point the stage never got to.
TEST_F(PanoramaTest, AGridPointOutOfReachIsSkipped) {
    Instrument->MicroscopPositionX = 1.5f;  // the stage's X stops at 0
    Scale = 1.0;                            // a long first move
    Start({1, 3, 1, 0});
    ASSERT_TRUE(Finish());
    EXPECT_EQ(Written(), Names(1, 2));
    EXPECT_EQ(Captured(), 2);
    EXPECT_EQ(Log().filter("skipped: the stage did not reach it").size(), 2);
    EXPECT_EQ(Log().filter("Panorama image 0_2 skipped").size(), 1);
    for (const QString& name : Names(1, 2)) ExpectShowsItsGridPoint(name, 1, 1);
}

// A controller whose prompts come late: each move fails its wait, and its
// grid point is skipped instead of being saved with the stage elsewhere.
TEST_F(PanoramaTest, AStalledMoveSkipsItsImage) {
    Motor->SetReplyDelay(300000ms);  // 3 s at the world's time factor; each wait gives up within 0.4 s
    Start({1, 1, 1, 0});
    ASSERT_TRUE(Finish());
    EXPECT_TRUE(Written().isEmpty());
    EXPECT_EQ(Captured(), 0);
    EXPECT_EQ(Log().filter("Panorama image 0_0 skipped: the stage did not reach it").size(), 1);
    EXPECT_EQ(Log().filter("Panorama image 0_1 skipped: the stage did not reach it").size(), 1);
    EXPECT_TRUE(Log().filter("Main Loop Error").isEmpty());
}

// A folder that cannot be written ends the panorama at its first image.
TEST_F(PanoramaTest, AFolderThatDoesNotExistEndsThePanorama) {
    Start({1, 3, 1, 1}, Folder.filePath("missing"));
    ASSERT_TRUE(Finish());
    EXPECT_EQ(Captured(), 0);
    EXPECT_TRUE(Written().isEmpty());
    const QStringList errors = Log().filter("Main Loop Error: ");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(Folder.filePath("missing") + "/0_0_" + Stamp + ".bmp")) << errors[0].toStdString();
}

// Reading [Microscop] keeps the present values of the keys it lacks.
TEST(PanoramaDataTest, LoadingKeepsThePresentValuesOfMissingKeys) {
    QTemporaryDir dir;
    TIniFile ini(dir.filePath("instrument.ini"));
    ini.WriteFloat("Microscop", "XStep", 0.25);
    ini.WriteString("Microscop", "PanoramaDir", "/data/pano");
    TPanoramaData d{"/old", 1, 2, 3, 4, 5, 6};
    d.LoadFromIni("Microscop", ini);
    EXPECT_EQ(d.PanoramaDir, "/data/pano");
    EXPECT_DOUBLE_EQ(d.XStep, 0.25);
    EXPECT_DOUBLE_EQ(d.XStart, 1);
    EXPECT_DOUBLE_EQ(d.XEnd, 3);
    EXPECT_DOUBLE_EQ(d.YStart, 4);
    EXPECT_DOUBLE_EQ(d.YStep, 5);
    EXPECT_DOUBLE_EQ(d.YEnd, 6);
    d.SaveToIni("Other", ini);
    TPanoramaData back;
    back.LoadFromIni("other", ini);
    EXPECT_EQ(back.PanoramaDir, d.PanoramaDir);
    EXPECT_DOUBLE_EQ(back.YEnd, 6);
}

}  // namespace
}  // namespace zentrel
