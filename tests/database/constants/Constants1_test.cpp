/*
 * Pins the model names and numbers, the starting values of program-wide settings, the calibration
 * ring layouts and the folders worked out at start-up. The first tests call functions or read
 * globals directly, with nothing started. The later ones build a folder tree in a temporary
 * directory, start the settings and then the constants on it, and compare the resulting paths.
 * Those globals are shared by the whole test program, so a test that changes one has to put it
 * back.
 */
#include "database/constants/Constants1.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/services/DefaultIniFile.h"

using namespace zentrel;

TEST(Constants1Test, ModelNamesGiveTheirNumbers) {
    // Names match in any letter case but only as a whole: a trailing space or the bare LOBE gives
    // 255. Unknown cannot be 0, because that is the number of NONE.
    const struct {
        const char* Name;
        int Model;
    } cases[] = {{"ORVELA", 1}, {"DRUV", 2}, {"Druv", 2}, {"druv", 2}, {"LOBE1", 3}, {"lobe2", 4},
                 {"PELSORA", 5}, {"NONE", 0}, {"none", 0}, {"NONE ", 255}, {"", 255}, {"0", 255}, {"LOBE", 255}};
    for (const auto& c : cases) EXPECT_EQ(StrToGizmoModel(c.Name), c.Model) << c.Name;
}

TEST(Constants1Test, ModelNumbersGiveTheirNames) {
    // The position in the array is the model number. Each name is also turned back into its
    // number, so the two functions cannot drift apart; 6 is the first number without a name.
    const char* names[] = {"NONE", "ORVELA", "DRUV", "LOBE1", "LOBE2", "PELSORA"};
    for (int model = 0; model <= 5; ++model) {
        EXPECT_EQ(GizmoModelToStr(static_cast<uint8_t>(model)), names[model]);
        EXPECT_EQ(StrToGizmoModel(GizmoModelToStr(static_cast<uint8_t>(model))), model);
    }
    EXPECT_EQ(GizmoModelToStr(6), "UNKNOWN");
    EXPECT_EQ(GizmoModelToStr(255), "UNKNOWN");
    EXPECT_TRUE(IsRotaryModel(3));
    EXPECT_TRUE(IsRotaryModel(4));
    EXPECT_FALSE(IsRotaryModel(2));
}

TEST(Constants1Test, InstrumentIdentifiersStartAsTheDefaults) {
    EXPECT_EQ(InstrumentID, "DRUV");
    EXPECT_EQ(InstrumentRobotID, 0);
}

TEST(Constants1Test, ProgramWideValuesStartAsTheirSettings) {
    EXPECT_FALSE(ProgrammaticChange);
    EXPECT_EQ(MagicNumberMethod, 0);
    // The f matters: 0.9f and 0.9 are different values, and EXPECT_EQ allows no tolerance.
    EXPECT_EQ(AutoExposureFraction, 0.9f);
    EXPECT_EQ(CalRadius1, 39);
    EXPECT_EQ(CalRadius2, 71);
    EXPECT_EQ(CalRadius3, 111);
    EXPECT_EQ(DefaultPlateParameters, (TPlateParametersRecord{75, 0.5, 5.0, 0.5, true, 20, 0}));
    EXPECT_EQ(CalDotSpacing, 3.14);
    EXPECT_EQ(CalPlateRadius, 42);
    EXPECT_EQ(CalPlateWidth, 74.4);
    EXPECT_EQ(CalPlateHeight, 116.6);
    EXPECT_EQ(CalMaskRadius, 200);
    EXPECT_EQ(CalDotRadius, 0.5);
    EXPECT_EQ(CalLaserSpotArea, 30000);
    EXPECT_EQ(CalPlateSpotArea, 100);
    EXPECT_EQ(CalExposureTolerance, 0.005);
    EXPECT_FALSE(CalDarkTarget);
}

TEST(Constants1Test, CalibrationRingsWithoutATargetAreEmpty) {
    const struct {
        int Model;
        // The first three are model numbers without rings. Model 3 has rings for radius 0, as the
        // next test shows, but none for 4.0.
        double Radius;
    } cases[] = {{0, 0}, {255, 0}, {6, 0}, {3, 4.0}};
    for (const auto& c : cases)
        EXPECT_EQ(CalibrationRings(static_cast<uint8_t>(c.Model), c.Radius).Count(), 0)
            << c.Model << ' ' << c.Radius;
}

TEST(Constants1Test, CalibrationRingsOfTheRoundTarget) {
    const TDotCircleList rings = CalibrationRings(3, 0);
    ASSERT_EQ(rings.Count(), 9);
    // The counts fit a dot spacing of 3.14 along each ring: ring 0 has a circumference of 2 * pi *
    // 5.0806 = 31.92, room for 10 dots, and ring 8 has 263.8, room for 84.
    const struct {
        int Ring;
        double R;
        int N;
    } expected[] = {{0, 5.0806, 10}, {1, 9.5386, 19}, {2, 14.0223, 28}, {8, 41.9885, 84}};
    for (const auto& e : expected) {
        // Expected radii are written with four decimals, so the tolerance is half a unit of the
        // last one.
        EXPECT_NEAR(rings[e.Ring].R, e.R, 5e-5) << e.Ring;
        EXPECT_EQ(rings[e.Ring].N, e.N) << e.Ring;
    }
    for (int k = 0; k < rings.Count(); ++k) {
        // Ring k lies no closer than k + 1 steps of 4.64 from the centre; for the last ring that
        // is 41.76, against a radius of 41.9885.
        EXPECT_GE(rings[k].R, (k + 1) * 4.64 - 1e-5) << k;
        if (k > 0) {
            EXPECT_GE(rings[k].N, rings[k - 1].N) << k;
        }
    }
    for (uint8_t model : {1, 4, 5}) EXPECT_EQ(CalibrationRings(model, 0).Count(), 9) << int(model);
}

TEST(Constants1Test, CalibrationRingsOfTheRectangularTargetReachItsCorners) {
    const TDotCircleList rings = CalibrationRings(2, 0);
    ASSERT_EQ(rings.Count(), 14);
    // With a plate of 74.4 by 116.6, this radius exceeds half the height, 58.3, but stays below
    // half the diagonal, about 69.2, so the ring crosses the plate only near its corners.
    EXPECT_NEAR(rings[13].R, 64.9734, 5e-5);
    EXPECT_EQ(rings[13].N, 130);
}

class Constants1StartTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // Brings up the settings and then the constants, which take their values from them. Any
    // settings text must be on disk by then; leaving the inner block closes the file and so writes
    // it out.
    void Start(const QByteArray& settings = {}) {
        QDir(dir.path()).mkpath("Lab");
        if (!settings.isEmpty()) {
            QFile file(dir.path() + "/Lab/Scan.ini");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(settings);
        }
        StartDefaultIniFile({dir.path() + "/Lab/Scan", dir.path() + "/roaming", dir.path() + "/docs",
                             dir.path() + "/own", QString()});
        StartConstants1();
    }
    // Stops in the reverse order of Start. One test has already called StopConstants1 itself, so a
    // second call must do no harm. NoGizmoMode is reset here because the settings of one test can
    // switch it on.
    void TearDown() override {
        StopConstants1();
        StopDefaultIniFile();
        NoGizmoMode = false;
    }
};

TEST_F(Constants1StartTest, StartUpMakesTheDataFolderAndNamesItsFiles) {
    Start();
    const QString folder = dir.path() + "/roaming/Ferrux/";
    EXPECT_EQ(AnalysisDataFolder(), folder);
    EXPECT_EQ(HostsFileName(), folder + "hosts.txt");
    EXPECT_EQ(ServersFileName(), folder + "Servers.dat");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Scan in this path is the last part of the program path handed to StartDefaultIniFile.
    const QString appData = dir.path() + "/roaming/Scan/";
    EXPECT_EQ(CytomatIniFileName(), appData + "Cytomat.ini");
    EXPECT_EQ(ProfilesFolder(), appData + "profiles/");
    EXPECT_TRUE(QFileInfo(ProfilesFolder()).isDir());
    EXPECT_FALSE(NoGizmoMode);
    // After the stop the names must be empty, so that no path into a finished session's folders is
    // left over.
    StopConstants1();
    EXPECT_TRUE(ServersFileName().isEmpty());
    EXPECT_TRUE(ModelsFolder().isEmpty());
    EXPECT_TRUE(ProfilesFolder().isEmpty());
}

TEST_F(Constants1StartTest, NoDeviceSwitchComesFromTheMainSettings) {
    Start("[main]\r\nNOGIZMOMODE=1\r\n");
    EXPECT_TRUE(NoGizmoMode);
}

TEST_F(Constants1StartTest, WithoutSharedFoldersModelsFallBackAndScriptsStay) {
    Start();
    // No docs folder was made here, so models go to the roaming folder and scripts to the one
    // beside the program.
    EXPECT_EQ(ModelsFolder(), dir.path() + "/roaming/Scan/models/");
    EXPECT_FALSE(QFileInfo(ModelsFolder()).exists());  // not created
    EXPECT_EQ(ScriptsPath(), dir.path() + "/Lab/scripts/");
}

TEST_F(Constants1StartTest, SharedModelsAndScriptsFoldersAreUsedWhenPresent) {
    // These two folders are the only difference from the test before, and they move both paths.
    QDir(dir.path()).mkpath("docs/Scan/models");
    QDir(dir.path()).mkpath("docs/Scan/scripts");
    Start();
    EXPECT_EQ(ModelsFolder(), dir.path() + "/docs/Scan/models/");
    EXPECT_EQ(ScriptsPath(), dir.path() + "/docs/Scan/scripts/");
}
