#pragma once
// The fixture of the Basler driver's tests: the simulated world in-process
// with the cameras a case chooses, its socket and a library search path of
// the test's own holding a copy of the pylon stand-in, the program settings
// in a fresh program folder, the error list and the log; the driver started
// as the program starts it and stopped after each case.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "DriverTestSupport.h"
#include "SimHarness.h"
#include "TestSupport.h"
#include "cameras/drivers/Basler.h"
#include "cameras/drivers/BaslerAPI.h"
#include "core/services/DefaultIniFile.h"
#include "core/services/ErrorMessages.h"
#include "core/services/Syslogger.h"
#include "database/constants/Constants1.h"

namespace zentrel::test {

class TBaslerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        ASSERT_TRUE(QFile::copy(ZENTREL_PYLON_STANDIN, Dir.filePath("libPylonC_v7_4.so")));
        StartErrorMessages();
        StartSyslogger(Dir.path());
        Syslog().SetOnLog([this](const QString& line) {
            if (line.contains(QStringLiteral("Warning: "))) Warnings << line.mid(line.indexOf("Warning: ") + 9);
        });
        NoGizmoMode = false;
    }
    void TearDown() override {
        StopVideoDevice();
        StopBasler();
        UnloadPylon();
        StopSyslogger();
        StopErrorMessages();
    }

    // The world with these cameras; their feature files written unless told
    // otherwise, so that no question is asked. The world's times run at
    // timeFactor of their nominal length.
    void World(std::vector<sim::TSimCameraSettings> cameras = sim::DefaultCameras(), bool featureFiles = true,
               double timeFactor = 0.01) {
        sim::TSimOptions options;
        options.TimeFactor = timeFactor;
        options.Cameras = std::move(cameras);
        Sim = std::make_unique<TSimHarness>(options);
        Sim->World().OpenSdkSocket(Dir.filePath("world"));
        if (!featureFiles) return;
        for (const sim::TSimCameraSettings& c : options.Cameras)
            if (c.Maker == "Basler") WriteFile(FeatureFile(c), "# Zentrel camera features 1\n");
    }
    static QString FeatureFile(const sim::TSimCameraSettings& c) {
        return ExePath() + QString::fromStdString(c.Model) + "_" + QString::number(c.Serial) + ".pfs";
    }
    void Start() {
        StartVideoDevice();
        StartBasler();
    }
    TBaslerCamera* Camera(uint32_t serial) {
        for (int i = 0; i < CameraList()->Count(); ++i)
            if (CameraList()->Items(i)->Serial == serial) return dynamic_cast<TBaslerCamera*>(CameraList()->Items(i));
        ADD_FAILURE() << "no camera " << serial;
        return nullptr;
    }
    std::shared_ptr<sim::TSimCamera> WorldCamera(uint32_t serial) { return Sim->World().Cameras().Camera(serial); }
    QStringList Errors() {
        QStringList lines;
        for (int i = 0; i < PendingErrors()->Count(); ++i) lines << PendingErrors()->GetString(i);
        return lines;
    }
    void ClearMessages() {
        while (PendingErrors()->Count() > 0) PendingErrors()->Delete(0);
        Warnings.clear();
    }

    TProgramSettings Settings;
    QTemporaryDir Dir;
    TScopedEnv SearchPath{"LD_LIBRARY_PATH", Dir.path().toLocal8Bit()};
    TScopedEnv Socket{"ZENTREL_SIM_SOCKET", Dir.filePath("world").toLocal8Bit()};
    std::unique_ptr<TSimHarness> Sim;
    QStringList Warnings;
};

// A small Basler camera of the world.
inline sim::TSimCameraSettings SmallBasler(uint32_t serial, const std::vector<std::string>& formats, bool reverse,
                                           int width = 64, int height = 48) {
    return sim::BaslerCamera(serial, "zA64-" + std::to_string(serial), sim::TSimCameraRole::Plate, width, height,
                             formats, reverse);
}

}  // namespace zentrel::test
