/*
 * Plays jukebox tunes on a motion stage and checks the speed of the notes, their moves and the
 * state left behind. A stage is built from an in-memory ini, handed to a test instrument and
 * published through the global JukeboxDevice, from which the player thread starts. Two hooks let a
 * test steer that thread: the sleeper holds it in a rest, and the end-of-move hook acts between a
 * move and what follows it. The jukebox settings are globals too, so each test sets them up again
 * and stops the player before its stage goes.
 */
#include "devices/jukebox/JingleBells.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <condition_variable>
#include <mutex>

#include "../TestInstrument.h"
#include "RelayBoardPeer.h"
#include "SimHarness.h"
#include "StepperPeer.h"
#include "core/services/ErrorMessages.h"
#include "devices/jukebox/JukeboxTunes.h"
#include "devices/stages/baby/Baby.h"
#include "devices/stages/vxm/VXM.h"
#include "platform/Rounding.h"

namespace zentrel {
namespace {

using namespace std::chrono_literals;
using test::TTestInstrument;

// Row -1 expects the same note count and factors as rows 8 and 9, so an index outside the list
// must still yield a playable table.
TEST(JukeboxTunes, EachTuneHasItsNoteCountAndFactors) {
    const struct {
        int index;
        size_t notes;
        double frequency, duration;
    } rows[] = {
        {0, 98, 1, 1},     {1, 58, 1, 2},     {2, 36, 1, 2},     {3, 89, 1, 1},  {4, 38, 0.5, 2},
        {5, 10, 0.5, 2},   {6, 50, 0.5, 2},   {7, 47, 0.5, 2},   {8, 118, 0.5, 0.5},
        {9, 118, 0.5, 0.5}, {-1, 118, 0.5, 0.5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index);
        const TJukeboxTune& tune = JukeboxTuneTable(row.index);
        EXPECT_EQ(tune.Notes.size(), row.notes);
        EXPECT_EQ(tune.FrequencyFactor, row.frequency);
        EXPECT_EQ(tune.DurationFactor, row.duration);
        for (const TJukeboxNote& note : tune.Notes) {
            EXPECT_GT(note.Duration, 0);
            // A frequency of 0 marks a rest and is exempt from the range. The table holds raw
            // values; the tune's factors are not yet applied here.
            EXPECT_TRUE(note.Frequency == 0 || (note.Frequency > 100 && note.Frequency < 2000));
        }
    }
    EXPECT_NEAR(JukeboxTuneTable(0).Notes[0].Frequency, 261.63, 0.01);  // C4
}

// A rest, blocked until the test lets it pass; it tells the test it began.
class TGatedSleeper {
public:
    // Records the rest and notifies before it blocks, so a waiting test sees the request while the
    // player is still held. The wait releases FLock, which lets WaitForRest and Asked in
    // meanwhile. No time is slept: ms is only noted, and after Open later rests return at once.
    void operator()(std::chrono::milliseconds ms) {
        std::unique_lock lock(FLock);
        FAsked.push_back(int(ms.count()));
        FChanged.notify_all();
        FChanged.wait(lock, [this] { return FOpen; });
    }
    // Counts the rests asked for since construction, not those blocked now. The 10 s limit turns a
    // player that never rests into a false result instead of a hang.
    bool WaitForRest(size_t count) {
        std::unique_lock lock(FLock);
        return FChanged.wait_for(lock, 10s, [&] { return FAsked.size() >= count; });
    }
    // Opens for good; nothing closes the gate again, so a test that needs a second held rest needs
    // a new sleeper.
    void Open() {
        std::lock_guard guard(FLock);
        FOpen = true;
        FChanged.notify_all();
    }
    // Returns a copy taken under the lock, because the player thread may append while the test
    // compares.
    std::vector<int> Asked() {
        std::lock_guard guard(FLock);
        return FAsked;
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    std::vector<int> FAsked;
    bool FOpen = false;
};

// The jukebox on the stepper-controller stage (model 2) against the
// simulated controller, which runs a thousand times faster than the real
// one, and on the rotary stage (models 3 and 4) against its simulated
// controller.
class JingleBellsTest : public ::testing::Test {
protected:
    // Declared first and so destroyed last: its world owns the simulated lines that motor and
    // rotary point into and that the stage talks to.
    test::TSimHarness harness{{{}, 1, 0.001}};
    std::unique_ptr<TIniFile> ini = TIniFile::InMemory("instrument.ini");
    std::unique_ptr<TGizmo> stage;
    std::unique_ptr<TTestInstrument> device;
    // Not owned, and null until Stepper() has run; StepperLines dereferences it without a check.
    sim::TStepperPeer* motor = nullptr;
    sim::TRotaryControllerPeer* rotary = nullptr;
    // Called after each end-of-move wait of the stage, on the waiting thread.
    std::function<void()> afterMoveWait;
    TGatedSleeper sleeper;
    int noteSpeed = 0;  // the stage's speed when the first note's move ended

    // The directions outlive a test: a note that reverses at the end of travel leaves -1 behind,
    // which would turn the targets expected by the next test.
    void SetUp() override {
        StartErrorMessages();
        JukeboxXDirection = 1;
        JukeboxYDirection = 1;
    }
    // The gate opens first, since a player held in a rest could not end while StopJingleBells
    // stops it. The stage is destroyed only after the player has stopped and JukeboxDevice no
    // longer leads to it.
    void TearDown() override {
        sleeper.Open();
        StopJingleBells();
        JukeboxDevice = nullptr;
        stage.reset();
        StopErrorMessages();
    }

    // The ports go into the ini before TVXM is built from it. The fixture keeps the stage, so the
    // returned reference lasts only until stage is reset or replaced.
    TVXM& Stepper() {
        motor = static_cast<sim::TStepperPeer*>(
            &harness.World().AddLine(std::make_unique<sim::TStepperPeer>(harness.World(), "motor")));
        auto& relay = static_cast<sim::TRelayBoardPeer&>(harness.World().AddLine(
            std::make_unique<sim::TRelayBoardPeer>(harness.World(), "relay", sim::TRelayRole::Lights)));
        ini->WriteString("Main", "MotorPort", motor->Path());
        ini->WriteInteger("Main", "MotorBaud", 7);
        ini->WriteString("Main", "RelayPort", relay.Path());
        ini->WriteInteger("Main", "RelayBaud", 13);
        auto vxm = std::make_unique<TVXM>(ini.get(), [] { return QStringList(); });
        TVXM& result = *vxm;
        Own(std::move(vxm), 2);
        return result;
    }
    // Model 3 builds TBaby1 and any other value TBaby2. The line's name carries the model, so a
    // test that builds both in turn gets two distinct lines.
    TBaby& Rotary(uint8_t model) {
        rotary = &harness.AddRotaryLine(QStringLiteral("rotary%1").arg(model));
        ini->WriteString("Main", "MotorPort", rotary->Path());
        const TPortLister lister = [this] { return QStringList{rotary->Path()}; };
        std::unique_ptr<TBaby> baby;
        if (model == 3)
            baby = std::make_unique<TBaby1>(ini.get(), lister);
        else
            baby = std::make_unique<TBaby2>(ini.get(), lister);
        TBaby& result = *baby;
        Own(std::move(baby), model);
        return result;
    }
    void Own(std::unique_ptr<TGizmo> gear, uint8_t model) {
        stage = std::move(gear);
        // The hook runs after the wait has ended, whether by the event or by timeout, and passes
        // the result on unchanged, so a failed move still looks failed to the stage.
        stage->EndMoveWait = [this](TManualResetEvent& event, std::chrono::milliseconds timeout) {
            const bool ended = event.WaitFor(timeout);
            if (afterMoveWait) afterMoveWait();
            return ended;
        };
        device = std::make_unique<TTestInstrument>(model, stage.get());
        stage->SetOwner(device.get());
        JukeboxDevice = device.get();
    }
    // Plays a tune until its first note has moved the stage.
    void PlayFirstNote(int tune) {
        JukeboxTune = tune;
        // Separates the first call of the hook from the second. It is a local captured by
        // reference, so the hook has to be cleared before this method returns.
        bool moved = false;
        afterMoveWait = [this, &moved] {
            // The wait before the first move finds no task in flight.
            if (!moved) {
                moved = true;
                return;
            }
            // Read here because the player puts the old speed back once it ends. Terminate lets
            // the current note finish and stops the tune before the next one.
            noteSpeed = stage->Speed();
            if (TJingleBells* thread = JukeboxThread()) thread->Terminate();
        };
        // The gate is still closed, so this suits only tunes that begin with a sounding note; with
        // tune 1, which opens with a rest, WaitFor would not return.
        StartJukebox([this](std::chrono::milliseconds ms) { sleeper(ms); }).WaitFor();
        afterMoveWait = nullptr;
    }
    // Keeps the order in which the controller received the lines, so last() is the latest command
    // of that kind.
    QList<QByteArray> StepperLines(const QByteArray& prefix) const {
        QList<QByteArray> lines;
        for (const QByteArray& line : motor->Lines())
            if (line.startsWith(prefix)) lines << line;
        return lines;
    }
};

// Both motors get the same speed in one line: 1500 gives C,SA3M1500,SA1M1500,R.
QByteArray SpeedLine(int speed) {
    return "C,SA3M" + QByteArray::number(speed) + ",SA1M" + QByteArray::number(speed) + ",R";
}

// Takes the signed number behind the motor's IA mark, so IA3M-120 gives -120 for motor 3. A line
// without that mark gives 0, which can't be told from a real target of 0.
int MoveTarget(const QByteArray& line, int motor) {
    const QRegularExpression target(QStringLiteral("IA%1M(-?\\d+)").arg(motor));
    return target.match(QString::fromLatin1(line)).captured(1).toInt();
}

TEST_F(JingleBellsTest, AFirstRestAsksTheSleeperBeforeAnyMove) {
    TVXM& vxm = Stepper();
    vxm.SetSpeed(1500);
    JukeboxTune = 1;  // starts with a rest of 0.5 s, durations doubled
    ASSERT_EQ(JukeboxTuneTable(1).Notes[0].Frequency, 0);
    ASSERT_EQ(JukeboxTuneTable(1).Notes[0].Duration, 0.5);
    TJingleBells& thread = StartJukebox([this](std::chrono::milliseconds ms) { sleeper(ms); });
    ASSERT_TRUE(sleeper.WaitForRest(1));
    // 0.5 s from the table times the duration factor 2 is 1 s, asked for as 1000 ms.
    EXPECT_EQ(sleeper.Asked(), std::vector<int>{1000});
    // While the rest is held the raw mode is already on, though no move has been sent.
    EXPECT_TRUE(StepperLines("C,(").isEmpty());
    EXPECT_TRUE(vxm.RawMode());
    EXPECT_TRUE(JukeboxPlaying);
    EXPECT_EQ(JukeboxThread(), &thread);

    // Terminated during the rest: no note follows.
    JukeboxThread()->Terminate();
    // The gate opens only after Terminate; the other way round the player could run on into the
    // next note before it is told to stop.
    sleeper.Open();
    thread.WaitFor();
    EXPECT_TRUE(StepperLines("C,(").isEmpty());
    EXPECT_EQ(StepperLines("C,SA").last(), SpeedLine(1500));
    EXPECT_FALSE(vxm.RawMode());
    EXPECT_FALSE(JukeboxPlaying);
    EXPECT_EQ(JukeboxThread(), nullptr);
}

TEST_F(JingleBellsTest, TheStepperPlaysDoubledFrequenciesAndStopsAfterTheCurrentNote) {
    TVXM& vxm = Stepper();
    vxm.SetSpeed(1500);
    ASSERT_TRUE(vxm.MoveWait(50, 50));
    // Marks where the set-up's own speed and move lines end, so only the player's lines are
    // compared.
    const qsizetype before = motor->Lines().size();
    PlayFirstNote(0);
    const QList<QByteArray> lines = motor->Lines().mid(before);
    const TJukeboxNote first = JukeboxTuneTable(0).Notes[0];
    const double v = 2 * first.Frequency;
    // Speed times duration is a number of steps, and the Y step turns it into a distance. X
    // travels the same distance, divided by its own step below.
    const double a = v * first.Duration * vxm.YStep();
    // The note's speed, its one move, and the speed restored.
    ASSERT_EQ(lines.size(), 3) << lines.join('|').toStdString();
    // For the first note, 2 * 261.63 = 523.26 is sent as 523.
    EXPECT_EQ(lines[0], SpeedLine(int(Round(v))));
    EXPECT_EQ(MoveTarget(lines[1], 3), RoundToInt32((50 + a) / vxm.XStep()));
    EXPECT_EQ(MoveTarget(lines[1], 1), RoundToInt32((50 + a) / vxm.YStep()));
    EXPECT_EQ(lines[2], SpeedLine(1500));
    EXPECT_FALSE(vxm.RawMode());
    EXPECT_FALSE(JukeboxPlaying);
}

TEST_F(JingleBellsTest, ANoteThatWouldPassXMaxReversesXFirst) {
    TVXM& vxm = Stepper();
    ASSERT_TRUE(vxm.MoveWait(152.9f, 10));
    const qsizetype before = StepperLines("C,(").size();
    PlayFirstNote(0);
    const TJukeboxNote first = JukeboxTuneTable(0).Notes[0];
    const double a = 2 * first.Frequency * first.Duration * vxm.YStep();
    // Guards the case itself: if the note were short enough to stay within 153, no reversal would
    // be tested.
    ASSERT_GT(152.9 + a, 153);
    // Exactly one more move: the direction is turned before the note is sent, not by a separate
    // move back.
    ASSERT_EQ(StepperLines("C,(").size(), before + 1);
    const QByteArray move = StepperLines("C,(").last();
    EXPECT_EQ(MoveTarget(move, 3), RoundToInt32((152.9f - a) / vxm.XStep()));
    EXPECT_EQ(MoveTarget(move, 1), RoundToInt32((10 + a) / vxm.YStep()));
    EXPECT_EQ(JukeboxXDirection, -1);
    EXPECT_EQ(JukeboxYDirection, 1);
}

TEST_F(JingleBellsTest, TheRotaryStageChangesOnlyTheTableSpeed) {
    for (uint8_t model : {3, 4}) {
        SCOPED_TRACE(int(model));
        TBaby& baby = Rotary(model);
        const int speed = baby.Speed();
        const QByteArray restored = "AXAC20000;VB1000;VL" + QByteArray::number(speed) + ";\n\r";
        // The stage's set-up ends with both axes' speeds.
        ASSERT_TRUE(rotary->WaitForReceived([](const QByteArray& r) { return r.contains("AYAC"); }));
        // Taken after the set-up's AYAC has arrived; otherwise those bytes could land in the part
        // examined below and fail the check that the Y axis stays untouched.
        const qsizetype before = rotary->Received().size();
        PlayFirstNote(0);
        ASSERT_TRUE(rotary->WaitForReceived([&](const QByteArray& r) { return r.endsWith(restored); }));
        const QByteArray sent = rotary->Received().mid(before);
        const int v = int(Round(2 * JukeboxTuneTable(0).Notes[0].Frequency));
        EXPECT_TRUE(sent.startsWith("AXAC20000;VB1000;VL" + QByteArray::number(v) + ";\n\r"))
            << sent.toStdString();
        EXPECT_FALSE(sent.contains("AYAC"));
        EXPECT_EQ(baby.XSpeed(), speed);
        EXPECT_FALSE(baby.RawMode());
        // The next pass builds another stage, so the player must be stopped before this one is
        // destroyed.
        StopJingleBells();
        stage.reset();
    }
}

TEST_F(JingleBellsTest, OtherModelsPlayTheFrequencyAsItIs) {
    // A plain TGizmo has no controller line to inspect, so the speed is caught by the hook in
    // PlayFirstNote.
    Own(std::make_unique<TGizmo>(nullptr), 1);
    stage->SetSpeed(300);
    PlayFirstNote(0);
    const TJukeboxNote first = JukeboxTuneTable(0).Notes[0];
    // Without the doubling, 261.63 rounds to 262.
    EXPECT_EQ(noteSpeed, int(Round(first.Frequency)));
    EXPECT_EQ(stage->Speed(), 300);
    EXPECT_FALSE(stage->RawMode());
}

TEST_F(JingleBellsTest, AFailedMoveEndsTheTuneAndRestoresTheStage) {
    TBaby& baby = Rotary(3);
    const int speed = baby.Speed();
    rotary->Vanish();
    JukeboxTune = 0;
    // Nothing calls Terminate here: WaitFor returns because the failed first move ends the tune by
    // itself, before any rest is reached.
    StartJukebox([this](std::chrono::milliseconds ms) { sleeper(ms); }).WaitFor();
    EXPECT_TRUE(sleeper.Asked().empty());
    EXPECT_EQ(baby.XSpeed(), speed);
    EXPECT_FALSE(baby.RawMode());
    EXPECT_FALSE(JukeboxPlaying);
    EXPECT_EQ(JukeboxThread(), nullptr);
}

TEST_F(JingleBellsTest, WithoutAStageNothingPlays) {
    JukeboxDevice = nullptr;
    // The player is still started without a device and has to end on its own, or WaitFor would
    // hang.
    StartJukebox([this](std::chrono::milliseconds ms) { sleeper(ms); }).WaitFor();
    EXPECT_FALSE(JukeboxPlaying);
    EXPECT_EQ(JukeboxThread(), nullptr);
    EXPECT_TRUE(sleeper.Asked().empty());
}

TEST_F(JingleBellsTest, ShutDownEndsAPlayingTune) {
    Stepper();
    // Tune 1 opens with a rest, so a stop right after the start does not have to wait for a move.
    JukeboxTune = 1;
    StartJukebox();  // the default rest ends early on termination
    StopJingleBells();
    EXPECT_FALSE(JukeboxPlaying);
    EXPECT_EQ(JukeboxThread(), nullptr);
}

}  // namespace
}  // namespace zentrel
