/*
 * Checks pin and register access through a GPIO library that is loaded at run time, by comparing
 * the register accesses seen by a simulated chip. The library is loaded by the first call that
 * needs it, and its set-up writes the directions and output levels. Pins 0 to 3 are the upper four
 * bits of the first register group, pins 4 to 7 the lower four of the second. A pin write reads
 * the status register, changes one bit and writes the output register. The socket variable and
 * library name must therefore be set before the first access.
 */
#include "devices/io/FintekGPIO.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include "SimHarness.h"
#include "core/services/Syslogger.h"

namespace zentrel {
namespace {

using sim::TSimGpioChip;
using TAccess = TSimGpioChip::TAccess;

// The first member tells the direction of the access: false is a read, true a write.
TAccess R(int index, int value) { return {false, index, value, 1}; }
TAccess W(int index, int value) { return {true, index, value, 1}; }

// The GPIO library's stand-in loaded by its file name, reaching a simulated
// world through the socket named by ZENTREL_SIM_SOCKET; log lines collected.
class Gpio : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QStringList logLines;
    std::unique_ptr<test::TSimHarness> sim;

    // The log starts first so that load warnings are collected. The socket has to exist and be
    // named before a test makes its first GPIO call, since that call loads the library.
    void SetUp() override {
        StartSyslogger(dir.filePath("log/"));
        Syslog().SetOnLog([this](const QString& line) { logLines << line; });
        sim = std::make_unique<test::TSimHarness>();
        sim->World().OpenSdkSocket(dir.filePath("world"));
        qputenv("ZENTREL_SIM_SOCKET", dir.filePath("world").toLocal8Bit());
        SetGpioLibraryName("libfitsdk.so");
    }

    // The library is released while the simulated world it talks to still exists, and the log
    // stops last.
    void TearDown() override {
        StopFintekGPIO();
        qunsetenv("ZENTREL_SIM_SOCKET");
        sim.reset();
        StopSyslogger();
    }

    TSimGpioChip& Chip() { return sim->World().GpioChip(); }

    // Loads the library, then forgets the accesses of its set-up.
    void Loaded() {
        ASSERT_TRUE(LoadGpioLibrary());
        Chip().ClearAccesses();
    }

    QStringList Warnings() {
        // Gives log lines still waiting in the event queue the chance to arrive before they are
        // filtered.
        QCoreApplication::processEvents();
        return logLines.filter("Warning: ");
    }
};

TEST_F(Gpio, TheLoadSetsUpDirectionsAndRaisesTheLowBitsOfTheSecondGroup) {
    // A level set beforehand shows that set-up keeps the upper bits: 0x50 is read, the low four
    // bits are added and 0x5F is written.
    Chip().Write(GpioOutputHigh, 0x50, 1);
    Chip().ClearAccesses();
    EXPECT_EQ(GetGpioChipID(), TSimGpioChip::ChipID);
    const std::vector<TAccess> expected{W(0x80, 0x0F), W(0x88, 0xFF), R(0x8A, 0x50), W(0x89, 0x5F)};
    auto accesses = Chip().Accesses();
    // Only the first four accesses are compared, as reading the chip ID adds its own. The size
    // check keeps resize from filling up a shorter list.
    ASSERT_GE(accesses.size(), expected.size());
    accesses.resize(expected.size());
    EXPECT_EQ(accesses, expected);
    EXPECT_TRUE(Warnings().isEmpty());
}

TEST_F(Gpio, APinWriteSetsItsBitOverTheStatusRead) {
    Chip().SetInput(2, 0);
    Chip().SetDeckBusy(true);
    Loaded();
    WriteGpioPin(2, true);
    // Status 0x82: inputs 0xAF where the direction 0x0F does not drive.
    EXPECT_EQ(Chip().Accesses(), (std::vector<TAccess>{R(0x82, 0xA0), W(0x81, 0xE0)}));
    Chip().ClearAccesses();
    WriteGpioPin(7, false);
    // Pin 7 is bit 3 of the second group: 0x0F without 0x08 leaves 0x07.
    EXPECT_EQ(Chip().Accesses(), (std::vector<TAccess>{R(0x8A, 0x0F), W(0x89, 0x07)}));
}

TEST_F(Gpio, PinReadsAreTheirBitOfTheStatusRegister) {
    Loaded();
    const struct {
        int output;
        int pin4, pin5, pin7;
    } cases[] = {{0x02, 0, 1, 0}, {0x0D, 1, 0, 1}, {0x00, 0, 0, 0}, {0x0F, 1, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        WriteGpioRegister(GpioOutputHigh, c.output);
        EXPECT_EQ(ReadGpioPin(4), c.pin4);
        EXPECT_EQ(ReadGpioPin(5), c.pin5);
        EXPECT_EQ(ReadGpioPin(7), c.pin7);
    }
}

// An outside pin must not reach the chip at all, since its shifted bit would fall on another pin
// or outside the register. Reading one gives 0.
TEST_F(Gpio, PinsOutsideZeroToSevenAreIgnored) {
    Loaded();
    for (int pin : {-1, 8}) {
        EXPECT_EQ(ReadGpioPin(pin), 0);
        WriteGpioPin(pin, true);
        WriteGpioPin(pin, false);
    }
    EXPECT_TRUE(Chip().Accesses().empty());
}

// The sensor is active low: a busy deck reads 0, a free one 1.
TEST_F(Gpio, TheDeckSensorShowsOnPinZero) {
    Loaded();
    Chip().SetDeckBusy(true);
    EXPECT_EQ(ReadGpioPin(0), 0);
    Chip().SetDeckBusy(false);
    EXPECT_EQ(ReadGpioPin(0), 1);
}

TEST_F(Gpio, GrippersAndPlateLightReachTheWorld) {
    Loaded();
    WriteGpioPin(TSimGpioChip::GripperPinA, false);
    WriteGpioPin(TSimGpioChip::GripperPinB, true);
    WriteGpioPin(TSimGpioChip::PlateLightPin, false);
    EXPECT_EQ(Chip().PinLevel(TSimGpioChip::GripperPinA), 0);
    EXPECT_EQ(Chip().PinLevel(TSimGpioChip::GripperPinB), 1);
    EXPECT_EQ(Chip().PinLevel(TSimGpioChip::PlateLightPin), 0);
    for (const TAccess& a : Chip().Accesses()) EXPECT_EQ(a.Mode, 1);
}

// Both pins share one output register, and a write is a read, a change and a write back. If two
// threads interleave there, one puts back the other's old bit, and the read that follows counts it
// as lost.
TEST_F(Gpio, RegressionTwoThreadsSwitchingPinsOfOneRegisterKeepEachOthersBit) {
    Loaded();
    std::atomic<int> lost{0};
    auto toggle = [&](int pin) {
        for (int i = 0; i < 2000; ++i) {
            const bool on = i % 2 == 0;
            WriteGpioPin(pin, on);
            if (ReadGpioPin(pin) != int(on)) ++lost;
        }
    };
    std::thread a(toggle, TSimGpioChip::GripperPinA), b(toggle, TSimGpioChip::GripperPinB);
    a.join();
    b.join();
    EXPECT_EQ(lost, 0);
    // The last round has i = 1999, which is odd, so both threads finish with their pin off.
    EXPECT_EQ(Chip().PinLevel(TSimGpioChip::GripperPinA), 0);
    EXPECT_EQ(Chip().PinLevel(TSimGpioChip::GripperPinB), 0);
}

TEST_F(Gpio, WithoutASimulatorTheRegistersLiveInTheLibrary) {
    qunsetenv("ZENTREL_SIM_SOCKET");
    ASSERT_TRUE(LoadGpioLibrary());
    EXPECT_EQ(GetGpioChipID(), TSimGpioChip::ChipID);
    WriteGpioPin(5, true);
    EXPECT_EQ(ReadGpioPin(5), 1);
    WriteGpioPin(5, false);
    EXPECT_EQ(ReadGpioPin(5), 0);
    EXPECT_EQ(ReadGpioRegister(GpioDirectionHigh), 0xFF);
    EXPECT_TRUE(Chip().Accesses().empty());
}

// A failed load is not remembered: each call tries again, warns once and returns 0 or false. That
// is why the call made after the file appears succeeds without a restart.
TEST_F(Gpio, WithoutTheLibraryEveryCallWarnsOnceAndALaterCallFindsIt) {
    const QString file = dir.filePath("libfitsdk.so");
    SetGpioLibraryName(file);
    const QString warning = QString("Warning: Cannot load \"%1\"").arg(file);
    const std::function<void()> calls[] = {
        [] { EXPECT_EQ(GetGpioChipID(), 0); },
        [] { EXPECT_EQ(ReadGpioRegister(GpioStatusHigh), 0); },
        [] { WriteGpioRegister(GpioOutputHigh, 0xFF); },
        [] { EXPECT_EQ(ReadGpioPin(5), 0); },
        [] { WriteGpioPin(4, true); },
        [] { EXPECT_FALSE(LoadGpioLibrary()); },
    };
    int expected = 0;
    for (const auto& call : calls) {
        call();
        const QStringList warnings = Warnings();
        // One more warning per call, also for a pin write, which would otherwise need both a read
        // and a write.
        EXPECT_EQ(warnings.size(), ++expected);
        EXPECT_TRUE(warnings.last().endsWith(warning)) << warnings.last().toStdString();
    }
    EXPECT_TRUE(Chip().Accesses().empty());
    ASSERT_TRUE(QFile::copy(ZENTREL_GPIO_STANDIN, file));
    EXPECT_EQ(GetGpioChipID(), TSimGpioChip::ChipID);
    EXPECT_EQ(Warnings().size(), expected);
    // The set-up also runs on this late load, before the ID is read.
    EXPECT_EQ(Chip().Accesses().front(), W(0x80, 0x0F));
}

TEST_F(Gpio, TheSimulatorProgramServesThePinsOnItsSocket) {
    const QString socket = dir.filePath("program-world");
    // Runs the simulator as a separate process. Its output must end in "ready" before the socket
    // is used, and the variable is changed before the first GPIO call loads the library.
    test::TSimProcess program;
    const QByteArray out =
        program.Start(ZENTREL_SIM_PROGRAM, {"--links", dir.filePath("links"), "--socket", socket});
    ASSERT_TRUE(out.endsWith("socket " + socket.toLocal8Bit() + "\nready\n")) << out.toStdString();
    qputenv("ZENTREL_SIM_SOCKET", socket.toLocal8Bit());
    EXPECT_EQ(GetGpioChipID(), TSimGpioChip::ChipID);
    WriteGpioPin(6, false);
    EXPECT_EQ(ReadGpioPin(6), 0);
    WriteGpioPin(6, true);
    EXPECT_EQ(ReadGpioPin(6), 1);
    EXPECT_TRUE(Chip().Accesses().empty());  // the in-process world saw nothing
    // A requested end must exit with 0 and remove the socket file.
    EXPECT_EQ(program.Terminate(), 0);
    EXPECT_FALSE(QFile::exists(socket));
}

}  // namespace
}  // namespace zentrel
