/*
 * Drives TComPort against a simulated peer on a pseudo-terminal and checks settings, opening,
 * reading, writing, delivery and loss of the line. Received bytes and errors reach the handlers
 * either on the port's reader thread (smNone) or on the main thread (smThreadSync), which needs a
 * running event loop. Anything a handler uses is therefore locked where both threads can touch it,
 * and has to outlive the port.
 */
#include "platform/serial/ComPort.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTemporaryFile>
#include <QThread>
#include <condition_variable>
#include <termios.h>
#include <gtest/gtest.h>

#include "SimHarness.h"
#include "TestSupport.h"

namespace zentrel {
namespace {

using namespace std::chrono_literals;
using test::ProcessEventsUntil;

// What a port's handlers delivered, for both delivery modes: on the reader
// thread it is waited for with a condition variable, on the main thread by
// pumping events.
// Made before the port, so it outlives the port's reader.
class TDelivered {
public:
    // Call this before the port is opened, so that the first bytes already find their handler.
    // Both handlers keep a pointer to this object, and the receiving one also refers to the port.
    void Attach(TComPort& port, TSyncMethod method) {
        FMethod = method;
        port.SetSyncMethod(method);
        port.SetOnRxChar([this, &port](int count) {
            // The bytes are read before the lock is taken, so FLock guards only the collected
            // results and is not held during a call into the port.
            const QByteArray bytes = port.Read(count);
            std::lock_guard guard(FLock);
            FBytes += bytes;
            // Once false this stays false, so a single delivery on another thread is remembered.
            FOnMainThread = FOnMainThread && QThread::currentThread() == qApp->thread();
            FChanged.notify_all();
        });
        port.SetOnError([this](const QString& text) {
            std::lock_guard guard(FLock);
            FErrors.append(text);
            FChanged.notify_all();
        });
    }
    // The condition is evaluated with FLock held in both modes. In main-thread mode the lock is
    // taken anew for each check, because the handlers run while events are pumped and need it
    // themselves. In the other mode the condition variable releases it while waiting, and the
    // result is false if 10 seconds pass without success.
    bool WaitFor(const std::function<bool()>& done) {
        if (FMethod == TSyncMethod::smThreadSync)
            return ProcessEventsUntil([&] {
                std::lock_guard guard(FLock);
                return done();
            });
        std::unique_lock lock(FLock);
        return FChanged.wait_for(lock, 10s, done);
    }
    // The condition reads FBytes directly: calling Bytes() here would lock FLock a second time on
    // the same thread.
    bool WaitForBytes(qsizetype n) { return WaitFor([&] { return FBytes.size() >= n; }); }
    bool WaitForError() { return WaitFor([&] { return !FErrors.isEmpty(); }); }
    QByteArray Bytes() {
        std::lock_guard guard(FLock);
        return FBytes;
    }
    QStringList Errors() {
        std::lock_guard guard(FLock);
        return FErrors;
    }
    bool OnMainThread() {
        std::lock_guard guard(FLock);
        return FOnMainThread;
    }

private:
    TSyncMethod FMethod = TSyncMethod::smThreadSync;
    std::mutex FLock;
    std::condition_variable FChanged;
    QByteArray FBytes;
    QStringList FErrors;
    // Starts as true, so it says something only after at least one delivery.
    bool FOnMainThread = true;
};

class ComPortTest : public ::testing::Test {
protected:
    test::TSimHarness sim;
    // Initialised after sim, which supplies the peer, so the order of these two members matters.
    sim::TTextLinePeer& line = sim.AddTextLine();

    void OpenOnLine(TComPort& port, int baudIndex = 7) {
        port.SetPort(line.Path());
        port.SetBaudIndex(baudIndex);
        port.Open();
        ASSERT_TRUE(port.Connected());
    }
};

TEST_F(ComPortTest, EverySpeedIndexReachesTheLine) {
    // The indexes have gaps: 8 is missing between 9600 and 19200.
    const std::pair<int, int> speeds[] = {{7, 9600},    {9, 19200},   {10, 38400},  {11, 56000},
                                          {12, 57600},  {13, 115200}, {14, 128000}, {15, 256000}};
    for (const auto& [index, baud] : speeds) {
        SCOPED_TRACE(index);
        EXPECT_EQ(BaudRateOfIndex(index), baud);
        // A new port for each round: it closes at the end of the round, and the next one could not
        // open the line while it was still held.
        TComPort opened;
        OpenOnLine(opened, index);
        EXPECT_EQ(line.LineSpeed(), baud);
    }
    TComPort port;
    OpenOnLine(port);
    for (const auto& [index, baud] : speeds) {
        port.SetBaudIndex(index);  // while open
        EXPECT_EQ(line.LineSpeed(), baud) << index;
    }
}

TEST_F(ComPortTest, UnknownSpeedIndexIsRefused) {
    TComPort port;
    OpenOnLine(port, 10);
    // 6, 8 and 16 lie right beside valid indexes, and 128000 is a speed whose index is 14.
    for (int index : {-1, 0, 6, 8, 16, 128000}) {
        SCOPED_TRACE(index);
        try {
            port.SetBaudIndex(index);
            ADD_FAILURE() << "accepted";
        } catch (const EComPort& e) {
            EXPECT_TRUE(e.Message().contains(QString::number(index))) << e.what();
        }
        // A refused index changes neither the stored setting nor the open line, which stays at
        // index 10, 38400 baud.
        EXPECT_EQ(port.BaudIndex(), 10);
        EXPECT_EQ(line.LineSpeed(), 38400);
    }
}

// A pseudo-terminal keeps 8 data bits and no parity bit whatever it is asked
// (the kernel's pty driver forces them); stop bits and the parity kind reach it.
TEST_F(ComPortTest, FramingReachesTheLine) {
    TComPort port;
    OpenOnLine(port);
    const unsigned kept = PARODD | CMSPAR | CSTOPB;
    EXPECT_EQ(line.LineFlags() & kept, 0u);
    const struct {
        int dataBits;
        TParityBits parity;
        TStopBits stopBits;
        // Mark parity is CMSPAR with PARODD and space parity is CMSPAR alone. Even and no parity
        // both leave the two flags clear, so this mask cannot tell them apart.
        unsigned flags;
    } cases[] = {
        {7, TParityBits::prEven, TStopBits::sbOneStopBit, 0},
        {8, TParityBits::prOdd, TStopBits::sbTwoStopBits, PARODD | CSTOPB},
        {5, TParityBits::prMark, TStopBits::sbOneStopBit, PARODD | CMSPAR},
        {6, TParityBits::prSpace, TStopBits::sbTwoStopBits, CMSPAR | CSTOPB},
        {8, TParityBits::prNone, TStopBits::sbOneStopBit, 0},
    };
    // The port stays open throughout, so each setting must also clear the flags of the case
    // before; the last one brings them back to 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataBits);
        port.SetDataBits(c.dataBits);
        port.SetParity(c.parity);
        port.SetStopBits(c.stopBits);
        EXPECT_EQ(line.LineFlags() & kept, c.flags);
    }
    EXPECT_THROW(port.SetDataBits(9), EComPort);
}

TEST_F(ComPortTest, OpenFailsWithPathAndCause) {
    TComPort holder;
    OpenOnLine(holder);
    sim::TTextLinePeer& other = sim.AddTextLine("other");
    // The two busy lines differ in their holder: one is open in this process, this one in another.
    // Both must be reported as in use.
    test::THeldByOtherProcess foreign(other.Path());
    ASSERT_TRUE(foreign.Holding());
    // An ordinary file can be opened but is not a terminal, which has to give its own message.
    QTemporaryFile plain;
    ASSERT_TRUE(plain.open());
    const struct {
        QString path;
        QString cause;
    } cases[] = {
        {"/dev/zentrel-no-such-port", "No such file"},
        {line.Path(), "in use"},
        {other.Path(), "in use"},
        {plain.fileName(), "not a serial port"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        TComPort port;
        port.SetPort(c.path);
        try {
            port.Open();
            ADD_FAILURE() << "opened";
        } catch (const EComPort& e) {
            EXPECT_TRUE(e.Message().contains(c.path)) << e.what();
            EXPECT_TRUE(e.Message().contains(c.cause)) << e.what();
        }
        EXPECT_FALSE(port.Connected());
    }
    // The refused second opening of the same line must not disturb the port that has it.
    EXPECT_TRUE(holder.Connected());
}

TEST_F(ComPortTest, ReopeningTheLineKeepsTheSimulatorSide) {
    for (int round = 0; round < 3; ++round) {
        TComPort port;
        OpenOnLine(port);
        port.SetDTR(true);  // a pseudo-terminal has no modem lines: ignored
        EXPECT_TRUE(port.WriteStr(QByteArray::number(round)));
        // The peer's record grows across reopenings: round 0 expects one byte in total, round 2
        // expects three.
        EXPECT_TRUE(line.WaitForReceived([&](const QByteArray& b) { return b.size() == round + 1; }));
    }
    EXPECT_EQ(line.Received(), "012");
}

TEST_F(ComPortTest, SlowSynchronousReadReturnsWhatArrivedWithinItsTimeOut) {
    TComPort port;
    port.SetSyncMethod(TSyncMethod::smNone);
    port.SetReadTotalTimeout(200);
    OpenOnLine(port);
    line.Reply("AB");
    // Ten bytes are asked for and two arrive, so the read ends by its time-out and returns those
    // two.
    EXPECT_EQ(port.Read(10), "AB");
    EXPECT_EQ(port.Read(10), "");  // a silent peer gives nothing
    line.Reply("CDE");
    // The third byte stays waiting and is returned by the next read.
    EXPECT_EQ(port.Read(2), "CD");
    EXPECT_EQ(port.Read(1), "E");
}

TEST_F(ComPortTest, PurgeDropsWaitingInput) {
    // Declared before the port, as its handler uses both until the port is gone.
    std::mutex m;
    std::condition_variable arrived;
    TComPort port;
    port.SetSyncMethod(TSyncMethod::smNone);
    port.SetOnRxChar([&](int) {  // only looks: the bytes stay waiting
        std::lock_guard guard(m);
        arrived.notify_all();
    });
    OpenOnLine(port);
    line.Reply("junk");
    {
        std::unique_lock lock(m);
        // The four bytes may arrive in several pieces, so the wait goes by the number waiting and
        // not by the first call of the handler.
        arrived.wait_for(lock, 10s, [&] { return port.InputCount() >= 4; });
    }
    EXPECT_EQ(port.PeekInput(), "junk");
    port.ClearBuffer(true, true);
    EXPECT_EQ(port.InputCount(), 0);
    // Input left over from before the purge would be read ahead of these two bytes.
    line.Reply("ok");
    EXPECT_EQ(port.Read(2), "ok");
}

// Runs each of its tests once per delivery mode, with the mode as the parameter.
class ComPortDeliveryTest : public ComPortTest, public ::testing::WithParamInterface<TSyncMethod> {};

TEST_P(ComPortDeliveryTest, BytesArriveInOrder) {
    TDelivered seen;
    TComPort port;
    seen.Attach(port, GetParam());
    OpenOnLine(port);
    QByteArray expected;
    // The numbers make lost, doubled or swapped pieces visible. Together they are 10 * 2 + 90 * 3
    // + 200 * 4 = 1090 bytes, which may be delivered in different portions than they were sent.
    for (int i = 0; i < 300; ++i) {
        const QByteArray chunk = QByteArray::number(i) + ";";
        line.Reply(chunk);
        expected += chunk;
    }
    ASSERT_TRUE(seen.WaitForBytes(expected.size()));
    EXPECT_EQ(seen.Bytes(), expected);
    // On the reader thread this has to be false, so the check covers both modes.
    EXPECT_EQ(seen.OnMainThread(), GetParam() == TSyncMethod::smThreadSync);
    EXPECT_TRUE(port.WriteStr("back"));
    EXPECT_TRUE(line.WaitForReceived([](const QByteArray& b) { return b == "back"; }));
}

TEST_P(ComPortDeliveryTest, VanishingPeerIsReportedOnceAndClosesThePort) {
    TDelivered seen;
    TComPort port;
    seen.Attach(port, GetParam());
    OpenOnLine(port);
    line.Vanish();
    ASSERT_TRUE(seen.WaitForError());
    // The port is already closed by the time the error has been delivered, without a call to
    // Close.
    EXPECT_FALSE(port.Connected());
    EXPECT_FALSE(port.WriteStr("late"));
    // Gives a second report still waiting in the event queue the chance to arrive before they are
    // counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(seen.Errors().size(), 1);
    EXPECT_TRUE(seen.Errors()[0].contains(line.SlavePath())) << seen.Errors()[0].toStdString();
    EXPECT_TRUE(seen.Errors()[0].contains("hung up")) << seen.Errors()[0].toStdString();
    // Closing a port that has already closed itself must do no harm.
    port.Close();
    EXPECT_FALSE(port.Connected());
}

INSTANTIATE_TEST_SUITE_P(Modes, ComPortDeliveryTest,
                         ::testing::Values(TSyncMethod::smNone, TSyncMethod::smThreadSync),
                         [](const auto& info) {
                             // Names the two runs after the thread that delivers; otherwise they
                             // would be called 0 and 1.
                             return info.param == TSyncMethod::smNone ? "ReaderThread" : "MainThread";
                         });

TEST_F(ComPortTest, ClosingFromTheMainThreadHandlerIsSafe) {
    auto port = std::make_unique<TComPort>();
    bool called = false;
    port->SetOnRxChar([&](int) {
        // Set before the reset, because the handler may be destroyed together with the port that
        // holds it.
        called = true;
        port.reset();  // the owner frees the port inside its own handler
    });
    OpenOnLine(*port);
    line.Reply("x");
    // A second piece of input can leave another delivery queued when the first one frees the port.
    // The later processEvents call would run it, and it must not touch the freed port.
    line.Reply("y");
    EXPECT_TRUE(ProcessEventsUntil([&] { return called; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(port, nullptr);
}

// Log lines come from the reader thread too.
std::mutex TrafficLock;
QStringList TrafficLog;

// Qt takes a plain function pointer as message handler, so the log has to live outside the test.
// Messages of other categories are dropped.
void RecordTraffic(QtMsgType, const QMessageLogContext& context, const QString& text) {
    std::lock_guard guard(TrafficLock);
    if (QByteArray(context.category) == "zentrel.serial") TrafficLog.append(text);
}

TEST_F(ComPortTest, TrafficIsLoggedAtDebugLevel) {
    QLoggingCategory::setFilterRules("zentrel.serial.debug=true");
    const QtMessageHandler previous = qInstallMessageHandler(RecordTraffic);
    {
        TComPort port;
        port.SetSyncMethod(TSyncMethod::smNone);
        OpenOnLine(port);
        port.WriteStr("AB");
        line.Reply("\r\n");
        EXPECT_EQ(port.Read(2), "\r\n");
    }
    // The port was destroyed at the end of the block, so its reader has finished and the log can
    // be read below without the lock.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules("zentrel.serial.debug=false");
    const QString path = line.Path();
    // Bytes are logged as two-digit hexadecimal after the path, with > for written and < for
    // received: "AB" appears as 41 42.
    EXPECT_TRUE(TrafficLog.contains(path + " > 41 42")) << TrafficLog.join("|").toStdString();
    EXPECT_TRUE(TrafficLog.contains(path + " < 0d 0a")) << TrafficLog.join("|").toStdString();
}

}  // namespace
}  // namespace zentrel
