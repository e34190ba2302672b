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
// the model's default scale. The world's clock runs at TimeFactor; the
// stage's waits take their nominal time (Scale 1).

#include <QImage>
#include <memory>
#include <vector>

#include "../CameraInstrument.h"
#include "SimColonyScan.h"
#include "analysis/plates/Plate.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/LaserCamera.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "optics/SimScene.h"

namespace zentrel::test {

class TColonyInstrumentTest : public TCameraInstrumentTest {
protected:
    void SetUp() override {
        TCameraInstrumentTest::SetUp();
        if (HasFatalFailure()) return;
        // Stage waits at their nominal length, so that a loaded machine does
        // not fail a move; a case that wants a stall to fail fast lowers it.
        Scale = 1;
        FSavedInstrumentID = InstrumentID;
        InstrumentID = "DRUV";
        Sim->World().Stage().SetSwitch(sim::TSimSwitch::Laser, true);
        MakeInstrument();
    }

    void TearDown() override {
        if (HasFailure()) ADD_FAILURE() << "log:\n" << Log().join("\n").toStdString();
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
        PlaceColonies(Sim->World().Optics(), *Instrument->Plate, Instrument->Dot_Per_MM, discs, seed);
    }

    // One more accepted spot at the disc's place (plate mm), in the plate
    // image only.
    TPointList& AddSpot(const sim::TSimDisc& d) { return AddDiscSpot(*Instrument->Plate, d); }

    // Starts a colony scan of the instrument's plate and waits for its end;
    // the scan's messages in order.
    std::vector<test::TRecordedMessage> Scan(int Mode = 0, int ColonyLimit = 0, bool GetOne = false,
                                             bool UseCache = false) {
        const size_t before = Sink.Messages().size();
        const int finished = FinishedCount() + 1;
        Thread().Run(Instrument->Plate.get(), 0.1, Mode, ColonyLimit, GetOne, UseCache);
        EXPECT_TRUE(Sink.PumpUntilMessages(finished, WM_SCANFINISHED, std::chrono::seconds(60)));
        EXPECT_TRUE(Thread().Ready.WaitFor(std::chrono::seconds(10)));
        std::vector<test::TRecordedMessage> all = Sink.Messages();
        return {all.begin() + std::ptrdiff_t(before), all.end()};
    }

    int FinishedCount() const {
        int n = 0;
        for (const test::TRecordedMessage& m : Sink.Messages()) n += m.Msg == WM_SCANFINISHED;
        return n;
    }

    std::unique_ptr<TDevice> Instrument;

private:
    QString FSavedInstrumentID;
};

}  // namespace zentrel::test
