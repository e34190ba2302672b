// Plate-hotel runs of the instrument window on the simulated instrument (the
// stepper stage, the world's cameras and the hotel on its line, in-process),
// the test database and the mail sink: whole cycles over due bays (each
// bay's own plate imaged, scanned, saved and put back), the run's end, the
// scheduler stopped during a scan, the hotel's and the eject's failures as
// alarms, the question before the scheduler starts, the "Cytomat" box and
// the companion camera program over a cycle.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <deque>

#include "../companion/CompanionSupport.h"
#include "AcqScanSupport.h"
#include "HotelPeer.h"
#include "ScriptedDialogs.h"
#include "StepperPeer.h"
#include "app/companion/VispenCamera.h"
#include "core/services/DefaultIniFile.h"
#include "devices/hotel/CytomatProtocol.h"
#include "devices/hotelwindows/Cytomat.h"
#include "optics/SimScene.h"
#include "platform/MessageNumbers.h"

namespace zentrel::test {
namespace {

constexpr double Hour = 1.0 / 24;

// What the window's hotel messages found: the message, its bay and
// RobotMode before and after the handler.
struct TCycleEvent {
    unsigned Msg;
    WPARAM Bay;
    bool RobotBefore, RobotAfter;
};

class AcqCytomatTest : public AcqWorldScanTest {
protected:
    void TearDown() override {
        if (Other) Other->BindCytomat(nullptr);
        Other.reset();
        if (Window) Window->BindCytomat(nullptr);
        delete Hotel.data();
        FreeCameraApp();
        AcqWorldScanTest::TearDown();
    }

    // The window set for unattended runs, and the hotel window on the
    // hotel's line, bound to it; the hotel's signal comes to this window as
    // the hidden main window passes it on. The hotel polls every 200 ms (a reply
    // that comes after the next command was sent is not taken for the status).
    TAcqForm& OpenWithHotel() {
        MainIniFile().WriteBool("Cytomat", "Cytomat", true);
        TAcqForm& w = OpenWithPlate("Before", 0);
        EXPECT_TRUE(w.CytomatOn->isChecked());
        CalibratedMask(w);
        w.ColonyLimit->setValue(3);
        TIniFile(Dir.filePath("Cytomat.ini")).WriteString("Cytomat", "Port", HotelPeer.Path());
        Hotel = new TCytomat(TCytomatOptions{Dir.filePath("Cytomat.ini"), [this] { return ToQDateTime(Clock); }, true,
                                             w.Handle()});
        EXPECT_TRUE(Hotel->Port.Connected());
        Hotel->StatusTimer->setInterval(200);
        Hotel->SchedulerTimer->setInterval(200);
        // The window opens the line with an error reset ("rs:be"); the hotel
        // answers in order, so once a status has come back the reset is done
        // and cannot clear what a test sets in the hotel later.
        EXPECT_TRUE(RunUntil([this] { return Hotel->Status != 0; }, 60s));
        w.BindCytomat(Hotel);
        for (unsigned msg : {WM_PLATEUNLOADED, WM_PLATELOADED})
            w.BindMessage(msg, [this, &w, msg](WPARAM wp, LPARAM lp) {
                const bool before = w.RobotMode;
                const LRESULT r = msg == WM_PLATEUNLOADED ? w.WMPlateUnloaded(wp, lp) : w.WMPlateLoaded(wp, lp);
                Events.push_back({msg, wp, before, w.RobotMode});
                if (OnEvent) OnEvent(msg);
                return r;
            });
        return w;
    }
    // A second instrument window, "Lab2", without a stage, bound to the
    // hotel; the program's log goes to its view from now on.
    TAcqForm& OpenSecondWindow() {
        auto device = std::make_unique<TDevice>(nullptr);
        device->ConfigFile = new TIniFile(Dir.filePath("Lab2.ini"));
        Other.reset(TAcqForm::CreateNew(Owner.Handle(), std::move(device),
                                        TAcqFormOptions{[this] { return Clock; }, false}));
        Other->setAttribute(Qt::WA_DeleteOnClose, false);
        Other->SafetyChecked = true;
        Other->BindCytomat(Hotel);
        return *Other;
    }
    // A checked bay, due since a minute, every hour for a day, holding the
    // plate Name plated at Plating, with discs as its colonies.
    void SetBay(int number, const QString& name, TDateTime plating, const std::vector<sim::TSimDisc>& discs) {
        TBaySchedule bay = Hotel->Bay(number)->Schedule();
        bay.Checked = true;
        bay.Plate = name;
        bay.Experiment = QStringLiteral("Hotel run");
        bay.PlatingDate = std::floor(plating);
        bay.PlatingTime = plating - std::floor(plating);
        const TDateTime start = Clock - 1.0 / 1440;
        bay.StartDate = std::floor(start);
        bay.StartTimeOfDay = start - std::floor(start);
        bay.Duration = 24;
        bay.Step = 60;
        bay.LastRun = 0;
        Hotel->Bay(number)->SetSchedule(bay);
        if (discs.empty()) return;
        const auto scene = std::make_shared<const sim::TSimScene>(sim::ColonyPlate(discs, 10 + number));
        HotelPeer.Model([&](sim::THotelModel& m) { m.SetBayScene(number, scene); });
    }
    // The hotel's transfers so far.
    QList<QByteArray> Transfers() const {
        QList<QByteArray> moves;
        for (const QByteArray& c : HotelPeer.Commands())
            if (c.startsWith("mv:")) moves << c;
        return moves;
    }
    // Answers events until done holds; false after limit.
    static bool RunUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < deadline)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        return done();
    }
    static void ShowTab(TAcqForm& w, const QString& title) {
        for (int i = 0; i < w.PageControl1->count(); ++i)
            if (w.PageControl1->tabText(i) == title) w.PageControl1->setCurrentIndex(i);
    }
    // A run is over once the hotel has no plate out and the window no scan.
    bool RunOver() const { return !Hotel->PlateIsOut() && !Window->RobotMode && !Window->ScanRunning(); }
    QByteArray PlateRows() {
        return Cell("SELECT GROUP_CONCAT(CONCAT(p.name,':',p.incubation_time,':',"
                    "(SELECT count(*) FROM colony c WHERE c.plateid=p.id)) ORDER BY p.name) FROM plate p");
    }
    // Lines of the log views of both windows that contain text.
    int LogLines(const QString& text) const {
        const QString all = LogText() + '\n' + (Other ? Other->LogMemo->toPlainText() : QString());
        return int(all.split('\n').filter(text).size());
    }

    sim::THotelPeer& HotelPeer = Sim.AddHotelLine("hotel");
    QPointer<TCytomat> Hotel;
    std::vector<TCycleEvent> Events;
    std::function<void(unsigned Msg)> OnEvent;
    std::unique_ptr<TAcqForm> Other;
};

TEST_F(AcqCytomatTest, TwoDueBaysAreEachTakenOutScannedSavedAndPutBack) {
    TAcqForm& w = OpenWithHotel();
    const std::vector<sim::TSimDisc> first = {{-5, 4, 2.0}, {6, -3, 1.5}};
    const std::vector<sim::TSimDisc> second = {{-8, -6, 2.0}, {4, 7, 1.8}, {9, 2, 1.6}};
    SetBay(1, "HotelA", Clock - 1.5 * Hour, first);
    SetBay(3, "HotelB", Clock + 24 * Hour, second);
    sim::TSimSceneRef laidA, laidB;
    HotelPeer.Model([&](sim::THotelModel& m) {
        laidA = m.BayScene(1);
        laidB = m.BayScene(3);
    });
    bool coilDuringScan = false;
    std::vector<int> spots;  // found on each plate image
    OnEvent = [&](unsigned msg) {
        if (msg == WM_PLATEUNLOADED) coilDuringScan = w.Instrument->HeaterCoilIsOn;
        else spots.push_back(w.Plate().SpotList->Count());
    };
    Hotel->SetRunning(true);
    ASSERT_TRUE(RunUntil([&] { return Events.size() == 4 && RunOver(); }, 600s)) << LogText().toStdString();

    EXPECT_EQ(Transfers(), (QList<QByteArray>{"mv:st 001", "mv:ts 001", "mv:st 003", "mv:ts 003"}));
    ASSERT_EQ(Events.size(), 4u);
    const TCycleEvent expected[] = {{WM_PLATEUNLOADED, 1, false, true}, {WM_PLATELOADED, 1, true, false},
                                    {WM_PLATEUNLOADED, 3, false, true}, {WM_PLATELOADED, 3, true, false}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Events[i].Msg, expected[i].Msg);
        EXPECT_EQ(Events[i].Bay, expected[i].Bay);
        EXPECT_EQ(Events[i].RobotBefore, expected[i].RobotBefore);
        EXPECT_EQ(Events[i].RobotAfter, expected[i].RobotAfter);
    }
    // Each bay's own colonies; incubation 90 minutes, and 0 for a plating
    // time still to come.
    EXPECT_EQ(spots, (std::vector<int>{2, 3}));
    EXPECT_EQ(PlateRows(), "HotelA:90:2,HotelB:0:3") << LogText().toStdString();
    EXPECT_EQ(Cell("SELECT GROUP_CONCAT(DISTINCT userid IS NULL) FROM plate"), "0");
    EXPECT_EQ(LogLines("cmd:Unload sent"), 1);
    for (const char* line : {"Plate HotelA unloaded from Cytomat #1", "Plate HotelA loaded to Cytomat #1",
                             "Plate HotelB unloaded from Cytomat #3", "Plate HotelB loaded to Cytomat #3",
                             "Plate HotelA was saved to DB", "Plate HotelB was saved to DB"})
        EXPECT_EQ(LogLines(line), 1) << line;
    for (int bay : {1, 3}) {
        EXPECT_DOUBLE_EQ(Hotel->Bay(bay)->LastRun(), Clock) << bay;
        EXPECT_FALSE(Hotel->Bay(bay)->State() & psRunning) << bay;
    }
    EXPECT_FALSE(Hotel->PlateIsOut());
    EXPECT_TRUE(Hotel->Running());
    EXPECT_TRUE(coilDuringScan);
    EXPECT_FALSE(w.Instrument->HeaterCoilIsOn);
    EXPECT_FALSE(w.Plate().Bay.has_value());
    EXPECT_EQ(w.Plate().UserName, "Cytomat");
    EXPECT_EQ(w.PlateNameLBL->text(), "HotelB");
    // The plates are back in their bays, the stage is empty.
    HotelPeer.Model([&](sim::THotelModel& m) {
        EXPECT_EQ(m.BayScene(1), laidA);
        EXPECT_EQ(m.BayScene(3), laidB);
    });
    EXPECT_EQ(Sim.World().Optics().Scene(0)->Kind, sim::TSimSceneKind::Empty);
    ShowTab(w, "Log");
    Screenshot(w, "instrument-hotel-run.png");
}

TEST_F(AcqCytomatTest, NoDueBayAtTheFirstEjectEndsTheRunWithoutATransfer) {
    TAcqForm& w = OpenWithHotel();
    const QString app = WriteCompanion(Dir.filePath("companion.sh"));
    w.UseCamera->setChecked(true);
    w.CameraApp->setText(app);
    w.CameraOutputDir->setText(Dir.path());
    Hotel->RemoteSetPointBox->setChecked(false);
    w.WMCytomatGo(0, 0);
    EXPECT_TRUE(Hotel->PlateIsOut());
    EXPECT_TRUE(w.Instrument->HeaterCoilIsOn);
    EXPECT_EQ(LogLines("cmd:Unload sent"), 1);
    ASSERT_TRUE(RunUntil([&] { return !Hotel->PlateIsOut(); }, 60s));
    EXPECT_FALSE(w.Instrument->HeaterCoilIsOn);
    EXPECT_FALSE(w.Plate().Bay.has_value());
    EXPECT_TRUE(Transfers().isEmpty());
    ASSERT_TRUE(RunUntil([&] { return SignalLog(Dir.path()).size() == 3; }, 30s));
    EXPECT_EQ(SignalLog(Dir.path()), (QStringList{"folder " + Dir.path(), "moving", "close"}));
}

TEST_F(AcqCytomatTest, ASignalWhileAPlateIsOutChangesNothingAndTheSecondWindowIgnoresIt) {
    TAcqForm& w = OpenWithHotel();
    Hotel->SetPlateIsOut(true);
    w.WMCytomatGo(0, 0);
    EXPECT_EQ(LogLines("cmd:Unload sent"), 0);
    EXPECT_FALSE(w.Instrument->HeaterCoilIsOn);
    EXPECT_TRUE(Hotel->PlateIsOut());

    // Both windows get the signal; the first one takes the run, which only
    // a window with a stage can end, and the second ignores it.
    Hotel->SetPlateIsOut(false);
    TAcqForm& other = OpenSecondWindow();
    ASSERT_TRUE(PostMessage(w.Handle(), WM_CYTOMATGO, 0, 0));
    ASSERT_TRUE(PostMessage(other.Handle(), WM_CYTOMATGO, 0, 0));
    ASSERT_TRUE(RunUntil([&] { return LogLines("cmd:Unload sent") > 0 && !Hotel->PlateIsOut(); }, 60s));
    EXPECT_EQ(LogLines("cmd:Unload sent"), 1);
    EXPECT_FALSE(other.Instrument->HeaterCoilIsOn);
}

TEST_F(AcqCytomatTest, TheSchedulerStoppedDuringAScanEndsTheRunWithThePlateBack) {
    TAcqForm& w = OpenWithHotel();
    w.ColonyLimit->setValue(1);
    SetBay(1, "First", Clock - Hour, {{-5, 4, 2.0}});
    SetBay(3, "Second", Clock - Hour, {{6, -3, 2.0}});
    OnEvent = [&](unsigned msg) {
        if (msg == WM_PLATEUNLOADED) Hotel->SetRunning(false);
    };
    Hotel->SetRunning(true);
    ASSERT_TRUE(RunUntil([&] { return Events.size() == 2 && RunOver(); }, 300s)) << LogText().toStdString();
    EXPECT_EQ(Transfers(), (QList<QByteArray>{"mv:st 001", "mv:ts 001"}));
    EXPECT_EQ(Count("plate"), 1);
    EXPECT_FALSE(Hotel->PlateIsOut());
    EXPECT_EQ(LogLines("Plate First loaded to Cytomat #1"), 1);
}

// The database stops answering during a run: each plate goes into an
// emergency file, one alarm goes out, and the run goes on.
TEST_F(AcqCytomatTest, AnUnreachableDatabaseKeepsEmergencyFilesAndTheRunGoesOn) {
    TAcqForm& w = OpenWithHotel();
    w.ColonyLimit->setValue(1);
    SetBay(1, "First", Clock - Hour, {{-5, 4, 2.0}});
    SetBay(3, "Second", Clock - Hour, {{6, -3, 2.0}});
    OnEvent = [&](unsigned msg) {
        if (msg == WM_PLATEUNLOADED) w.DBLabel->setText(DeadNick());
    };
    Hotel->SetRunning(true);
    ASSERT_TRUE(RunUntil([&] { return Events.size() == 4 && RunOver(); }, 600s)) << LogText().toStdString();
    EXPECT_EQ(Transfers(), (QList<QByteArray>{"mv:st 001", "mv:ts 001", "mv:st 003", "mv:ts 003"}));
    EXPECT_EQ(Count("plate"), 0);
    ASSERT_EQ(EmergencyFiles().size(), 2);
    EXPECT_TRUE(EmergencyFiles()[0].startsWith("First_"));
    EXPECT_TRUE(EmergencyFiles()[1].startsWith("Second_"));
    WaitForMail();
    ASSERT_EQ(Sink.MessagesTo(To).size(), 1);
    EXPECT_EQ(Sink.MessagesTo(To).front().Header("Subject"), QStringList{"Plate: First was not saved!"});
}

// Failures of the hotel and of the eject, each one alarm mail.
TEST_F(AcqCytomatTest, TheHotelsErrorBitIsOneAlarmUntilAcknowledged) {
    TAcqForm& w = OpenWithHotel();
    const auto errorBit = [&](uint8_t code) {
        HotelPeer.Model([code](sim::THotelModel& m) { m.SetErrorRegister(code); });
        ASSERT_TRUE(RunUntil([&] { return bool(Hotel->Status & csError) == (code != 0); }, 30s));
    };
    errorBit(0x0B);
    errorBit(0);
    errorBit(0x0B);  // a second rise while the alarm shows: no mail
    WaitForMail();
    ASSERT_EQ(Sink.MessagesTo(To).size(), 1);
    EXPECT_EQ(Sink.MessagesTo(To).front().Header("Subject"), QStringList{"Cytomat Error"});
    EXPECT_EQ(w.DangerButton->toolTip(), "Cytomat Error");
    w.DangerButton->click();
    errorBit(0);
    errorBit(0x0B);
    WaitForMail();
    EXPECT_EQ(Sink.MessagesTo(To).size(), 2);
}

TEST_F(AcqCytomatTest, SlowStalledEjectStopsTheCycleWithTheAlarmAndThePlateMarkedOut) {
    TAcqForm& w = OpenWithHotel();
    SetBay(1, "First", Clock - Hour, {});
    MotorPeer->DropNextReply();  // the controller's end of the eject's move
    w.WMCytomatGo(0, 0);
    // The driver waits out the move's time and a second more.
    ASSERT_TRUE(RunUntil([&] { return w.DangerButton->isVisibleTo(&w); }, 120s)) << LogText().toStdString();
    EXPECT_EQ(LogLines("Cytomat: eject failed, error 1"), 1);
    EXPECT_TRUE(Hotel->PlateIsOut());
    WaitForMail();
    ASSERT_EQ(Sink.MessagesTo(To).size(), 1);
    EXPECT_EQ(Sink.MessagesTo(To).front().Header("Subject"), QStringList{"Cytomat: eject failed, error 1"});
    EXPECT_TRUE(Transfers().isEmpty());
    EXPECT_TRUE(Events.empty());
}

// Either eject of a cycle that reports a stage error stops it before the
// hotel moves a plate; one alarm covers both until acknowledged.
TEST_F(AcqCytomatTest, AnEjectErrorStopsEitherWayOfThePlate) {
    TAcqForm& w = OpenWithHotel();
    SetBay(1, "First", Clock - Hour, {});
    const struct {
        unsigned Msg;
        WPARAM Error;
    } cases[] = {{WM_NEXTPLATE, 1}, {WM_RETURNPLATE, 3}};
    w.Plate().Bay = 1;
    Hotel->SetPlateIsOut(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Msg);
        const QString text = "Cytomat: eject failed, error " + QString::number(c.Error);
        ASSERT_TRUE(PostMessage(w.Handle(), c.Msg, c.Error, 0));
        ASSERT_TRUE(RunUntil([&] { return LogLines(text) == 1; }, 30s));
        EXPECT_TRUE(Hotel->PlateIsOut());
        EXPECT_EQ(w.DangerButton->toolTip(), text);
    }
    const int polls = int(HotelPeer.Commands().size());
    ASSERT_TRUE(RunUntil([&] { return HotelPeer.Commands().size() > polls + 5; }, 30s));
    EXPECT_TRUE(Transfers().isEmpty());
    WaitForMail();
    EXPECT_EQ(Sink.MessagesTo(To).size(), 1);
}

TEST_F(AcqCytomatTest, ATransferTheHotelRefusesIsOneAlarmWithItsTextAndNothingMovesOn) {
    TAcqForm& w = OpenWithHotel();
    SetBay(2, "Nothing", Clock - Hour, {});  // an even bay: empty
    Hotel->SetRunning(true);
    const QString text = "Cytomat: " + CytomatCodeText(TCytomatCodeTable::ctCommandError, "25");
    ASSERT_TRUE(RunUntil([&] { return w.DangerButton->isVisibleTo(&w); }, 60s)) << LogText().toStdString();
    EXPECT_EQ(w.DangerButton->toolTip(), text);
    WaitForMail();
    ASSERT_EQ(Sink.MessagesTo(To).size(), 1);
    EXPECT_EQ(Sink.MessagesTo(To).front().Header("Subject"), QStringList{text});
    // More polls: nothing further moves and the plate stays marked out.
    const int polls = int(HotelPeer.Commands().size());
    ASSERT_TRUE(RunUntil([&] { return HotelPeer.Commands().size() > polls + 5; }, 30s));
    EXPECT_EQ(Transfers(), QList<QByteArray>{"mv:st 002"});
    EXPECT_TRUE(Events.empty());
    EXPECT_TRUE(Hotel->PlateIsOut());
    EXPECT_FALSE(w.RobotMode);
}

TEST_F(AcqCytomatTest, UncheckingCytomatFreesTheHotelWindow) {
    TAcqForm& w = OpenWithHotel();
    // The hotel window's owner, as the hidden main window frees it.
    w.OnCytomatSwitch = [this](bool On) {
        if (!On) delete Hotel.data();
    };
    w.CytomatBtn->click();
    EXPECT_TRUE(Hotel->isVisible());
    EXPECT_TRUE(Boxes.isEmpty());
    w.CytomatOn->click();
    EXPECT_TRUE(Hotel.isNull());
    EXPECT_EQ(w.CytomatForm, nullptr);
    EXPECT_FALSE(MainIniFile().ReadBool("Cytomat", "Cytomat", true));
    w.CytomatBtn->click();
    EXPECT_EQ(Boxes, QStringList{"Cytomat is absent"});
    w.CytomatOn->click();  // checked again: no hotel until the next start
    EXPECT_TRUE(MainIniFile().ReadBool("Cytomat", "Cytomat", false));
    EXPECT_EQ(w.CytomatForm, nullptr);
}

// The question before the scheduler starts, over the options of two windows.
TEST_F(AcqCytomatTest, StartingTheSchedulerAsksAboutCheckedImageOptions) {
    TAcqForm& w = OpenWithHotel();
    w.PositiveImage->setChecked(false);
    TAcqForm& other = OpenSecondWindow();
    const QString question = "These options on the Options tab are checked:\r\n\r\nColorify (Lab2)\r\n\r\n"
                             "They should be off in a Cytomat run. Uncheck them before starting?\r\n"
                             "No starts with them checked, Cancel does not start.";
    const struct {
        const char* Name;
        bool Colorify;
        std::deque<TModalResult> Answers;
        bool Running, ColorifyAfter;
        const char* Logged;
    } cases[] = {
        {"nothing checked", false, {}, true, false, "Cytomat Loop Started"},
        {"yes", true, {mrYes}, true, false, "Cytomat start: unchecked Colorify (Lab2)"},
        {"no", true, {mrNo}, true, true, "Cytomat start with checked Colorify (Lab2)"},
        {"cancel", true, {mrCancel}, false, true, "Cytomat start canceled: checked Colorify (Lab2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Hotel->SetRunning(false);
        other.Colorify->setChecked(c.Colorify);
        w.LogMemo->clear();
        other.LogMemo->clear();
        SetBay(1, "First", Clock - Hour, {});
        Hotel->SchedulerTimer->setInterval(3600 * 1000);  // no cycle meanwhile
        TScriptedDialogs dialogs(c.Answers);
        Hotel->StartBtn->click();
        EXPECT_EQ(Hotel->Running(), c.Running);
        EXPECT_EQ(other.Colorify->isChecked(), c.ColorifyAfter);
        EXPECT_EQ(dialogs.Texts(), c.Answers.empty() ? QStringList() : QStringList{question});
        EXPECT_EQ(LogLines(c.Logged), 1) << LogText().toStdString();
    }
    Hotel->SetRunning(false);
}

// The companion camera program over the cycle of one bay: moving at the
// signal and before the transfer out, moved when the plate is on the stage,
// moving and moved around the way back, and close at the run's end.
TEST_F(AcqCytomatTest, TheCompanionHearsOfEveryTransferOfACycle) {
    TAcqForm& w = OpenWithHotel();
    w.ColonyLimit->setValue(1);
    w.UseCamera->setChecked(true);
    w.CameraApp->setText(WriteCompanion(Dir.filePath("companion.sh")));
    w.CameraOutputDir->setText(Dir.path());
    // The stage's replies come a little later, so that two signals of the
    // same kind never reach the companion at one time.
    MotorPeer->SetReplyDelay(5s);
    SetBay(1, "Filmed", Clock - Hour, {{-5, 4, 2.0}});
    Hotel->SetRunning(true);
    ASSERT_TRUE(RunUntil([&] { return Events.size() == 2 && RunOver(); }, 300s)) << LogText().toStdString();
    ASSERT_TRUE(RunUntil([&] { return SignalLog(Dir.path()).size() == 7; }, 30s)) << SignalLog(Dir.path()).join(",").toStdString();
    EXPECT_EQ(SignalLog(Dir.path()),
              (QStringList{"folder " + Dir.path(), "moving", "moving", "moved", "moving", "moved", "close"}));
}

TEST_F(AcqCytomatTest, TheCompanionsPathAndFolderAreWrittenAsTyped) {
    TAcqForm& w = OpenWithHotel();
    QTest::keyClicks(w.CameraApp, "/opt/cam");
    QTest::keyClicks(w.CameraOutputDir, "/srv/films");
    TIniFile ini(IniName());
    EXPECT_EQ(ini.ReadString("Main", "CameraApp", ""), "/opt/cam");
    EXPECT_EQ(ini.ReadString("Main", "CameraOutputDir", ""), "/srv/films");
    ShowTab(w, "Options");
    Screenshot(w, "instrument-hotel-options.png");
}

}  // namespace
}  // namespace zentrel::test
