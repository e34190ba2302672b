/*
 * Tests a serial port wrapper that sends text lines and hands received lines to a handler on the
 * main thread. Received characters gather in Buf until a carriage return ends the line; line feeds
 * are dropped. A port that cannot be opened stays unconnected without a report, while one that
 * fails later is reported once and disconnects. The peer is a simulated line, and reported errors
 * are read from the pending error queue. The line splitting is also tested alone, without a port.
 */
#include "devices/io/USimplePort.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include "SimHarness.h"
#include "TestSupport.h"
#include "core/services/ErrorMessages.h"

namespace zentrel {
namespace {

using test::ProcessEventsUntil;

// The error procedures queue their texts, so a test sees what was reported.
class SimplePortTest : public ::testing::Test {
protected:
    SimplePortTest() { StartErrorMessages(); }
    ~SimplePortTest() override { StopErrorMessages(); }
    // Reads the texts without removing them, so a second report would show up as a second entry.
    QStringList Reported() const {
        QStringList texts;
        for (int i = 0; i < PendingErrors()->Count(); ++i) texts.append(PendingErrors()->GetString(i));
        return texts;
    }
    void Collect(TSimplePort& port) {
        port.OnReply = [this](const QString& line) {
            replies.append(line);
            // Once false it stays false, so a single reply on another thread is enough to fail the
            // check at the end.
            onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
        };
    }

    test::TSimHarness sim;
    // Belongs to the harness above it, which has to be declared first because members are
    // initialised in order of declaration.
    sim::TTextLinePeer& line = sim.AddTextLine("robot");
    QStringList replies;
    bool onMainThread = true;
};

TEST_F(SimplePortTest, LinesAreCutAtCarriageReturns) {
    // Each row gives the deliveries, the lines they must produce and what must be left in Buf. A
    // line feed never ends a line, and two carriage returns in a row give two empty lines.
    const struct {
        const char* name;
        QList<QByteArray> deliveries;
        QStringList expected;
        QString rest;
    } cases[] = {
        {"LF ignored", {"A", "B", "\r", "\n", "C", "\r"}, {"AB", "C"}, ""},
        {"empty lines", {"\r\r"}, {"", ""}, ""},
        {"several in one", {"ONE\r\nTWO\r\nTHREE\r\n"}, {"ONE", "TWO", "THREE"}, ""},
        {"unfinished line", {"DONE\rPART"}, {"DONE"}, "PART"},
        {"ANSI text", {"PLATE \xE9\r"}, {QString::fromUtf8("PLATE é")}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new port for every row starts with an empty Buf.
        TSimplePort port(line.Path());
        ASSERT_TRUE(port.Connected());
        replies.clear();
        Collect(port);
        for (const QByteArray& bytes : c.deliveries) line.Reply(bytes);
        // Waiting for the lines alone is not enough: in "DONE\rPART" the rest may arrive after the
        // finished line has been handed over.
        EXPECT_TRUE(ProcessEventsUntil(
            [&] { return replies.size() >= c.expected.size() && port.Buf == c.rest; }));
        EXPECT_EQ(replies, c.expected);
        EXPECT_EQ(port.Buf, c.rest);
    }
    EXPECT_TRUE(onMainThread);
}

// The deliveries are kept apart by waiting for "PLA" in Buf before the rest is sent; otherwise
// both could arrive as one.
TEST_F(SimplePortTest, UnfinishedLineWaitsInBufForALaterDelivery) {
    TSimplePort port(line.Path());
    Collect(port);
    line.Reply("PLA");
    ASSERT_TRUE(ProcessEventsUntil([&] { return port.Buf == "PLA"; }));
    EXPECT_TRUE(replies.isEmpty());
    line.Reply("TE\r");
    ASSERT_TRUE(ProcessEventsUntil([&] { return !replies.isEmpty(); }));
    EXPECT_EQ(replies, QStringList{"PLATE"});
    EXPECT_EQ(port.Buf, "");
}

// The finished line is removed from Buf even when nobody takes it. If it stayed, a handler set
// later would get stale text.
TEST_F(SimplePortTest, LineWithoutHandlerIsDropped) {
    TSimplePort port(line.Path());
    line.Reply("LOST\rKEPT");
    ASSERT_TRUE(ProcessEventsUntil([&] { return port.Buf == "KEPT"; }));
}

TEST_F(SimplePortTest, SendWritesAnsiAndCrLf) {
    TSimplePort port(line.Path());
    port.Send(QString::fromUtf8("PLATE 12 é"));
    ASSERT_TRUE(line.WaitForLines(1));
    // The accented letter goes out as the single ANSI byte E9, not as two UTF-8 bytes, and Send
    // adds the line end itself.
    EXPECT_EQ(line.Received(), QByteArray("PLATE 12 \xE9\r\n"));
    EXPECT_EQ(line.LineSpeed(), 9600);
}

TEST_F(SimplePortTest, ScriptedPeerAnswersOnTheMainThread) {
    line.Script("STATUS", {"READY", "IDLE"});
    TSimplePort port(line.Path());
    Collect(port);
    port.Send("STATUS");
    ASSERT_TRUE(ProcessEventsUntil([&] { return replies.size() == 2; }));
    EXPECT_EQ(replies, (QStringList{"READY", "IDLE"}));
    EXPECT_TRUE(onMainThread);
}

// Covers three causes: a path that does not exist, a port already open in this process and one
// held by another process.
TEST_F(SimplePortTest, MissingOrBusyPortIsNotConnectedAndNotReported) {
    TComPort holder;
    holder.SetPort(line.Path());
    holder.Open();
    sim::TTextLinePeer& other = sim.AddTextLine("other");
    test::THeldByOtherProcess foreign(other.Path());
    ASSERT_TRUE(foreign.Holding());
    for (const QString& path : {QString("/dev/zentrel-no-such-port"), line.Path(), other.Path()}) {
        SCOPED_TRACE(path.toStdString());
        TSimplePort port(path);  // raises nothing
        EXPECT_FALSE(port.Connected());
        port.Send("NOTHING");  // does nothing
    }
    EXPECT_TRUE(Reported().isEmpty());
    EXPECT_TRUE(line.Received().isEmpty());
}

TEST_F(SimplePortTest, VanishedLineIsReportedOnceAndDisconnects) {
    TSimplePort port(line.Path());
    ASSERT_TRUE(port.Connected());
    line.Vanish();
    port.Send("FIRST");  // fails at once or meets the hang-up first
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Reported().isEmpty(); }));
    EXPECT_FALSE(port.Connected());
    port.Send("SECOND");
    // Gives a wrong second report the chance to arrive before the count is checked. The send on
    // the disconnected port must add none.
    QCoreApplication::processEvents();
    ASSERT_EQ(Reported().size(), 1) << Reported().join("|").toStdString();
    EXPECT_TRUE(Reported()[0].contains(line.SlavePath())) << Reported()[0].toStdString();
}

TEST_F(SimplePortTest, SlowWriteThatCannotFinishIsReportedOnceAndDisconnects) {
    TSimplePort port(line.Path());
    line.SetDeaf(true);  // the line backs up until a write blocks past its time-out
    const QString block(16384, QChar('X'));
    // At most 64 blocks of 16384 characters, about a million, go into a line that nobody reads.
    // The loop stops as soon as the port gives up, and the limit keeps it from running forever.
    for (int i = 0; i < 64 && port.Connected(); ++i) port.Send(block);
    EXPECT_FALSE(port.Connected());
    port.Send("AFTER");
    QCoreApplication::processEvents();
    ASSERT_EQ(Reported().size(), 1) << Reported().join("|").toStdString();
    EXPECT_TRUE(Reported()[0].endsWith("Cannot write to serial port " + line.Path()))
        << Reported()[0].toStdString();
}

// Cuts the same input at every position, both ends included, so one delivery can be empty. A cut
// after 3 characters separates "\r" from "\n"; the line feed that opens the second part must not
// produce an extra empty line.
TEST(LineSplitter, SplitsWhateverTheDeliveries) {
    const QString input = "AB\r\nC\r\r\nD";
    for (int cut = 0; cut <= input.size(); ++cut) {
        QString buf;
        QStringList lines;
        const TOnReply collect = [&](const QString& l) { lines.append(l); };
        TakeLineChars(buf, QStringView(input).left(cut), collect);
        TakeLineChars(buf, QStringView(input).mid(cut), collect);
        EXPECT_EQ(lines, (QStringList{"AB", "C", ""})) << cut;
        EXPECT_EQ(buf, "D") << cut;
    }
}

}  // namespace
}  // namespace zentrel
