// The instrument object on the simulated instrument of model 2: what it
// takes from its stage, its cameras, its switches and its end.
#include "devices/instrument/Device.h"

#include <gtest/gtest.h>

#include "ColonyInstrument.h"
#include "ScriptedDialogs.h"
#include "cameras/application/PlateCamera.h"
#include "cameras/application/TakeImage.h"
#include "devices/windows/MotorConfiguration.h"
#include "platform/Exceptions.h"

namespace zentrel {
namespace {

// A stage whose heater board fails on every switch.
class TFailingHeaterStage final : public TGizmo {
public:
    TFailingHeaterStage() : TGizmo(nullptr) {}
    // The worker stops here, while this class's overrides still exist; by the time the base
    // destructor runs, a virtual call would no longer reach them.
    ~TFailingHeaterStage() override { StopWorker(); }
    void HeaterFan(int) override { throw Exception("heater board gone"); }
    void HeaterCoil(int) override { throw Exception("heater board gone"); }
};

// The instrument list of the motor wizard, holding one instrument.
class TOneInstrument final : public TInstrumentList {
public:
    explicit TOneInstrument(TStagedInstrument* d) : FDevice(d) {}
    int DeviceCount() override { return 1; }
    // Any index but 0 gives null, in step with a count of 1.
    TStagedInstrument* Device(int index) override { return index == 0 ? FDevice : nullptr; }

private:
    // Not owned: the instrument must outlive the list.
    TStagedInstrument* FDevice;
};

class DeviceTest : public test::TColonyInstrumentTest {
protected:
    // The instrument with a heater board beside its relay board; its switch
    // events recorded in order.
    void WithHeater() {
        // The board and its settings must stand before the instrument is made again, because the
        // one from SetUp was built without them. The old instrument goes first, so that two stages
        // never share the fixture's lines.
        Heater = &Sim->AddRelayLine("heater", sim::TRelayRole::Heater);
        Ini->WriteString("Main", "HeaterPort", Heater->Path());
        Ini->WriteInteger("Main", "HeaterBaud", 13);
        Instrument.reset();
        MakeInstrument();
        // The handlers belong to the instrument object, so a new instrument needs them set again.
        RecordSwitches(*Instrument);
    }

    // All four handlers append to one list, which shows the order across switches. They also fire
    // while an instrument is being destroyed, so Events must outlive it; TearDown ends the
    // fixture's instrument before the members of this class go.
    void RecordSwitches(TDevice& d) {
        d.OnLaser = [this](int on) { Events << QString("laser %1").arg(on); };
        d.OnPlateLight = [this](int on) { Events << QString("light %1").arg(on); };
        d.OnHeaterFan = [this](int on) { Events << QString("fan %1").arg(on); };
        d.OnHeaterCoil = [this](int on) { Events << QString("coil %1").arg(on); };
    }

    // The switching frames a board received from the given one on (relay n
    // off is n, on 8 + n; the state queries after them are left out).
    static QList<QByteArray> FramesFrom(const sim::TRelayBoardPeer& board, qsizetype from) {
        QList<QByteArray> switches;
        // The size test keeps f[0] off an empty frame. The cast matters where char is signed: a
        // byte from 0x80 up would be negative and pass as below 16. So 0x09 is kept and 0x10 is
        // dropped.
        for (const QByteArray& f : board.Frames().mid(from))
            if (f.size() == 1 && uint8_t(f[0]) < 16) switches << f;
        return switches;
    }

    // Null until WithHeater() has run; the simulated instrument hands out a reference, so nothing
    // is freed here.
    sim::TRelayBoardPeer* Heater = nullptr;
    QStringList Events;
};

TEST_F(DeviceTest, TakesScaleAndModelFromItsStageAndStartsAnIdleColonyThread) {
    EXPECT_DOUBLE_EQ(Instrument->Dot_Per_MM, 9.11);
    EXPECT_DOUBLE_EQ(Instrument->Plate->DPM, 9.11);
    EXPECT_EQ(Instrument->Plate->DeviceID, 2);
    EXPECT_EQ(Instrument->GetGizmoType(), 2);
    EXPECT_EQ(Instrument->ConfigFile, Ini.get());
    EXPECT_EQ(Instrument->DefaultPlateRadius, 320);
    EXPECT_FLOAT_EQ(Instrument->LaserPositionX, 81.34f);
    EXPECT_EQ(Instrument->Gear()->Owner(), Instrument.get());
    EXPECT_EQ(Thread().Owner, Instrument.get());
    EXPECT_EQ(Thread().Gear.load(), Instrument->Gear());
    EXPECT_EQ(Instrument->TakeImage->Gear.load(), Instrument->Gear());
    EXPECT_EQ(Thread().LaserCamera(), Instrument->LaserCamera());
    // The thread comes up on its own time, so Ready is awaited before Running is read.
    EXPECT_TRUE(Thread().Ready.WaitFor(std::chrono::seconds(10)));
    EXPECT_FALSE(Thread().Running);
    EXPECT_EQ(Thread().maxTrys, 10);
}

TEST_F(DeviceTest, TransformsGoThroughTheStage) {
    const TPointDouble plate(12.5, -7.25);
    TPointDouble stage;
    Instrument->PlateToStage(plate, stage);
    // Stage X runs against plate X and Y runs with it: 81.34 - 12.5 = 68.84 and 94.24 - 7.25 =
    // 86.99. The constants are widened from float because 81.34f is not exactly 81.34 and the
    // comparison is in double.
    EXPECT_DOUBLE_EQ(stage.X, double(81.34f) - 12.5);
    EXPECT_DOUBLE_EQ(stage.Y, double(94.24f) - 7.25);
    const TPointDouble origin(500, 500);
    const TPointDouble image = Instrument->StageToImaged(stage, origin);
    // The origin is the image's centre and image Y grows downwards, so plate (12.5, -7.25) lands
    // at about (613.88, 566.05).
    EXPECT_NEAR(image.X, 500 + 12.5 * 9.11, 1e-9);
    EXPECT_NEAR(image.Y, 500 + 7.25 * 9.11, 1e-9);
    ASSERT_TRUE(Instrument->Gear()->MoveWait(30, 40));
    EXPECT_FLOAT_EQ(float(Instrument->XPos()), 30);
    EXPECT_FLOAT_EQ(float(Instrument->YPos()), 40);
}

TEST_F(DeviceTest, CamerasAreMadeForTheirMissions) {
    // A null camera is refused with a logged error. The laser camera opened in SetUp survives its
    // refused call, as the mission check further down still reads it.
    EXPECT_FALSE(Instrument->CreatePlateCamera(nullptr));
    EXPECT_FALSE(Instrument->CreateLaserCamera(nullptr));
    EXPECT_FALSE(Instrument->CreateMicroscopCamera(nullptr));
    EXPECT_EQ(Errors(), (QStringList{"ERROR: Cannot Create Plate Camera: Unknown Device",
                                     "ERROR: Cannot Create Laser Camera: Unknown Device",
                                     "ERROR: Cannot Create Microscop Camera: Unknown Device"}));
    ASSERT_TRUE(Instrument->CreatePlateCamera(Camera(PlateSerial)));
    EXPECT_EQ(Instrument->PlateCamera->CameraMission, cmPlate);
    EXPECT_EQ(Instrument->PlateCamera->Gear, Instrument->Gear());
    ASSERT_TRUE(Instrument->CreateMicroscopCamera(Camera(MicroscopeSerial)));
    EXPECT_EQ(Instrument->MicroscopCamera()->CameraMission, cmMicroscope);
    EXPECT_TRUE(Instrument->MicroscopCamera()->Microscope());
    EXPECT_EQ(Thread().MicroscopCamera(), Instrument->MicroscopCamera());
    EXPECT_EQ(Instrument->LaserCamera()->CameraMission, cmLaser);
    EXPECT_FALSE(Instrument->LaserCamera()->Microscope());
    // A camera without a serial number is made but reported.
    EXPECT_FALSE(Instrument->CreatePlateCamera(CameraList()->GetCamera(0)));
    EXPECT_NE(Instrument->PlateCamera, nullptr);
}

TEST_F(DeviceTest, ALaterCameraIsUsedButTheFirstStaysStaticAndOwned) {
    TLaserCamera* first = Instrument->LaserCamera();
    // The later camera's creator, with an owner of its own.
    test::TCameraInstrument owner(2, Stage.get());
    owner.ConfigFile = Ini.get();
    // The owner is declared before the camera that points to it, so it is destroyed after it.
    auto later = std::make_unique<TLaserCamera>(&owner, Camera(PxlLaserSerial), 2, false);
    Instrument->SetLaserCamera(later.get());
    EXPECT_EQ(Instrument->LaserCamera(), later.get());
    EXPECT_EQ(Instrument->LaserCameraStatic(), first);
    // The colony thread stays on the first camera; setting a later one does not redirect it.
    EXPECT_EQ(Thread().LaserCamera(), first);
    // The instrument ends first on purpose: had it freed the later camera too, the serial read
    // below would touch freed memory.
    Instrument.reset();
    // The later camera is still its creator's, who frees it.
    EXPECT_EQ(later->Serial(), PxlLaserSerial);
    later.reset();
}

TEST_F(DeviceTest, TheCoilNeverRunsWithoutTheFan) {
    WithHeater();
    // Counted after the setup, so that frames sent while the instrument was made stay out of the
    // comparison.
    const qsizetype from = Heater->Frames().size();
    Instrument->HeaterCoil(1);
    EXPECT_EQ(Events, (QStringList{"fan 1", "coil 1"}));
    EXPECT_TRUE(Instrument->HeaterFanIsOn && Instrument->HeaterCoilIsOn);
    Events.clear();
    // Switching the fan off takes the coil off first, the reverse of the order above, so the coil
    // is at no point on alone.
    Instrument->HeaterFan(0);
    EXPECT_EQ(Events, (QStringList{"coil 0", "fan 0"}));
    EXPECT_FALSE(Instrument->HeaterFanIsOn || Instrument->HeaterCoilIsOn);
    // Fan on (relay 0), coil on (relay 1), coil off, fan off.
    EXPECT_EQ(FramesFrom(*Heater, from),
              (QList<QByteArray>{QByteArray("\x08"), QByteArray("\x09"), QByteArray("\x01"), QByteArray(1, '\0')}));
}

TEST_F(DeviceTest, DestructionSwitchesEverythingOffInOrder) {
    WithHeater();
    Instrument->Laser(1);
    Instrument->PlateLight(1);
    Instrument->HeaterCoil(1);
    // Both counts and the cleared events start after the switching on, which leaves only what the
    // destructor does.
    const qsizetype relayFrom = Relay->Frames().size(), heaterFrom = Heater->Frames().size();
    Events.clear();
    Instrument.reset();
    EXPECT_EQ(Events, (QStringList{"laser 0", "light 0", "coil 0", "fan 0"}));
    // Laser is relay 1 and plate light relay 0, so the off frames are 1 and 0. The zero byte is
    // built by length, since a QByteArray made from the literal "\0" would be empty.
    EXPECT_EQ(FramesFrom(*Relay, relayFrom), (QList<QByteArray>{QByteArray("\x01"), QByteArray(1, '\0')}));
    EXPECT_EQ(FramesFrom(*Heater, heaterFrom), (QList<QByteArray>{QByteArray("\x01"), QByteArray(1, '\0')}));
    EXPECT_FALSE(Sim->World().Stage().Switch(sim::TSimSwitch::Laser));
    EXPECT_FALSE(Sim->World().Stage().Switch(sim::TSimSwitch::PlateLight));
}

TEST_F(DeviceTest, ASwitchTheStageFailsIsLoggedAndKeepsItsState) {
    // A second instrument beside the fixture's, which owns the failing stage.
    TDevice failing(std::make_unique<TFailingHeaterStage>());
    RecordSwitches(failing);
    ClearMessages();
    failing.HeaterCoil(1);
    // The exception does not leave HeaterCoil(), and both flags and both events come as if the
    // stage had obeyed. Each failed switch logs once, the fan's and then the coil's, hence two
    // entries.
    EXPECT_TRUE(failing.HeaterFanIsOn);
    EXPECT_TRUE(failing.HeaterCoilIsOn);
    EXPECT_EQ(Events, (QStringList{"fan 1", "coil 1"}));
    const QStringList log = Log();
    EXPECT_EQ(log.filter("heater board gone").size(), 2) << log.join("\n").toStdString();
}

TEST_F(DeviceTest, WithoutAStageTheModelIsUnknown) {
    TDevice bare(nullptr);
    // 255 stands for no stage, while the plate keeps its default model 2.
    EXPECT_EQ(bare.GetGizmoType(), 255);
    EXPECT_EQ(bare.Gear(), nullptr);
    EXPECT_EQ(bare.Plate->DeviceID, 2);
    bare.Laser(1);
    EXPECT_TRUE(bare.LaserIsOn);
    // Passes by returning: there is no stage to move.
    bare.GoHome();
}

TEST_F(DeviceTest, TheMotorWizardReadsTheInstrumentThroughItsNarrowView) {
    TOneInstrument list(Instrument.get());
    TConfigurationForm form(list);
    // Must exist before show(), which raises the message that this script answers with OK.
    test::TScriptedDialogs dialogs({mrOk});
    form.show();
    EXPECT_EQ(dialogs.Texts(), QStringList{"This module for a Pelsora device configuration only"});
    // The form closes from the event loop, so events are pumped until it is hidden.
    EXPECT_TRUE(test::ProcessEventsUntil([&] { return !form.isVisible(); }));
    EXPECT_EQ(list.Device(0)->Gear(), Instrument->Gear());
    // The cast picks the instrument's TDeviceInfo part, whose address may differ from that of the
    // whole object.
    EXPECT_EQ(&list.Device(0)->Info(), static_cast<TDeviceInfo*>(Instrument.get()));
}

TEST_F(DeviceTest, SetDPMAsksTheWindowWithoutASender) {
    int calls = 0;
    // Starts as non-null, so that the null found at the end can only have come from the handler.
    TDeviceInfo* sender = Instrument.get();
    Instrument->OnChangeDPM = [&](TDeviceInfo* s) {
        ++calls;
        sender = s;
    };
    Instrument->SetDPM();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sender, nullptr);
}

}  // namespace
}  // namespace zentrel
