// The laser camera's test series on the "Test Drive" tab: the exposure sweep
// on the world's laser camera and on a scripted one, the image stack on a
// scripted laser camera whose frames are prepared pixel by pixel (results
// worked out with the plain sums of every lag), its files read back, the
// errors of a folder or file that cannot be written, and the picture of the
// tab after a stack over a simulated colony (saved when ZENTREL_SCREENSHOTS
// names a folder).

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <cmath>
#include <numbers>
#include <random>

#include "../../cameras/drivers/DriverTestSupport.h"
#include "../testseries/StackSupport.h"
#include "AcqFormSupport.h"
#include "ScriptedDialogs.h"
#include "app/testseries/StackCorrelation.h"
#include "cameras/application/LaserCamera.h"
#include "chart/control/LumoChart.h"
#include "core/services/DefaultIniFile.h"
#include "devices/instrument/Device.h"
#include "fcs/FcsStream.h"
#include "optics/SimScene.h"
#include "platform/Rounding.h"

namespace zentrel::test {
namespace {

constexpr int ScriptedSide = 16;  // the scripted sensor: 16 x 16 pixels, 8 bits

// A laser camera's driver whose frame k holds Series(p, k) at pixel p; it
// records whether the laser was on at each frame and can fail one grab.
class TScriptedLaserDriver : public TSensorDriver {
public:
    // The device is only observed, not owned, and must outlive the driver, which reads its laser
    // state at each frame.
    TScriptedLaserDriver(TPixelSeries Series, const TDevice* Device)
        : TSensorDriver(TSensor{.Width = ScriptedSide, .Height = ScriptedSide, .Bits = 8}), FSeries(std::move(Series)),
          FDevice(Device) {}

    bool GetFrame() override {
        // A failed grab neither writes the buffer nor advances Frames, so later grabs fail too
        // until FailingFrame is changed. Frames starts at 0 and only grows, so -1 means that no
        // grab fails.
        if (Frames == FailingFrame) return false;
        // The series repeats after StackFrameCount frames, so a second full stack sees the same
        // values as the first.
        for (int p = 0; p < ScriptedSide * ScriptedSide; ++p) Buf[p] = FSeries(p, Frames % StackFrameCount);
        LaserOn.push_back(FDevice->LaserIsOn);
        ++Frames;
        return true;
    }

    // Counts the successful grabs over the driver's whole life, not per stack.
    int Frames = 0;
    int FailingFrame = -1;
    std::vector<bool> LaserOn;

private:
    TPixelSeries FSeries;
    const TDevice* FDevice;
};

// Returns the matching names in name order. For numbers padded with zeros to a fixed width that is
// also the order of the frames. The pattern needs its own ^ and $, since a match anywhere in the
// name would count.
QStringList SeriesFiles(const QString& folder, const char* pattern) {
    const QRegularExpression re(QString::fromLatin1(pattern));
    QStringList names;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
        if (re.match(name).hasMatch()) names.append(name);
    return names;
}

// Splits at line feeds and drops the empty piece after the last one, then requires and removes the
// carriage return: "a\r\nb\r\n" gives "a" and "b". A file that cannot be opened is reported and
// gives an empty list.
QList<QByteArray> TableLines(const QString& name) {
    QFile file(name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QByteArray& line : lines) {
        EXPECT_TRUE(line.endsWith('\r')) << "CR LF";
        line.chop(1);
    }
    return lines;
}

std::vector<double> TableNumbers(const QByteArray& line) {
    std::vector<double> values;
    // Fields have leading blanks, which trimmed() removes. Text that is no number becomes 0.
    for (const QByteArray& field : line.split(',')) values.push_back(field.trimmed().toDouble());
    return values;
}

class AcqTestSeriesTest : public TAcqFormTest {
protected:
    QString Folder() const { return AppDataPath() + "test-series/"; }

    // The window with a scripted laser camera in place of the instrument's.
    TAcqForm& OpenScripted(TPixelSeries Series) {
        TAcqForm& w = Open();
        // Made after Open(), because it needs the window's instrument. The fixture keeps
        // ownership, and the camera gets only the pointer.
        Driver = std::make_unique<TScriptedLaserDriver>(std::move(Series), w.Instrument.get());
        w.Instrument->CreateLaserCamera(Driver.get());
        return w;
    }

    std::unique_ptr<TScriptedLaserDriver> Driver;
};

// Pixel 0 dark in every frame, pixel 1 with a lag-1 correlation of exactly
// 0.5, pixel 2 a slow wave, the others random.
std::vector<std::vector<uint8_t>> PreparedStack() {
    // The fixed seed gives the same noise in every run, so the set of kept pixels does not change
    // either.
    std::mt19937 random(5);
    std::vector<uint8_t> noise(ScriptedSide * ScriptedSide * StackFrameCount);
    for (uint8_t& v : noise) v = uint8_t(random() % 256);
    return MakeStack(ScriptedSide * ScriptedSide, [&](int64_t p, int k) -> uint8_t {
        if (p == 0) return 0;
        // The values run 2, 2, 0, 0. Products of neighbours average 4/4 = 1 and squares average
        // 8/4 = 2, which gives the 0.5 when the mean is not subtracted.
        if (p == 1) return k % 4 < 2 ? 2 : 0;
        // One full period over the stack, between 28 and 228, so the value stays within a byte.
        if (p == 2) return uint8_t(128 + 100 * std::sin(2 * std::numbers::pi * k / StackFrameCount));
        return noise[size_t(p) * StackFrameCount + size_t(k)];
    });
}

TEST_F(AcqTestSeriesTest, TheStackKeepsTheCorrelatedPixelsAndWritesItsFiles) {
    const auto stack = PreparedStack();
    TAcqForm& w = OpenScripted([&](int64_t p, int k) { return stack[size_t(k)][size_t(p)]; });
    QTest::mouseClick(w.TakeStackofImages, Qt::LeftButton);
    // The count of living frame objects is back at zero once the stack is done.
    EXPECT_EQ(w.LiveStackFrames, 0);
    EXPECT_EQ(Driver->Frames, StackFrameCount);

    // The expected results are worked out here from the prepared series, apart from the code under
    // test. The numbers of the kept pixels are collected in rising order, which the check of the
    // FCS events relies on.
    std::vector<TPlainCorrelation> plain;
    std::vector<int> kept;
    for (int p = 0; p < ScriptedSide * ScriptedSide; ++p) {
        plain.push_back(PlainCorrelation(SeriesOf(stack, p)));
        if (plain.back().Kept) kept.push_back(p);
    }
    // Makes sure that the prepared pixels cover both outcomes: the dark one and the one at exactly
    // 0.5 are dropped, and the slow wave is kept.
    ASSERT_FALSE(plain[0].Kept);
    ASSERT_FALSE(plain[1].Kept);
    ASSERT_TRUE(plain[2].Kept);

    // The frames as taken, then the first 65 after processing.
    const QStringList taken = SeriesFiles(Folder(), "^\\d{12}\\.bmp$");
    const QStringList processed = SeriesFiles(Folder(), "^t\\d{12}\\.bmp$");
    ASSERT_EQ(taken.size(), StackFrameCount);
    ASSERT_EQ(processed.size(), StackFcsLags);
    EXPECT_EQ(taken.first(), "000000000000.bmp");
    EXPECT_EQ(processed.first(), "t000000000000.bmp");
    // A processed picture has the name of the frame at the same place with a "t" in front.
    for (int i = 0; i < StackFcsLags; ++i) EXPECT_EQ(processed[i], 't' + taken[i]);
    for (int k : {0, 1, 127}) {
        QImage raw(Folder() + taken[k]);
        ASSERT_EQ(raw.size(), QSize(ScriptedSide, ScriptedSide));
        for (int p = 0; p < ScriptedSide * ScriptedSide; ++p)
            ASSERT_EQ(qGray(raw.pixel(p % ScriptedSide, p / ScriptedSide)), stack[size_t(k)][size_t(p)])
                << k << " " << p;
    }
    for (int k : {0, 1, 64}) {
        QImage scaled(Folder() + processed[k]);
        for (int p = 0; p < ScriptedSide * ScriptedSide; ++p) {
            // Dropped pixels are black in the processed pictures. The others are rounded to a
            // whole grey value, so they may differ by up to one half: 127.4 stored as 127 is off
            // by 0.4.
            const double s = plain[size_t(p)].Kept ? plain[size_t(p)].Scaled[size_t(k)] : 0.0;
            EXPECT_LE(std::abs(qGray(scaled.pixel(p % ScriptedSide, p / ScriptedSide)) - s), 0.5 + 1e-6)
                << k << " " << p;
        }
    }

    TFCStream fcs(Folder() + "CF.fcs");
    ASSERT_FALSE(fcs.badfile);
    ASSERT_EQ(fcs.ParCount(), StackFcsLags);
    EXPECT_EQ(fcs.ParName(0), "CF0");
    EXPECT_EQ(fcs.ParName(64), "CF64");
    // One event for each kept pixel, in pixel order, with one parameter per lag.
    ASSERT_EQ(fcs.dataset[0]->EventCount(), int64_t(kept.size()));
    for (size_t e = 0; e < kept.size(); ++e) {
        const TSingleVector event = fcs.dataset[0]->GetRow(int(e));
        // The events hold single precision numbers, while the expected values are doubles, hence
        // the wider tolerance than for the table below.
        for (int j = 0; j < StackFcsLags; ++j)
            ASSERT_NEAR(event[size_t(j)], plain[size_t(kept[e])].Scaled[size_t(j)], 1e-4) << e << " " << j;
    }

    const QList<QByteArray> csv = TableLines(Folder() + "CF.csv");
    ASSERT_EQ(csv.size(), 1);
    // The table is a single line with the mean over the kept pixels. Unlike the FCS file it covers
    // StackFrameCount lags and not only the first StackFcsLags.
    const std::vector<double> mean = TableNumbers(csv[0]);
    ASSERT_EQ(mean.size(), size_t(StackFrameCount));
    for (int j = 0; j < StackFrameCount; ++j) {
        double sum = 0;
        for (int p : kept) sum += plain[size_t(p)].Scaled[size_t(j)];
        EXPECT_NEAR(mean[size_t(j)], sum / double(kept.size()), 1e-9) << j;
    }

    TLumoChart& chart = *w.LumoChart1;
    ASSERT_EQ(chart.Series.Count(), 3);
    const char* captions[] = {"Mean", "Min", "Max"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(chart.Series[i]->Caption, captions[i]);
        EXPECT_EQ(chart.Series[i]->Count(), StackFrameCount);
    }
    // The chart stores single precision, so the mean is narrowed before it is compared.
    EXPECT_FLOAT_EQ(chart.Series[0]->YValue(5), float(mean[5]));
    // The axis is fixed to the full range of a byte and does not follow the data.
    EXPECT_FALSE(chart.YAutoScale());
    EXPECT_EQ(chart.MinY, 0.0f);
    EXPECT_EQ(chart.MaxY, 255.0f);
}

TEST_F(AcqTestSeriesTest, AStackWithoutKeptPixelsWritesNoFcsFileButTheRest) {
    // Each pixel is constant over time: 90 for p = 0, 5, 10 and so on, dark otherwise. None of
    // them is kept.
    TAcqForm& w = OpenScripted([](int64_t p, int) { return uint8_t(p % 5 == 0 ? 90 : 0); });
    // A file of an earlier stack would pass for this one's.
    ASSERT_TRUE(QDir().mkpath(Folder()));
    QFile earlier(Folder() + "CF.fcs");
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.close();
    QTest::mouseClick(w.TakeStackofImages, Qt::LeftButton);
    // The file left from before has to be gone, not merely left unwritten.
    EXPECT_FALSE(QFileInfo::exists(Folder() + "CF.fcs"));
    const QList<QByteArray> csv = TableLines(Folder() + "CF.csv");
    ASSERT_EQ(csv.size(), 1);
    // With no pixel to average over, the means are written as zeros and not as the result of a
    // division by zero.
    EXPECT_EQ(TableNumbers(csv[0]), std::vector<double>(StackFrameCount, 0.0));
    EXPECT_TRUE(csv[0].startsWith(" 0.00000000000000E+0000, 0.00000000000000E+0000,"));
    EXPECT_EQ(SeriesFiles(Folder(), "^\\d{12}\\.bmp$").size(), StackFrameCount);
    EXPECT_EQ(SeriesFiles(Folder(), "^t\\d{12}\\.bmp$").size(), StackFcsLags);
    QImage first(Folder() + "t000000000000.bmp");
    // Pixel 0 had the value 90 in the frames, but as a dropped pixel it is black after processing.
    EXPECT_EQ(qGray(first.pixel(0, 0)), 0);
    ASSERT_EQ(w.LumoChart1->Series.Count(), 3);
    EXPECT_EQ(w.LumoChart1->Series[1]->YValue(0), 255.0f);  // Min starts at 255
    EXPECT_EQ(w.LiveStackFrames, 0);
}

// A stack that cannot end: the error is shown once, with its cause's name,
// every frame object is freed, and the window takes the next stack.
struct TStackFault {
    const char* Name;
    std::function<QString(const QString& Folder, TScriptedLaserDriver& Driver)> Make;  // the name to be shown
};

TEST_F(AcqTestSeriesTest, AStackThatFailsShowsOneErrorFreesItsFramesAndLeavesTheWindowUsable) {
    const TStackFault faults[] = {
        {"the folder's name taken by a plain file",
         [](const QString& folder, TScriptedLaserDriver&) {
             QDir().mkpath(AppDataPath());
             // Cutting off the final slash gives the folder's own name, which a plain file then
             // occupies.
             QFile blocker(folder.chopped(1));
             EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
             return QDir::toNativeSeparators(folder);
         }},
        {"the first bitmap's name taken by a folder",
         [](const QString& folder, TScriptedLaserDriver&) {
             // mkpath() makes a folder with the bitmap's name, so the rest of the path is fine and
             // only this one file cannot be written.
             QDir().mkpath(folder + "000000000000.bmp");
             return QDir::toNativeSeparators(folder + "000000000000.bmp");
         }},
        {"the FCS file's name taken by a folder",
         [](const QString& folder, TScriptedLaserDriver&) {
             QDir().mkpath(folder + "CF.fcs");
             return QDir::toNativeSeparators(folder + "CF.fcs");
         }},
        {"the camera gives no frame",
         [](const QString&, TScriptedLaserDriver& driver) {
             // Counted from the frames already taken, because earlier faults and good stacks have
             // advanced the counter. Forty grabs succeed and the next one fails, which the
             // message, counting from one, calls frame 41.
             driver.FailingFrame = driver.Frames + 40;
             return QStringLiteral("frame 41 of the stack");
         }},
    };
    const auto stack = PreparedStack();
    TAcqForm& w = OpenScripted([&](int64_t p, int k) { return stack[size_t(k)][size_t(p)]; });
    for (const TStackFault& fault : faults) {
        SCOPED_TRACE(fault.Name);
        // The blocker may be a folder or a plain file, so both ways of removing it are used, here
        // and again after the failure.
        QDir(Folder()).removeRecursively();
        QFile::remove(Folder().chopped(1));
        const QString shown = fault.Make(Folder(), *Driver);
        {
            // The block limits the scripted answer to the failing stack.
            TScriptedDialogs dialogs({mrOk});
            QTest::mouseClick(w.TakeStackofImages, Qt::LeftButton);
            ASSERT_EQ(dialogs.Texts().size(), 1);
            EXPECT_TRUE(dialogs.Texts()[0].contains(shown)) << dialogs.Texts()[0].toStdString();
        }
        EXPECT_EQ(w.LiveStackFrames, 0);
        QDir(Folder()).removeRecursively();
        QFile::remove(Folder().chopped(1));
        Driver->FailingFrame = -1;
        // With the obstacle gone the same window has to complete a stack, which the new CF.fcs
        // shows.
        QTest::mouseClick(w.TakeStackofImages, Qt::LeftButton);
        EXPECT_TRUE(QFileInfo::exists(Folder() + "CF.fcs"));
        EXPECT_EQ(w.LiveStackFrames, 0);
    }
}

// The sweep's table: the header, then exposure and the eight measures per
// line; returns the lines' numbers.
std::vector<std::vector<double>> SweepTable(const QString& name) {
    const QList<QByteArray> lines = TableLines(name);
    // A header and 100 exposures.
    EXPECT_EQ(lines.size(), 101);
    // The header is read by index below, so an empty table has to leave here; the failed
    // expectation above has already reported it.
    if (lines.isEmpty()) return {};
    EXPECT_EQ(lines[0], ",Histo[255] Diameter,Median,Mean Sqr Radius(MSR),Density MSR,Density Scatter Radius,"
                        "Average exclude Laser,Average include Laser,Average In Red Circle");
    std::vector<std::vector<double>> rows;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Numbers have a fixed width: a blank or sign, 16 characters for a digit, the point and 14
        // decimals, and 6 for the exponent, as in " 0.00000000000000E+0000", make 23.
        for (const QByteArray& field : lines[i].split(',')) EXPECT_EQ(field.size(), 23) << field.toStdString();
        rows.push_back(TableNumbers(lines[i]));
        EXPECT_EQ(rows.back().size(), 9u);
    }
    return rows;
}

class AcqSweepWorldTest : public AcqTestSeriesTest {
protected:
    // Set in the constructor, so that it holds before a test calls Open().
    AcqSweepWorldTest() { WithCameras = true; }
};

TEST_F(AcqSweepWorldTest, TheSweepRunsOverTheLaserCamerasRangeOnALogScale) {
    TAcqForm& w = Open();
    TLaserCamera& laser = *w.Instrument->LaserCamera();
    QTest::mouseClick(w.AutoExposureTest, Qt::LeftButton);
    const auto rows = SweepTable(Folder() + "MagicNumbers.csv");
    ASSERT_EQ(rows.size(), 100u);
    // The ends as the camera reports them back.
    laser.SetExposure(laser.MinExposure());
    EXPECT_DOUBLE_EQ(rows.front()[0], laser.Exposure());
    // The sweep ends at 1.0 or at the camera's maximum, whichever is lower. The value is set and
    // read back, because the camera may report a slightly different one.
    laser.SetExposure(float(std::min(1.0, double(laser.MaxExposure()))));
    const double last = laser.Exposure();
    EXPECT_DOUBLE_EQ(rows.back()[0], last);
    // A hundred points have 99 steps between them, so on a log scale each is the 99th root of the
    // whole range. From 0.0001 to 1 that would be a factor of about 1.0975. The 2 % tolerance
    // leaves room for the values the camera reports back.
    const double ratio = std::pow(last / rows.front()[0], 1.0 / 99);
    for (size_t i = 1; i < rows.size(); ++i) {
        EXPECT_GT(rows[i][0], rows[i - 1][0]);
        EXPECT_NEAR(rows[i][0] / rows[i - 1][0], ratio, 0.02 * ratio) << i;
        // The eight measures are whole numbers, although they are written with decimals.
        for (size_t k = 1; k < 9; ++k) EXPECT_EQ(rows[i][k], std::round(rows[i][k]));
    }
    EXPECT_FALSE(w.Instrument->LaserIsOn);
    TLumoChart& chart = *w.LumoChart1;
    ASSERT_EQ(chart.Series.Count(), 8);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(chart.Series[k]->Count(), 100);
        EXPECT_FLOAT_EQ(chart.Series[k]->XValue(99), float(last));
        // Column 0 of the table is the exposure, so chart series k belongs to column k + 1.
        EXPECT_FLOAT_EQ(chart.Series[k]->YValue(99), float(rows.back()[size_t(k) + 1]));
        // Fully bright, saturation at least one half.
        const QColor c = ToQColor(chart.Series[k]->Color());
        EXPECT_EQ(std::max({c.red(), c.green(), c.blue()}), 255);
        // A saturation of one half at full brightness puts the smallest part at 127.5, which
        // rounds to 128.
        EXPECT_LE(std::min({c.red(), c.green(), c.blue()}), 128);
    }
}

TEST_F(AcqTestSeriesTest, TheSweepHasTheLaserOnForEveryFrameAndLeavesTheLastExposure) {
    TAcqForm& w = OpenScripted([](int64_t p, int k) { return uint8_t((p + k) % 200); });
    TLaserCamera& laser = *w.Instrument->LaserCamera();
    QTest::mouseClick(w.AutoExposureTest, Qt::LeftButton);
    const auto rows = SweepTable(Folder() + "MagicNumbers.csv");
    ASSERT_EQ(rows.size(), 100u);
    // Comparing the whole list also fixes the number of grabs: one frame per exposure, each with
    // the laser on.
    EXPECT_EQ(Driver->LaserOn, std::vector<bool>(100, true));
    EXPECT_FALSE(w.Instrument->LaserIsOn);
    // Compared with the float widened to double, because 0.0001f and the double 0.0001 are not the
    // same number.
    EXPECT_DOUBLE_EQ(rows.front()[0], double(0.0001f));
    EXPECT_DOUBLE_EQ(rows.back()[0], 1.0);
    EXPECT_EQ(laser.Exposure(), 1.0f);
    // A grab that fails stops the sweep with one error; the laser goes off.
    Driver->FailingFrame = Driver->Frames + 10;
    TScriptedDialogs dialogs({mrOk});
    QTest::mouseClick(w.AutoExposureTest, Qt::LeftButton);
    ASSERT_EQ(dialogs.Texts().size(), 1);
    EXPECT_TRUE(dialogs.Texts()[0].contains("no frame")) << dialogs.Texts()[0].toStdString();
    EXPECT_FALSE(w.Instrument->LaserIsOn);
    // Ten grabs succeeded before the failing one, so the file keeps the header and ten lines.
    EXPECT_EQ(TableLines(Folder() + "MagicNumbers.csv").size(), 11);
}

class AcqTestSeriesWorldTest : public AcqTestSeriesTest {
protected:
    AcqTestSeriesWorldTest() { WithCameras = true; }
};

// A colony under the laser whose speckle changes from frame to frame: both
// series on the world's laser camera, and the tab's picture after the stack.
TEST_F(AcqTestSeriesWorldTest, BothSeriesRunOverASimulatedColony) {
    Sim.World().Optics().SetScene(0, sim::ColonyPlate({sim::TSimDisc{0, 0, 3}}, 4));
    TAcqForm& w = Open();
    Sim.World().Optics().SetNoiseLevel(4);
    TGizmo& stage = *w.Instrument->Gear();
    const TPointDouble laser = w.Instrument->LaserPosition();
    // The colony is placed at the plate's origin, and the stage is moved to the laser's position
    // so that the beam meets it.
    ASSERT_TRUE(stage.MoveWait(float(laser.X), float(laser.Y)));
    w.resize(1600, 1000);
    w.show();
    w.PageControl1->setCurrentWidget(w.Page("Service")->parentWidget()->parentWidget());
    // The "Test Drive" page lies inside "Service", so the outer tab is chosen first and the inner
    // one after it.
    w.ServicePages->setCurrentWidget(w.Page("Test Drive")->parentWidget()->parentWidget());
    QTest::mouseClick(w.AutoExposureTest, Qt::LeftButton);
    EXPECT_EQ(SweepTable(Folder() + "MagicNumbers.csv").size(), 100u);
    QTest::mouseClick(w.TakeStackofImages, Qt::LeftButton);
    EXPECT_EQ(SeriesFiles(Folder(), "^\\d{12}\\.bmp$").size(), StackFrameCount);
    EXPECT_EQ(SeriesFiles(Folder(), "^t\\d{12}\\.bmp$").size(), StackFcsLags);
    EXPECT_TRUE(QFileInfo::exists(Folder() + "CF.csv"));
    TFCStream fcs(Folder() + "CF.fcs");
    ASSERT_FALSE(fcs.badfile);
    // Only the presence of kept pixels is required, since the simulated noise gives no count
    // worked out in advance.
    EXPECT_GT(fcs.dataset[0]->EventCount(), 0);
    EXPECT_EQ(w.LiveStackFrames, 0);
    auto* scroll = static_cast<QScrollArea*>(w.Page("Test Drive")->parentWidget()->parentWidget());
    scroll->ensureWidgetVisible(w.LumoChart1);
    // Runs the event loop for a moment, so that scrolling and painting can finish before the
    // picture is taken.
    QTest::qWait(50);
    const QPixmap picture = w.grab();
    EXPECT_FALSE(picture.isNull());
    // The picture is taken and checked in any case; the variable only decides whether it is saved.
    const QString folder = qEnvironmentVariable("ZENTREL_SCREENSHOTS");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(QDir(folder).filePath("instrument-window-test-series.png")));
    }
}

}  // namespace
}  // namespace zentrel::test
