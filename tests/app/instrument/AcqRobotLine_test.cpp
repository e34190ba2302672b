// Robot runs of the instrument window on the simulated instrument: the
// robot's line (kind "robot", in-process) answered line by line, a whole run
// on the plate the robot laid on the stage, and the robot switch's
// registered message with the answer (1, 0) at the run's end; the settings
// of the robot's box and port.

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include "AcqScanSupport.h"
#include "MessageSink.h"
#include "RobotPeer.h"
#include "core/services/DefaultIniFile.h"
#include "database/constants/Constants1.h"
#include "devices/hotelwindows/Cytomat.h"
#include "devices/stages/Gizmo.h"
#include "optics/SimScene.h"
#include "platform/RegisteredMessages.h"

namespace zentrel::test {
namespace {

class AcqRobotLineTest : public AcqWorldScanTest {
protected:
    // The window with the robot's line open; "Cytomat" as asked.
    TAcqForm& OpenWithRobot(bool cytomat) {
        MainIniFile().WriteBool("Cytomat", "Cytomat", cytomat);
        TIniFile ini(IniName());
        ini.WriteBool("Main", "Biomek", true);
        ini.WriteString("Main", "BiomekPort", Robot.Path());
        TAcqForm& w = OpenWithPlate("Before", 0);
        EXPECT_NE(w.BiomekPort, nullptr);
        EXPECT_EQ(w.BiomekLabel->text(), "Biomek");
        CalibratedMask(w);
        w.ColonyLimit->setValue(3);
        return w;
    }
    // Sends the robot's line and answers events until the window has logged
    // it and answered `answers` lines in all; the answers so far.
    QList<QByteArray> Say(const QByteArray& line, int answers) {
        const int logged = LogText().count(QString::fromLatin1(line));
        Robot.SendLine(line);
        RunUntil([&] { return Robot.Lines().size() >= answers && LogText().count(QString::fromLatin1(line)) > logged; },
                 30s);
        return Robot.Lines();
    }
    static bool RunUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < deadline)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        return done();
    }
    bool RunOver() const { return !Window->RobotMode && !Window->ScanRunning() && !Window->threeinonemode; }
    QByteArray PlateRows() {
        return Cell("SELECT GROUP_CONCAT(CONCAT(p.name,':',"
                    "(SELECT count(*) FROM colony c WHERE c.plateid=p.id)) ORDER BY p.name) FROM plate p");
    }
    void LayColonies(uint32_t seed) {
        Sim.World().Optics().SetScene(0, sim::ColonyPlate({{-5, 4, 2.0}, {6, -3, 1.5}}, seed));
    }

    sim::TRobotPeer& Robot = static_cast<sim::TRobotPeer&>(
        Sim.World().AddLine(std::make_unique<sim::TRobotPeer>(Sim.World(), QStringLiteral("robot"))));
};

TEST_F(AcqRobotLineTest, EachLineGetsItsAnswer) {
    TAcqForm& w = OpenWithRobot(false);
    TGizmo& stage = *w.Instrument->Gear();
    ASSERT_TRUE(stage.MoveWait(10, 20));
    struct TCase {
        QByteArray Line;
        QList<QByteArray> Answers;  // all the robot has got so far
        QString Name;               // the plate's name afterwards
    };
    const TCase cases[] = {
        {"GET READY", {"OVER"}, "Before"},
        {"WAKE UP", {"OVER", "AYE SIR"}, "Before"},
        {"plate12", {"OVER", "AYE SIR"}, "Before"},  // only logged: the next line's answer comes next
        {"PLATE12", {"OVER", "AYE SIR", "GOT IT"}, "12"},
        {"PLATE 12", {"OVER", "AYE SIR", "GOT IT", "GOT IT"}, " 12"},
        {"HELLO", {"OVER", "AYE SIR", "GOT IT", "GOT IT"}, " 12"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line.toStdString());
        EXPECT_EQ(Say(c.Line, int(c.Answers.size())), c.Answers);
        EXPECT_EQ(w.Plate().PlateName, c.Name);
        EXPECT_TRUE(LogText().contains(QString::fromLatin1(c.Line))) << "every line is logged";
    }
    // "GET READY" went to X 0 and Y at the stage's X maximum.
    EXPECT_FLOAT_EQ(stage.Xpos(), 0);
    EXPECT_FLOAT_EQ(stage.Ypos(), stage.XMax());
    // Without "Cytomat" a plate starts no run.
    EXPECT_FALSE(w.RobotMode);
    EXPECT_FALSE(w.threeinonemode);
    EXPECT_FALSE(LogText().contains("is out"));

    // During a run a plate is refused and the run's plate keeps its name.
    w.RobotMode = true;
    EXPECT_EQ(Say("PLATE5", 5).last(), "GET LOST");
    EXPECT_EQ(w.Plate().PlateName, " 12");
    w.RobotMode = false;

    // Without devices "GET READY" moves nothing.
    ASSERT_TRUE(stage.MoveWait(10, 20));
    NoGizmoMode = true;
    EXPECT_EQ(Say("GET READY", 6).last(), "OVER");
    NoGizmoMode = false;
    EXPECT_FLOAT_EQ(stage.Xpos(), 10);
    EXPECT_FLOAT_EQ(stage.Ypos(), 20);
}

TEST_F(AcqRobotLineTest, APlateLaidByTheRobotIsScannedSavedAndEjected) {
    TAcqForm& w = OpenWithRobot(true);
    w.Plate().Bay = 4;  // left from a hotel run: the robot's plate has none
    Robot.LayPlate("12", 42);
    ASSERT_TRUE(RunUntil([&] { return Robot.Lines().size() == 1; }, 30s));
    EXPECT_EQ(Robot.Lines(), QList<QByteArray>{"GOT IT"});
    ASSERT_TRUE(RunUntil([&] { return LogText().contains("Plate 12: robot run ended"); }, 600s))
        << LogText().toStdString();
    EXPECT_TRUE(LogText().contains("Plate 12 is out"));
    EXPECT_TRUE(LogText().contains("Plate 12 was saved to DB"));
    EXPECT_TRUE(RunOver());
    EXPECT_FALSE(w.Instrument->LaserIsOn);
    EXPECT_TRUE(w.Instrument->HeaterCoilIsOn) << "the coil is on for the run";
    EXPECT_EQ(Cell("SELECT name FROM plate"), "12");
    EXPECT_GT(Cell("SELECT count(*) FROM colony").toInt(), 0);
    // The run is over: the robot's next plate is taken (with "Cytomat" off,
    // so that no run starts on it).
    w.CytomatOn->setChecked(false);
    EXPECT_EQ(Say("PLATE13", 2).last(), "GOT IT");
    EXPECT_EQ(w.Plate().PlateName, "13");
}

TEST_F(AcqRobotLineTest, TheSwitchNamesThePlateAndHearsTheRunsEnd) {
    TAcqForm& w = OpenWithRobot(true);
    ASSERT_NE(w.VelmarMessage, 0u);
    EXPECT_EQ(w.VelmarMessage, RegisteredMessage("velmarmessage"));
    LayColonies(7);
    TMessageSink sender;
    LRESULT answer = 0;
    ASSERT_TRUE(DeliverRegisteredMessage(w.VelmarMessage, 7, 12, sender.Handle(), answer));
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(w.Plate().PlateName, "7");
    EXPECT_EQ(w.SwitchHandle, sender.Handle());
    EXPECT_TRUE(w.RobotMode);
    // A second request during the run changes nothing.
    TMessageSink other;
    EXPECT_TRUE(DeliverRegisteredMessage(w.VelmarMessage, 8, 0, other.Handle(), answer));
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(w.Plate().PlateName, "7");
    EXPECT_EQ(w.SwitchHandle, sender.Handle());

    ASSERT_TRUE(sender.PumpUntilMessages(1, w.VelmarMessage, 600s)) << LogText().toStdString();
    const TRecordedMessage m = sender.Messages().front();
    EXPECT_EQ(m.WParam, 1);
    EXPECT_EQ(m.LParam, 0);
    EXPECT_EQ(w.SwitchHandle, 0);
    EXPECT_EQ(PlateRows(), "7:2") << LogText().toStdString();
    EXPECT_TRUE(other.Messages().empty());
    ASSERT_TRUE(RunUntil([&] { return RunOver(); }, 30s));
    // A new plate line is taken (with "Cytomat" off, so that no run starts).
    w.CytomatOn->setChecked(false);
    EXPECT_EQ(Say("PLATE9", 1).last(), "GOT IT");
    EXPECT_EQ(w.Plate().PlateName, "9");
}

TEST_F(AcqRobotLineTest, TheBoxAndThePortAreKeptInTheSettings) {
    TAcqForm& w = OpenWithRobot(false);
    QTemporaryDir hotelDir;
    auto* hotel = new TCytomat(TCytomatOptions{hotelDir.filePath("Cytomat.ini"), [this] { return ToQDateTime(Clock); },
                                               false, w.Handle()});
    w.BindCytomat(hotel);
    w.Biomek->click();
    EXPECT_FALSE(TIniFile(IniName()).ReadBool("Main", "Biomek", true));
    const int other = w.BiomekPortPicker->findText(MotorPath);
    ASSERT_GE(other, 0);
    w.BiomekPortPicker->setCurrentIndex(other);
    EXPECT_EQ(TIniFile(IniName()).ReadString("Main", "BiomekPort", ""), MotorPath);
    EXPECT_EQ(TIniFile(hotelDir.filePath("Cytomat.ini")).ReadString("Cytomat", "Port", ""), MotorPath);
    w.BindCytomat(nullptr);
    delete hotel;
}

}  // namespace
}  // namespace zentrel::test
