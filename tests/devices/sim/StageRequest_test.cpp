// Laying scenes on the simulated stage: the "STAGE" request in-process, over
// the SDK socket and through zentrel-sim --ask, scene files, and the bad
// inputs that leave the stage as it was.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "CameraFrames.h"
#include "FrameMeasures.h"
#include "SceneFile.h"
#include "SdkRequests.h"
#include "SimHarness.h"
#include "SimSdkClient.h"
#include "database/constants/Constants1.h"

namespace zentrel {
namespace {

// Returns an empty path if the file can't be opened or takes fewer bytes than given. The file is
// closed on return, so its content is flushed before a test reads it.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) return {};
    return path;
}

// Answers a request in this process, without a socket. Each single blank separates two words, so
// no word of a request, a path included, may hold one. POSE and SCENE queries pass through here
// too.
sim::TSimReply Stage(sim::TSimWorld& world, const QByteArray& request) {
    return sim::AnswerSdkRequest(world, request.split(' '));
}

// The plate camera's mean with the plate light on and the stage at the camera's axis.
double LitMean(sim::TSimWorld& world) {
    world.Stage().SetSwitch(sim::TSimSwitch::PlateLight, true);
    const sim::TSimCameraOptics plate = world.Optics().Geometry().Sides[0].Plate;
    // The stage counts steps of 0.0025 mm: an axis at 145 mm, for instance, becomes 58000 steps.
    world.Stage().SetXY(std::llround(plate.AxisX / 0.0025), std::llround(plate.AxisY / 0.0025));
    return test::FrameMean(sim::RenderPlateFrame(world, {}));
}

TEST(SimStage, ScenesOfTheStageRequestChangeTheNextFrame) {
    test::TSimHarness sim;
    sim::TSimWorld& world = sim.World();
    // Without noise equal scenes give equal means, which the exact comparison in the empty row
    // needs.
    world.Optics().SetNoiseLevel(0);
    // Measured before any request, so it is the mean of the stage as the harness sets it up.
    const double empty = LitMean(world);
    const struct {
        QByteArray request;
        sim::TSimSceneKind kind;
    } rows[] = {
        {"STAGE dark-target", sim::TSimSceneKind::DarkTarget},
        {"STAGE clear-target", sim::TSimSceneKind::ClearTarget},
        {"STAGE plate 17", sim::TSimSceneKind::Plate},
        {"STAGE A empty", sim::TSimSceneKind::Empty},
    };
    // The rows share one world and each scene replaces the one before. The empty row has to stay
    // last: it shows that the plate is gone and the full brightness is back.
    for (const auto& row : rows) {
        EXPECT_TRUE(Stage(world, row.request).Ok) << row.request.constData();
        // Index 0 is side A, which is also the side meant when a request names none.
        EXPECT_EQ(world.Optics().Scene(0)->Kind, row.kind) << row.request.constData();
        const double mean = LitMean(world);
        if (row.kind == sim::TSimSceneKind::Empty) {
            EXPECT_EQ(mean, empty);
        } else {
            EXPECT_LT(mean, empty) << row.request.constData();
        }
    }
}

TEST(SimStage, ColonyPlateHasColoniesThatTheDefaultParametersFind) {
    const sim::TSimScene plate = sim::ColonyPlate(17);
    EXPECT_GE(plate.Colonies.size(), 50u);
    int touching = 0, nearCentre = 0, outOfReach = 0;
    for (size_t i = 0; i < plate.Colonies.size(); ++i) {
        const sim::TSimColony& c = plate.Colonies[i];
        // The scene holds radii while the parameters limit diameters, hence the factor of two.
        EXPECT_GE(2 * c.Radius, DefaultPlateParameters.MinDiameter);
        EXPECT_LE(2 * c.Radius, DefaultPlateParameters.MaxDiameter);
        EXPECT_LE(std::hypot(c.X, c.Y) + c.Radius, sim::TSimScene::PlateRadiusMM);
        // The comparison adds 0 or 1, so these sums count colonies near the centre and far from
        // it.
        nearCentre += std::hypot(c.X, c.Y) < 3.0;
        outOfReach += std::hypot(c.X, c.Y) > 40.0;
        // Comparing only with earlier colonies visits each pair once, so a touching pair is not
        // counted twice.
        for (size_t j = 0; j < i; ++j) {
            const sim::TSimColony& o = plate.Colonies[j];
            // Distance between the two edges: centres 3 apart with radii 1 and 2 give 0, which is
            // touching, and a negative gap would be an overlap. The 1e-9 below absorbs rounding.
            const double gap = std::hypot(c.X - o.X, c.Y - o.Y) - c.Radius - o.Radius;
            EXPECT_GT(gap, -1e-9);
            touching += gap < 1e-9;
        }
    }
    EXPECT_EQ(touching, 2);
    EXPECT_EQ(nearCentre, 2);
    EXPECT_EQ(outOfReach, 2);
    EXPECT_EQ(sim::ColonyPlate(17).Colonies.size(), plate.Colonies.size());  // a seed repeats its plate
}

TEST(SimStage, SceneFilesLayTargetsAndPlates) {
    QTemporaryDir dir;
    // Also covers what the reader has to skip: a comment line, leading blanks and a comment after
    // the values.
    const QString target = WriteFile(dir, "target.txt",
                                      "# a dark target, turned, without two dots\n"
                                      "dark-target\nrotation 2.5\nomit 0 0\n  omit 1 3  # first ring\n");
    const QString plate = WriteFile(dir, "plate.txt", "plate\nseed 9\ncolony 1.5 -2 3\n");
    QString reason;
    const auto scene = sim::ReadSceneFile(target, 2, reason);
    ASSERT_TRUE(scene) << reason.toStdString();
    EXPECT_EQ(scene->Kind, sim::TSimSceneKind::DarkTarget);
    // Each omit line takes away one dot, so the full target with the same rotation has two more.
    EXPECT_EQ(scene->Dots.size() + 2, sim::TargetScene(true, 2, 2.5 * M_PI / 180).Dots.size());
    // The file gives degrees and the scene keeps radians: 2.5 degrees are about 0.0436.
    EXPECT_NEAR(scene->Rotation, 2.5 * M_PI / 180, 1e-12);
    EXPECT_EQ(scene->Dots.front().Radius, CalDotRadius);  // the central dot is gone
    const auto colonies = sim::ReadSceneFile(plate, 2, reason);
    ASSERT_TRUE(colonies) << reason.toStdString();
    // A colony line adds to those the seed lays and comes after them, which is why the last colony
    // is the one examined next.
    EXPECT_EQ(colonies->Colonies.size(), sim::ColonyPlate(9).Colonies.size() + 1);
    EXPECT_EQ(colonies->Colonies.back().Radius, 1.5);
    // The round target of the rotary models holds only whole dots within its radius.
    for (const sim::TSimDisc& d : sim::TargetScene(false, 3, 0.0).Dots)
        EXPECT_LE(std::hypot(d.X, d.Y) + d.Radius, CalPlateRadius);
}

TEST(SimStage, BadRequestsAreRefusedWithTheirReasonAndLeaveTheStage) {
    QTemporaryDir dir;
    const QString damaged = WriteFile(dir, "damaged.txt", "plate\nseed 4\ncolony 1 2\n");
    const QString unknown = WriteFile(dir, "unknown.txt", "clear-target\n\nspin 3\n");
    const QString mixed = WriteFile(dir, "mixed.txt", "dark-target\nseed 3\n");
    const QString kindless = WriteFile(dir, "kindless.txt", "# nothing\n");
    const struct {
        QByteArray request;
        // A fragment that the reply must contain, not the whole text.
        QString reason;
    } rows[] = {
        {"STAGE", "usage"},
        {"STAGE teleport", "usage"},
        {"STAGE plate", "usage"},
        {"STAGE plate x7", "bad seed x7"},
        {"STAGE plate -1", "bad seed"},
        {"STAGE plate 99999999999", "bad seed"},
        {"STAGE empty now", "usage"},
        {"STAGE B empty", "no side B"},
        {"STAGE scene " + dir.filePath("missing.txt").toLocal8Bit(), dir.filePath("missing.txt") + ":0:"},
        {"STAGE scene " + damaged.toLocal8Bit(), damaged + ":3: colony takes"},
        {"STAGE scene " + unknown.toLocal8Bit(), unknown + ":3: unknown word spin"},
        {"STAGE scene " + mixed.toLocal8Bit(), mixed + ":2: seed does not fit"},
        {"STAGE scene " + kindless.toLocal8Bit(), kindless + ":2: no kind"},
    };
    test::TSimHarness sim;
    sim::TSimWorld& world = sim.World();
    // Lays a plate first, so that a refused request which cleared the stage would be noticed.
    ASSERT_TRUE(Stage(world, "STAGE plate 3").Ok);
    const sim::TSimSceneRef before = world.Optics().Scene(0);
    for (const auto& row : rows) {
        const sim::TSimReply reply = Stage(world, row.request);
        EXPECT_FALSE(reply.Ok) << row.request.constData();
        EXPECT_TRUE(QString::fromLocal8Bit(reply.Payload).contains(row.reason))
            << row.request.constData() << ": " << reply.Payload.constData();
        // Checked after each row, so a failure names the request that changed the scene.
        EXPECT_EQ(world.Optics().Scene(0), before) << row.request.constData();
    }
}

TEST(SimStage, PoseAndSceneQueriesTellWhereTheStageStandsAndWhatLiesOnIt) {
    test::TSimHarness sim;
    sim::TSimWorld& world = sim.World();
    // 58000 steps are 145 mm and -800 steps are -2 mm, the values POSE answers in.
    world.Stage().SetXY(58000, -800);  // 0.0025 mm a step
    ASSERT_TRUE(Stage(world, "STAGE plate 7").Ok);
    const struct {
        QByteArray request;
        bool ok;
        QByteArray payload;
    } rows[] = {
        {"POSE", true, "145 -2"},
        {"POSE A", true, "145 -2"},
        {"POSE B", false, "no side B on this instrument"},
        {"POSE C", false, "usage: POSE [A|B]"},
        {"POSE A now", false, "usage: POSE [A|B]"},
        {"SCENE", true, "plate 59"},  // the colonies of seed 7
        {"STAGE dark-target", true, ""},
        {"SCENE A", true, "dark-target"},
        {"STAGE empty", true, ""},
        {"SCENE", true, "empty"},
        {"SCENE B", false, "no side B on this instrument"},
        {"SCENE A B", false, "usage: SCENE [A|B]"},
    };
    // The order of the rows matters: each STAGE row lays the scene that the SCENE row after it
    // reports.
    for (const auto& row : rows) {
        const sim::TSimReply reply = Stage(world, row.request);
        EXPECT_EQ(reply.Ok, row.ok) << row.request.constData();
        EXPECT_EQ(reply.Payload, row.payload) << row.request.constData();
    }
}

TEST(SimStage, StageRequestOverTheSocketAndThroughTheProgram) {
    QTemporaryDir dir;
    const QString socket = dir.filePath("sim.sock");
    test::TSimHarness sim;
    sim.World().OpenSdkSocket(socket);
    sim.World().Optics().SetNoiseLevel(0);
    // Tells AskWorld which socket to use. The child processes started below inherit the variable
    // and so reach this same world.
    test::TScopedEnv env("ZENTREL_SIM_SOCKET", socket.toLocal8Bit());
    const double empty = LitMean(sim.World());

    std::string payload;
    EXPECT_EQ(sim::AskWorld("STAGE dark-target", payload), sim::TSdkAnswer::Ok);
    // A stricter bound than just darker: the dark target has to take more than half of the light.
    EXPECT_LT(LitMean(sim.World()), 0.5 * empty);
    EXPECT_EQ(sim::AskWorld("STAGE plate nine", payload), sim::TSdkAnswer::Refused);
    // The payload is the bare reason, without a status word.
    EXPECT_EQ(payload, "bad seed nine");

    test::TSimProcess ask;
    ask.Start(ZENTREL_SIM_PROGRAM, {"--ask", "STAGE", "empty"});
    EXPECT_EQ(ask.Wait(), 0) << ask.Output().toStdString();
    // Measured in this process, so it proves that the other program's request changed this world
    // and not one of its own.
    EXPECT_EQ(LitMean(sim.World()), empty);
    test::TSimProcess refused;
    refused.Start(ZENTREL_SIM_PROGRAM, {"--ask", "STAGE", "teleport"});
    // A request the world refuses ends the program with 1; bad start arguments end it with 2, as
    // the next test checks.
    EXPECT_EQ(refused.Wait(), 1);
    EXPECT_TRUE(refused.Output().contains("usage: STAGE")) << refused.Output().toStdString();
}

TEST(SimStage, ProgramEndsWithItsUsageOnABadStageOrModel) {
    QTemporaryDir links;
    // The scene is a single argument after --stage, whereas --ask takes its words one by one.
    const QStringList rows[] = {
        {"--stage", "plate seven"}, {"--stage", "teleport"}, {"--model", "7"}, {"--model", "two"}, {"--model", "1"},
    };
    for (const QStringList& row : rows) {
        test::TSimProcess sim;
        sim.Start(ZENTREL_SIM_PROGRAM, QStringList{"--links", links.path()} + row);
        EXPECT_EQ(sim.Wait(), 2) << row.join(' ').toStdString();
        EXPECT_TRUE(sim.Output().contains("usage: zentrel-sim")) << sim.Output().toStdString();
    }
    test::TSimProcess good;
    // The same directory and options with good values must start, which shows that the refusals
    // came from the values.
    const QByteArray out = good.Start(ZENTREL_SIM_PROGRAM, {"--links", links.path(), "--model", "3", "--stage", "plate 7"});
    EXPECT_TRUE(out.endsWith("ready\n")) << out.toStdString();
    EXPECT_EQ(good.Terminate(), 0);
}

}  // namespace
}  // namespace zentrel
