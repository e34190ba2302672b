#pragma once
// The fixture of the instrument object and the colony thread: the simulated
// instrument of TCameraInstrumentTest, whose stage of model 2 is handed to
// an instrument object (TDevice) instead of the plain owner, and the
// instrument's laser camera opened on the world's laser camera. The
// instrument's messages go to the message sink; its settings file is the
// fixture's.
//
// Colonies: Colonies() puts discs on the world's plate (plate mm, X right, Y
// up) and gives the instrument a plate whose spot list holds one accepted
// spot per disc, in the given order, at the disc's place in a plate image of
// the model's default scale. The world's clock runs at TimeFactor.

#include <QImage>
#include <memory>
#include <vector>

#include "../CameraInstrument.h"
#include "analysis/plates/Plate.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/LaserCamera.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "optics/SimScene.h"

namespace zentrel::test {

class TColonyInstrumentTest : public TCameraInstrumentTest {
protected:
    // Plate-image side of the instrument's plates, pixels.
    static constexpr int PlateImageSide = 1001;

    void SetUp() override {
        TCameraInstrumentTest::SetUp();
        if (HasFatalFailure()) return;
        FSavedInstrumentID = InstrumentID;
        InstrumentID = "DRUV";
        Sim->World().Stage().SetSwitch(sim::TSimSwitch::Laser, true);
        MakeInstrument();
    }

    void TearDown() override {
        Instrument.reset();
        InstrumentID = FSavedInstrumentID;
        TCameraInstrumentTest::TearDown();
    }

    // A new stage on the fixture's lines, handed to a new instrument whose
    // laser camera is the world's.
    void MakeInstrument() {
        Stage.reset();
        Device.reset();
        auto stage = std::make_unique<TVXM>(Ini.get(), [] { return QStringList(); });
        stage->CharWait = [this](TManualResetEvent& event, std::chrono::milliseconds timeout) {
            return ScaledWait(event, timeout);
        };
        stage->EndMoveWait = [this](TManualResetEvent& event, std::chrono::milliseconds timeout) {
            return ScaledWait(event, timeout);
        };
        Instrument = std::make_unique<TDevice>(std::move(stage));
        Instrument->ParentHandle = static_cast<uint64_t>(Sink.Handle());
        ASSERT_TRUE(Instrument->CreateLaserCamera(Camera(LaserSerial)));
    }

    TGetColoniesThread& Thread() { return *Instrument->GetColonies; }
    TLaserCamera& Laser() { return *Instrument->LaserCamera(); }

    // The world's plate holds the discs; the instrument's plate has one
    // accepted spot per disc at its place in the plate image.
    void Colonies(const std::vector<sim::TSimDisc>& discs, uint32_t seed = 7) {
        Sim->World().Optics().SetScene(0, sim::ColonyPlate(discs, seed));
        TPlate& plate = *Instrument->Plate;
        plate.Image = QImage(PlateImageSide, PlateImageSide, QImage::Format_Indexed8);
        plate.Image.fill(0);
        plate.DPM = Instrument->Dot_Per_MM;
        TSpotList& spots = *plate.SpotList;
        spots.Clear();
        spots.Origin = TPointDouble((PlateImageSide - 1) / 2.0, (PlateImageSide - 1) / 2.0);
        for (const sim::TSimDisc& d : discs) {
            TPointList& spot = *spots.Add();
            spot.Ok = true;
            spot.AreaOk = true;
            spot.xydr.X = spots.Origin.X + d.X * plate.DPM;
            spot.xydr.Y = spots.Origin.Y - d.Y * plate.DPM;
            spot.xydr.D = 2 * d.Radius;
            spot.xydr.R = 1;
        }
    }

    std::unique_ptr<TDevice> Instrument;

private:
    QString FSavedInstrumentID;
};

}  // namespace zentrel::test
