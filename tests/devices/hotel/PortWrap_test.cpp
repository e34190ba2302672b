/*
 * Runs the port wrapper against a simulated hotel, both inside the test and as a separate program,
 * and checks command framing, reply splitting and closed-port behaviour. Replies arrive through
 * the event loop, so the tests pump events until the expected number has come in.
 */
#include "devices/hotel/PortWrap.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "SimHarness.h"
#include "TestSupport.h"
#include "platform/Exceptions.h"

namespace zentrel {
namespace {

using namespace std::chrono_literals;
using test::ProcessEventsUntil;

// The hotel's line against the hotel simulator: CR after every command, one
// reply line per command, LF dropped.
TEST(PortWrap, CommandsAndRepliesOverTheHotelLine) {
    test::TSimHarness sim;
    sim::THotelPeer& hotel = sim.AddHotelLine();
    // An hour keeps the move from finishing during the test, so the second status reliably differs
    // from the first.
    hotel.SetActionTime(1h);
    TPortWrap port;
    QStringList replies;
    port.OnReply = [&](const QString& rep) { replies << rep; };
    port.OpenPort(hotel.Path());
    ASSERT_TRUE(port.Connected());
    EXPECT_EQ(hotel.LineSpeed(), 9600);
    for (const char* command : {"ch:bs", "mv:st 001", "ch:bs"}) port.Send(command);
    ASSERT_TRUE(ProcessEventsUntil([&] { return replies.size() == 3; }));
    EXPECT_EQ(replies, (QStringList{"bs 02", "ok", "bs 91"}));
    EXPECT_EQ(port.ReplyStr, "bs 91");
    EXPECT_EQ(hotel.Received(), QByteArray("ch:bs\rmv:st 001\rch:bs\r"));

    // The LF inside the line is dropped and the CR ends it, giving bw 0D; the text after the CR
    // waits in the buffer for its own CR.
    hotel.Reply("bw\n 0D\rpart");
    ASSERT_TRUE(ProcessEventsUntil([&] { return replies.size() == 4 && port.buf == "part"; }));
    EXPECT_EQ(replies.last(), "bw 0D");
}

// The simulator program runs a hotel line by its kind.
TEST(PortWrap, SimulatorProgramRunsAHotelLine) {
    QTemporaryDir links;
    test::TSimProcess sim;
    const QByteArray out = sim.Start(ZENTREL_SIM_PROGRAM, {"--links", links.path(), "hotel=hotel"});
    ASSERT_TRUE(out.endsWith("ready\n")) << out.toStdString();
    TPortWrap port;
    QStringList replies;
    port.OnReply = [&](const QString& rep) { replies << rep; };
    port.OpenPort(QDir(links.path()).filePath("hotel"));
    port.Send("ch:bs");
    port.Send("ch:it");
    ASSERT_TRUE(ProcessEventsUntil([&] { return replies.size() == 2; }));
    EXPECT_EQ(replies, (QStringList{"bs 02", "it 37.0 36.8"}));
    port.ClosePort();
    EXPECT_EQ(sim.Terminate(), 0);
}

// The preset reply shows that sending on a closed port leaves the last reply alone. A failed open
// throws and leaves the port unconnected.
TEST(PortWrap, ClosedPortSendsNothingAndMissingPortRaises) {
    TPortWrap port;
    port.ReplyStr = "kept";
    port.Send("ch:bs");
    EXPECT_EQ(port.ReplyStr, "kept");
    EXPECT_THROW(port.OpenPort("/nonexistent/ttyS99"), Exception);
    EXPECT_FALSE(port.Connected());
}

}  // namespace
}  // namespace zentrel
