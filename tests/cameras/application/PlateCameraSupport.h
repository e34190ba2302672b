#pragma once
// What the plate camera's tests without the simulated world share: a small
// driver over a sensor of a chosen size (drivers/DriverTestSupport.h), an
// instrument whose settings file lies in a fresh folder (so the ".bgr" and
// ".tab" files lie there too), the error list and the log.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "../CameraInstrument.h"
#include "../drivers/DriverTestSupport.h"
#include "cameras/application/PlateCamera.h"

namespace zentrel::test {

class TPlateCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        StartErrorMessages();
        StartSyslogger(Dir.path());
        Syslog().SetOnLog([this](const QString& line) { FLog << line; });
        NoGizmoMode = false;
        Ini = std::make_unique<TIniFile>(Dir.filePath("instrument.ini"));
        Device.ConfigFile = Ini.get();
    }

    void TearDown() override {
        Plate.reset();
        Driver.reset();
        Syslog().SetOnLog({});
        StopSyslogger();
        StopErrorMessages();
    }

    // A plate camera over a new sensor; its grey samples are Samples when given.
    TPlateCamera& Open(TSensor Sensor, const std::vector<uint16_t>& Samples = {}) {
        Plate.reset();
        Driver = std::make_unique<TSensorDriver>(Sensor);
        Plate = std::make_unique<TPlateCamera>(&Device, Driver.get(), 2);
        std::copy(Samples.begin(), Samples.end(), Driver->Buf);
        return *Plate;
    }
    TRGB48* Colour() { return reinterpret_cast<TRGB48*>(Driver->rgbbuf); }

    QStringList Errors() const {
        QStringList lines;
        for (int i = 0; i < PendingErrors()->Count(); ++i) lines << PendingErrors()->GetString(i);
        return lines;
    }
    QStringList Log() const { return FLog; }

    TProgramSettings Settings;
    QTemporaryDir Dir;
    std::unique_ptr<TIniFile> Ini;
    TCameraInstrument Device{2, nullptr};
    std::unique_ptr<TSensorDriver> Driver;
    std::unique_ptr<TPlateCamera> Plate;

private:
    QStringList FLog;
};

// The box of the 8-bit image as rows of text: "#" a plate pixel, "." 255.
inline std::vector<std::string> Picture(const TImageData& Frame) {
    std::vector<std::string> rows;
    for (int y = 0; y < Frame.Height(); ++y) {
        std::string row;
        for (int x = 0; x < Frame.Width(); ++x) row += Frame.bwimage[size_t(y) * Frame.Width() + x] == 255 ? '.' : '#';
        rows.push_back(row);
    }
    return rows;
}

}  // namespace zentrel::test
