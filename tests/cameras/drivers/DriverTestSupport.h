#pragma once
// What the camera driver tests share: a program settings file in a fresh
// folder, and a small concrete driver over a sensor of a chosen size and bit
// depth that keeps every setting it is given, so the base class's behaviour
// can be seen through it.

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>

#include "cameras/drivers/VideoDevice.h"
#include "core/services/DefaultIniFile.h"

namespace zentrel::test {

// Starts the settings module on a temporary program folder for one test.
class TProgramSettings {
public:
    TProgramSettings() {
        QDir(FDir.path()).mkdir("program");
        StartDefaultIniFile({FDir.path() + "/program/Zentrel", FDir.path() + "/roaming", "", "", QString()});
    }
    ~TProgramSettings() { StopDefaultIniFile(); }
    TProgramSettings(const TProgramSettings&) = delete;
    TProgramSettings& operator=(const TProgramSettings&) = delete;
    QString Folder() const { return FDir.path(); }

private:
    QTemporaryDir FDir;
};

struct TSensor {
    uint32_t Serial = 1234;
    int Width = 2048;
    int Height = 1536;
    int Bits = 12;
    bool Colour = false;
};

class TSensorDriver : public TVideoDevice {
public:
    explicit TSensorDriver(TSensor sensor) : FSensor(sensor) { Create(0); }

    bool Open(int) override {
        Serial = FSensor.Serial;
        handle = 1;
        Nocam = false;
        fWidth = {FSensor.Width, 16, FSensor.Width, 16, {}};
        fHeight = {FSensor.Height, 16, FSensor.Height, 16, {}};
        fBinning = {1, 1, 4, 1, {}};
        fRoi = {0, 0, FSensor.Width, FSensor.Height};
        fExposure = {0.01f, 0.0001f, 2.0f, QStringLiteral("sec")};
        fMaxPixelBitSize = FSensor.Bits;
        return true;
    }
    int GetPixelSize() override { return (FSensor.Bits + 7) / 8; }
    int GetPixelBitSize() override { return FSensor.Bits; }
    bool GetColorImage() override { return FSensor.Colour; }
    float ReadExposure() override { return fExposure.Value; }
    void SetExposure(float Seconds) override {
        fExposure.Value = std::clamp(Seconds, MinExposure(), MaxExposure());
    }
    void SetStreaming(bool) override {}
    TIntParameter ReadBinningRange() override { return fBinning; }
    void SetBinning(int Factor) override { fBinning.Value = Factor; }
    int ReadRotation() override { return fRotate; }
    void SetRotate(int Degrees) override { fRotate = Degrees; }
    void ReadRoiRanges() override {}
    void SetRoi(const TRoi& R) override { fRoi = R; }
    bool GetFlipHor() override { return FFlipHor; }
    void SetFlipHor(bool On) override { FFlipHor = On; }
    bool GetFlipVert() override { return FFlipVert; }
    void SetFlipVert(bool On) override { FFlipVert = On; }
    double GetGain() override { return 0.0; }
    void SetGain(double) override {}
    double GetGamma() override { return 1.0; }
    void SetGamma(double) override {}
    TImageFormat GetImageFormat() override { return FSensor.Bits > 8 ? IFmono16 : IFmono8; }
    bool GetFrame() override { return true; }
    double SensorPixelSize() override { return 0.0055; }

private:
    TSensor FSensor;
    bool FFlipHor = false;
    bool FFlipVert = false;
};

}  // namespace zentrel::test
