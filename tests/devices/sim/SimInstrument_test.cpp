/*
 * Checks simulated serial lines from both ends: a TComPort plays the driver, and a text-line peer
 * or the separate simulator program plays the device. The program tests start a child process,
 * find its lines through symbolic links in a temporary directory, and judge it by output and exit
 * code. The line tests build a harness in the test process, add a peer, open its path with the
 * port, then set faults on the peer and compare what the port reads. A peer's path exists only
 * once the line is added, so the port is opened after that.
 */
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "LineKinds.h"
#include "SimHarness.h"
#include "core/text/FileHelpers.h"
#include "platform/serial/ComPort.h"

namespace zentrel {
namespace {

using namespace std::chrono_literals;

TEST(SimProgram, PublishesLinksThatThePortListShowsAndRemovesThemOnSigterm) {
    QTemporaryDir links;
    test::TSimProcess sim;
    // Robot is named before hotel here, while the port list is expected to end in hotel, robot:
    // its order is not that of the command line.
    const QByteArray out =
        sim.Start(ZENTREL_SIM_PROGRAM, {"--links", links.path(), "--seed", "7", "robot=text", "hotel=text"});
    ASSERT_TRUE(out.endsWith("ready\n")) << out.toStdString();
    const QString robot = QDir(links.path()).filePath("robot");
    const QString hotel = QDir(links.path()).filePath("hotel");
    EXPECT_TRUE(out.contains(("robot " + robot + "\n").toLocal8Bit())) << out.toStdString();

    // Points ListComPorts at the links directory and stays in force to the end of the test, so the
    // last check still looks in the same place.
    test::TScopedEnv env("ZENTREL_SIM_PORTS", links.path().toLocal8Bit());
    const QStringList ports = ListComPorts();
    // Must stop the test on failure, because the next line would otherwise start at a negative
    // index.
    ASSERT_GE(ports.size(), 2);
    EXPECT_EQ(ports.mid(ports.size() - 2), (QStringList{hotel, robot}));  // after the device ports

    TComPort port;  // the published line is a working serial line
    port.SetPort(robot);
    port.Open();
    EXPECT_TRUE(port.WriteStr("HELLO\r\n"));
    port.Close();

    EXPECT_EQ(sim.Terminate(), 0);  // SIGTERM
    // Asks about the link itself; an existence check would follow it and also pass for a link left
    // dangling.
    EXPECT_FALSE(QFileInfo(robot).isSymLink());
    EXPECT_FALSE(QFileInfo(hotel).isSymLink());
    EXPECT_FALSE(ListComPorts().contains(robot));
}

TEST(SimProgram, RefusesAnUnknownLineKind) {
    QTemporaryDir links;
    test::TSimProcess sim;
    sim.Start(ZENTREL_SIM_PROGRAM, {"--links", links.path(), "robot=teleporter"});
    EXPECT_EQ(sim.Wait(), 2);
    EXPECT_TRUE(sim.Output().contains("teleporter")) << sim.Output().toStdString();
    // A refused start must leave no link behind.
    EXPECT_TRUE(QDir(links.path()).isEmpty());
}

TEST(SimLine, KindsOfTheProgram) {
    EXPECT_TRUE(sim::LineKinds().contains("text"));
}

// One exchange per row: the driver sends PING (at 9600 baud unless the row
// says otherwise), the text-line peer answers PONG through its fault knobs.
TEST(SimLine, SlowFaultKnobsOfTheTextLinePeer) {
    const QByteArray pong = "PONG\r\n";
    const struct {
        const char* name;
        std::function<void(sim::TTextLinePeer&)> knob;
        // Index 7 is 9600 baud and index 9 is 19200, which the two speed rows rely on.
        int baudIndex;
        // The first and the second reply as the driver reads them.
        std::function<bool(const QByteArray&)> first;
        // Empty means that the fault lasts and the second PING gets no answer either.
        QByteArray second;
    } rows[] = {
        {"none", {}, 7, [&](const QByteArray& r) { return r == pong; }, pong},
        {"drop", [](auto& l) { l.DropNextReply(); }, 7, [](const QByteArray& r) { return r.isEmpty(); }, pong},
        {"garble", [](auto& l) { l.GarbleNextReply(); }, 7,
         [&](const QByteArray& r) { return r.size() == 6 && r != pong && r.endsWith("\r\n"); }, pong},
        {"replace", [](auto& l) { l.ReplaceNextReply("NOPE\r\n"); }, 7,
         [](const QByteArray& r) { return r == "NOPE\r\n"; }, pong},
        {"late", [](auto& l) { l.SetReplyDelay(1500ms); }, 7, [](const QByteArray& r) { return r.isEmpty(); },
         pong},  // the first PONG arrives after the read gave up
        {"silent", [](auto& l) { l.SetSilent(true); }, 7, [](const QByteArray& r) { return r.isEmpty(); }, ""},
        {"other speed", [](auto& l) { l.SetRequiredSpeed(19200); }, 7,
         [](const QByteArray& r) { return r.isEmpty(); }, ""},
        {"its speed", [](auto& l) { l.SetRequiredSpeed(19200); }, 9,
         [&](const QByteArray& r) { return r == pong; }, pong},
        {"deaf", [](auto& l) { l.SetDeaf(true); }, 7, [](const QByteArray& r) { return r.isEmpty(); }, ""},
        {"vanish", [](auto& l) { l.Vanish(); }, 7, [](const QByteArray& r) { return r.isEmpty(); }, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new harness for each row keeps one row's fault from reaching the next.
        test::TSimHarness harness;
        sim::TTextLinePeer& line = harness.AddTextLine("robot");
        line.Script("PING", {"PONG"});
        TComPort port;
        port.SetSyncMethod(TSyncMethod::smNone);
        port.SetReadTotalTimeout(300);
        port.SetPort(line.Path());
        port.SetBaudIndex(row.baudIndex);
        port.Open();
        // Set after Open, so that a fault such as vanish strikes a line the driver already holds.
        if (row.knob) row.knob(line);
        port.WriteStr("PING\r\n");
        const QByteArray first = port.Read(6);
        EXPECT_TRUE(row.first(first)) << first.toStdString();
        // Silence is awaited for 300 ms only, an expected reply for up to 5000 ms. In the late
        // row, at real speed, the first PONG is still about 1200 ms away when the first read gives
        // up at 300 ms, and this second read collects it.
        port.SetReadTotalTimeout(row.second.isEmpty() ? 300 : 5000);
        port.WriteStr("PING\r\n");
        // Where silence is expected one byte is asked for, so a single stray byte fails the row.
        EXPECT_EQ(port.Read(row.second.isEmpty() ? 1 : 6), row.second);
    }
}

TEST(SimLine, VanishedLineRemovesItsLinkAndHangsUpTheDriver) {
    QTemporaryDir links;
    // The three values are the links directory, the seed and the time factor.
    test::TSimHarness harness({links.path(), 1, 1.0});
    sim::TTextLinePeer& line = harness.AddTextLine("robot");
    EXPECT_EQ(line.Path(), links.filePath("robot"));
    EXPECT_TRUE(QFileInfo(line.Path()).isSymLink());
    TComPort port;
    port.SetSyncMethod(TSyncMethod::smNone);
    port.SetPort(line.Path());
    port.Open();
    line.Vanish();
    EXPECT_FALSE(QFileInfo(links.filePath("robot")).isSymLink());
    EXPECT_EQ(port.Read(1), "");
    // An empty read alone would also fit a silent line; the lost connection and the failed write
    // tell the hang-up apart.
    EXPECT_FALSE(port.Connected());
    EXPECT_FALSE(port.WriteStr("X"));
}

TEST(SimLine, TimeFactorScalesReplyDelays) {
    // Nominally an hour late; a factor of one in a million makes that 3.6 ms.
    test::TSimHarness harness({{}, 1, 1e-6});
    sim::TTextLinePeer& line = harness.AddTextLine();
    line.SetReplyDelay(std::chrono::hours(1));
    TComPort port;
    port.SetSyncMethod(TSyncMethod::smNone);
    // Without the scaling the read would give up after ten seconds and fail the test instead of
    // blocking it for an hour.
    port.SetReadTotalTimeout(10000);
    port.SetPort(line.Path());
    port.Open();
    line.SendLine("LATE");
    EXPECT_EQ(port.Read(6), "LATE\r\n");
}

TEST(SimLine, SameSeedGarblesTheSameWay) {
    QByteArray seen[2];
    for (QByteArray& reply : seen) {
        // Built inside the loop so that both passes start from seed 42 afresh.
        test::TSimHarness harness({{}, 42, 1.0});
        sim::TTextLinePeer& line = harness.AddTextLine();
        TComPort port;
        port.SetSyncMethod(TSyncMethod::smNone);
        port.SetPort(line.Path());
        port.Open();
        line.GarbleNextReply();
        line.SendLine("A LONGER REPLY LINE");
        // 19 characters of text plus the CR and LF that SendLine adds.
        reply = port.Read(21);
    }
    EXPECT_EQ(seen[0], seen[1]);
    // Two untouched replies would be equal as well, so this shows that the garbling took place.
    EXPECT_NE(seen[0], "A LONGER REPLY LINE\r\n");
}

TEST(SimLine, LogsWhatItReceivedAndRecordsLines) {
    test::TSimHarness harness;
    sim::TTextLinePeer& line = harness.AddTextLine();
    TComPort port;
    port.SetPort(line.Path());
    port.Open();
    // SECOND is split over two writes and THIRD has no line end: the peer must join the first and
    // must not count the second as a line.
    port.WriteStr("FIRST\r\nSEC");
    port.WriteStr("OND\r\nTHIRD");
    ASSERT_TRUE(line.WaitForLines(2));
    EXPECT_EQ(line.Lines(), (QList<QByteArray>{"FIRST", "SECOND"}));
    ASSERT_TRUE(line.WaitForReceived([](const QByteArray& b) { return b.endsWith("THIRD"); }));
    EXPECT_EQ(line.Received(), "FIRST\r\nSECOND\r\nTHIRD");
}

}  // namespace
}  // namespace zentrel
