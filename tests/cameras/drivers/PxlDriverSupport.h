#pragma once
// The fixture of the PixeLINK driver's tests: a program folder, the
// simulated world in-process with its SDK socket, the PixeLINK library's
// stand-in loaded by the name the build gives it, and the pending-error
// list. Cameras are freed before the library is unloaded.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <map>
#include <memory>
#include <vector>

#include "DriverTestSupport.h"
#include "SimHarness.h"
#include "cameras/drivers/PixeLINKApi.h"
#include "cameras/drivers/PxL.h"
#include "core/services/ErrorMessages.h"
#include "database/constants/Constants1.h"

namespace zentrel::test {

class TPxlDriverTest : public ::testing::Test {
protected:
    static constexpr uint32_t LaserSerial = 714001234;  // the default PixeLINK laser camera

    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        StartErrorMessages();
        NoGizmoMode = false;
        Sim = std::make_unique<TSimHarness>();
        Sim->World().Optics().SetNoiseLevel(0);
        Sim->World().Stage().SetSwitch(sim::TSimSwitch::Laser, true);
        Sim->World().OpenSdkSocket(Dir.filePath("world"));
        Socket = std::make_unique<TScopedEnv>("ZENTREL_SIM_SOCKET", Dir.filePath("world").toLocal8Bit());
        SetPxlLibraryName(ZENTREL_PXL_STANDIN);
    }

    void TearDown() override {
        Cameras.clear();
        UnloadPxlApi();
        SetPxlLibraryName(QStringLiteral("libPxLAPI40.so"));
        Socket.reset();
        Sim.reset();
        StopErrorMessages();
        NoGizmoMode = false;
    }

    // A camera opened through the loaded library; freed at the test's end.
    TPxlCamera& Open(uint32_t serial = LaserSerial, TWaitClock* clock = nullptr) {
        if (!PxlApiLoaded()) {
            EXPECT_TRUE(LoadPxlApi());
        }
        Cameras.push_back(std::make_unique<TPxlCamera>(serial, clock));
        return *Cameras.back();
    }

    sim::TSimCamera& SimCamera(uint32_t serial = LaserSerial) { return *Sim->World().Cameras().Camera(serial); }

    // The writes the camera saw since the last call.
    QStringList NewWrites(uint32_t serial = LaserSerial) {
        const QStringList all = SimCamera(serial).Writes();
        qsizetype& seen = FWritesSeen[serial];
        const QStringList fresh = all.mid(seen);
        seen = all.size();
        return fresh;
    }

    // The lines of the error procedure so far.
    QStringList Errors() const {
        QStringList lines;
        for (int i = 0; i < PendingErrors()->Count(); ++i) lines << PendingErrors()->GetString(i);
        return lines;
    }

    TProgramSettings Settings;
    QTemporaryDir Dir;
    std::unique_ptr<TSimHarness> Sim;
    std::unique_ptr<TScopedEnv> Socket;
    std::vector<std::unique_ptr<TPxlCamera>> Cameras;

private:
    std::map<uint32_t, qsizetype> FWritesSeen;
};

}  // namespace zentrel::test
