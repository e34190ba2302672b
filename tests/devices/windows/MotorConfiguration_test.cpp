#include "devices/windows/MotorConfiguration.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <thread>

#include "PelsoraDrives.h"
#include "../ReportedErrors.h"
#include "../TestInstrument.h"
#include "PelsoraModel.h"
#include "ScriptedDialogs.h"
#include "SimHarness.h"
#include "TestSupport.h"
#include "core/services/ErrorMessages.h"
#include "core/services/Syslogger.h"
#include "devices/io/FintekGPIO.h"
#include "devices/stages/Pelsora.h"
#include "devices/stages/PelsoraMotors.h"

namespace zentrel {
namespace {

using namespace std::chrono_literals;
using test::TScriptedDialogs;
using test::TTestInstrument;

// AX at 10 mm, AY at 20 mm, BX at -10 mm, BY at 20 mm.
constexpr std::array<int, 4> kWizardStart = {-15000, 60000, -15000, 60000};
const QString kWrongModel = "This module for a Pelsora device configuration only";
const QString kNoMotors = "Did not find motor(s)!";

// The encoders at each step (AX, AY, BX, BY): side A's far end at step 1,
// its loading place beyond it and its imaging place short of it; side B's
// the same at steps 8, 10 and 11.
const std::map<int, std::array<int, 4>> kStepEncoders = {
    {1, {-290000, 0, -15000, 60000}},   {2, {-280000, 0, -100000, 0}},
    {3, {-295000, 330000, -100000, 0}}, {4, {-280000, 320000, -100000, 0}},
    {5, {-270000, 200000, -100000, 0}}, {6, {-250000, 290000, -100000, 0}},
    {7, {-66000, 180000, -100000, 0}},  {8, {-30000, 0, -295000, 0}},
    {9, {-110000, 0, -285000, 0}},      {10, {-30000, 0, -299000, 335000}},
    {11, {-30000, 0, -280000, 318000}}, {12, {-30000, 0, -270000, 205000}},
    {13, {-30000, 0, -240000, 280000}}, {14, {-30000, 0, -73500, 177000}},
};

// The wizard on four simulated drives (serial numbers 1001 to 1004, hardware
// version 2, so grippers and plate light are GPIO pins of the simulated
// chip) and the two sides of the stage, each owned by a test instrument of
// model 5. The drives' waits read a manual clock; the world runs a thousand
// times faster than real time. Every drive command is checked on the
// simulator's side, in the order the world received them.
class MotorConfigurationTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    test::TSimHarness sim{sim::TSimOptions{QString(), 1, 0.001}};
    std::array<sim::TServoDrivePeer*, 4> drives{};
    std::unique_ptr<TIniFile> ini = TIniFile::InMemory("main.ini");
    std::shared_ptr<TManualWaitClock> clock = std::make_shared<TManualWaitClock>();
    std::vector<std::unique_ptr<TPelsora>> sides;
    std::vector<std::unique_ptr<TTestInstrument>> devices;
    test::TTestInstrumentList list;
    std::unique_ptr<TConfigurationForm> form;

    void SetUp() override {
        StartSyslogger(dir.filePath("log/"));
        StartErrorMessages();
        drives = test::AddPelsoraDrives(sim, *ini, kWizardStart, dir.path());
        // Currents the drives get at start, so that the wizard's own show.
        ini->WriteInteger("Motors", "PeakCurrent", 700);
        ini->WriteInteger("Motors", "ContCurrent", 600);
        ini->WriteInteger("Motors", "Version", 2);
    }
    void TearDown() override {
        form.reset();
        sides.clear();
        test::StopPelsoraWorld();
        StopErrorMessages();
        StopSyslogger();
    }

    // The drives started and found, with instruments of these models.
    void Start(std::vector<uint8_t> models = {5, 5}) {
        StartPelsoraMotors({ini.get(), clock, [this] {
                                QStringList ports;
                                for (auto* d : drives) ports << d->Path();
                                return ports;
                            }});
        for (uint8_t model : models) {
            sides.push_back(std::make_unique<TPelsora>(nullptr));
            sides.back()->Pause = [](std::chrono::milliseconds) {};
            devices.push_back(std::make_unique<TTestInstrument>(model, sides.back().get()));
            sides.back()->SetOwner(devices.back().get());
            list.Devices.push_back(devices.back().get());
        }
    }
    TConfigurationForm& Show() {
        form = std::make_unique<TConfigurationForm>(list, nullptr, ini.get(), dir.path());
        form->show();
        return *form;
    }
    sim::TPelsoraModel World() { return sim::TPelsoraModel(sim.World(), 2); }
    qsizetype CommandCount() { return sim.World().Commands().size(); }
    QStringList CommandsSince(qsizetype from) { return sim.World().Commands().mid(from); }
    // Clicks Next until the wizard shows the step (1 .. 14).
    void NextUntil(int step) {
        while (form->StepNum + 1 < step) form->NextBtnClick();
    }
    // Records the steps before `step` with the encoders of kStepEncoders.
    void RecordStepsBefore(int step) {
        while (form->StepNum + 1 < step && !form->SaveBtn->isEnabled()) {
            const auto& counts = kStepEncoders.at(form->StepNum + 1);
            for (int axis = 0; axis < 4; ++axis) drives[axis]->SetEncoder(counts[axis]);
            form->NextBtnClick();
        }
    }
    static void Key(QWidget* to, QEvent::Type type, int key, bool autoRepeat = false) {
        QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(to, &event);
    }
};

TEST_F(MotorConfigurationTest, WrongModelsAndMissingMotorsCloseTheForm) {
    const struct {
        const char* name;
        std::vector<uint8_t> models;
        bool motors;
        QString message;
    } rows[] = {
        // First: a row that connects no drive cannot wait for the lines to
        // take the previous row's farewell to the drives.
        {"missing motors", {5, 5}, false, kNoMotors},
        {"first instrument of model 2", {2}, true, kWrongModel},
        {"second instrument of model 3", {5, 3}, true, kWrongModel},
        {"no instrument", {}, true, kWrongModel},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.motors) {
            Start(row.models);
        } else {
            for (uint8_t model : row.models) {
                devices.push_back(std::make_unique<TTestInstrument>(model));
                list.Devices.push_back(devices.back().get());
            }
        }
        const qsizetype before = CommandCount();
        {
            TScriptedDialogs dialogs({mrOk});
            Show();
            EXPECT_EQ(dialogs.Texts(), QStringList{row.message});
            EXPECT_TRUE(test::ProcessEventsUntil([&] { return !form->isVisible(); }));
        }
        EXPECT_FALSE(form->KeyboardHooked());
        EXPECT_FALSE(form->SaveBtn->isEnabled());
        // Closed before its set-up: the drives keep their currents and places.
        EXPECT_EQ(CommandsSince(before), QStringList());
        form.reset();
        list.Devices.clear();
        devices.clear();
        sides.clear();
        StopPelsoraMotors();
    }
}

TEST_F(MotorConfigurationTest, FormShowFreesTheGrippersLowersTheCurrentsAndLoadsThePoints) {
    ini->WriteInteger("Motors", "AX_min", -290000);
    ini->WriteInteger("Motors", "a_loadingpositiony", 330000);  // keys match in any case
    ini->WriteInteger("Motors", "B_LaserPositionY", 170000);
    Start();
    sides[0]->Grab();
    const qsizetype before = CommandCount();
    TScriptedDialogs dialogs;
    Show();
    const QStringList sent = CommandsSince(before);
    EXPECT_TRUE(sent.contains("AX LA-30000"));  // 10 mm to 20 mm (the axis counts reversed)
    EXPECT_TRUE(sent.contains("BX LA-30000"));  // -10 mm to -20 mm
    EXPECT_LT(sent.indexOf("AX LA-30000"), sent.indexOf("BX LA-30000"));
    EXPECT_FALSE(World().GripperClosed(true));
    EXPECT_FALSE(World().GripperClosed(false));
    for (int axis = 0; axis < 4; ++axis) {
        EXPECT_TRUE(sent.contains(PelsoraAxisName(axis) + " LPC500"));
        EXPECT_TRUE(sent.contains(PelsoraAxisName(axis) + " LCC400"));
        EXPECT_EQ(drives[axis]->PeakCurrent(), 500);
        EXPECT_EQ(drives[axis]->ContCurrent(), 400);
    }
    EXPECT_EQ(form->SavePeakCurrent, 700);
    EXPECT_EQ(form->SaveContCurrent, 600);
    EXPECT_EQ(form->APoints[0].X, -290000);
    EXPECT_EQ(form->APoints[2].Y, 330000);
    EXPECT_EQ(form->BPoints[13].Y, 170000);
    EXPECT_EQ(form->APoints[1].X, 0);
    EXPECT_EQ(form->BPoints[0].Y, 0);
    EXPECT_TRUE(form->KeyboardHooked());
    EXPECT_FALSE(form->SaveBtn->isEnabled());
    EXPECT_EQ(form->Steplbl->text(), "1");
    EXPECT_TRUE(form->Instruction->toPlainText().startsWith("Remove the front wall and Petri dishes if any.\n"));
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_EQ(form->Timer1->interval(), 300);
}

TEST_F(MotorConfigurationTest, AnAxisAlreadyClearOfHomeIsNotMoved) {
    drives[axAX]->SetEncoder(-45000);  // 30 mm
    drives[axBX]->SetEncoder(-45000);  // -30 mm
    Start();
    const qsizetype before = CommandCount();
    Show();
    EXPECT_TRUE(CommandsSince(before).filter(" LA").isEmpty());
}

TEST_F(MotorConfigurationTest, ArrowKeysJogTheSideOfTheStep) {
    Start();
    Show();
    form->Instruction->setFocus();
    const struct {
        int step;  // 1 .. 14
        int key;
        QString command;
    } rows[] = {
        {1, Qt::Key_Left, "AX V200"},  {1, Qt::Key_Right, "AX V-200"}, {1, Qt::Key_Up, "AY V-400"},
        {1, Qt::Key_Down, "AY V400"},  {2, Qt::Key_Left, "BX V-200"},  {2, Qt::Key_Right, "BX V200"},
        {2, Qt::Key_Up, "BY V-400"},   {3, Qt::Key_Up, "AY V-400"},    {9, Qt::Key_Left, "AX V200"},
        {8, Qt::Key_Left, "BX V-200"}, {14, Qt::Key_Down, "BY V400"},
    };
    const QStringList stops{"AX V0", "AY V0", "BX V0", "BY V0"};
    for (const auto& row : rows) {
        SCOPED_TRACE(QString("step %1 key %2").arg(row.step).arg(row.key).toStdString());
        form->StepNum = row.step - 1;
        const int cursor = form->Instruction->textCursor().position();
        qsizetype before = CommandCount();
        Key(form->Instruction, QEvent::KeyPress, row.key);
        EXPECT_EQ(CommandsSince(before), QStringList{row.command});
        before = CommandCount();
        Key(form->Instruction, QEvent::KeyPress, row.key, true);  // held: nothing more
        Key(form->Instruction, QEvent::KeyRelease, row.key, true);
        EXPECT_EQ(CommandsSince(before), QStringList());
        Key(form->Instruction, QEvent::KeyRelease, row.key);
        EXPECT_EQ(CommandsSince(before), stops);
        EXPECT_EQ(form->Instruction->textCursor().position(), cursor);
    }
    // Other keys reach the control.
    const qsizetype before = CommandCount();
    QTest::keyClick(form->Instruction, Qt::Key_End, Qt::ControlModifier);
    EXPECT_GT(form->Instruction->textCursor().position(), 0);
    EXPECT_EQ(CommandsSince(before), QStringList());
}

TEST_F(MotorConfigurationTest, TheHookGoesWithTheForm) {
    Start();
    Show();
    EXPECT_TRUE(form->KeyboardHooked());
    form->CancelbtnClick();
    EXPECT_FALSE(form->KeyboardHooked());
    EXPECT_FALSE(form->isVisible());
    const qsizetype before = CommandCount();
    QTest::keyClick(form->Instruction, Qt::Key_Left);
    EXPECT_EQ(CommandsSince(before), QStringList());
}

TEST_F(MotorConfigurationTest, EachStepDoesItsActionsAndRecordsTheEncoders) {
    Start();
    Show();
    qsizetype before = CommandCount();
    drives[axBY]->SetEncoder(123000);
    form->NextBtnClick();  // step 1
    EXPECT_EQ(CommandsSince(before).filter(QRegularExpression("^AX (LR|M$)")), (QStringList{"AX LR750", "AX M"}));
    EXPECT_EQ(form->BPoints[0].Y, 123000);
    EXPECT_EQ(form->StepNum, 1);
    EXPECT_EQ(form->Steplbl->text(), "2");

    form->NextBtnClick();  // step 2: nothing moves
    before = CommandCount();
    form->NextBtnClick();  // step 3
    EXPECT_EQ(CommandsSince(before).filter(QRegularExpression("^A[XY] (LR|M$)")),
              (QStringList{"AY LR-1500", "AY M"}));
    EXPECT_TRUE(World().GripperClosed(true));
    EXPECT_TRUE(World().PlateLightOn());
    EXPECT_TRUE(devices[0]->PlateLightIsOn);
    form->NextBtnClick();  // step 4
    EXPECT_FALSE(World().PlateLightOn());

    NextUntil(7);
    EXPECT_TRUE(World().LaserOn(true));
    EXPECT_TRUE(devices[0]->LaserIsOn);
    form->NextBtnClick();  // step 7
    EXPECT_FALSE(World().LaserOn(true));

    before = CommandCount();
    form->NextBtnClick();  // step 8
    EXPECT_FALSE(World().GripperClosed(true));
    EXPECT_EQ(CommandsSince(before).filter(QRegularExpression("^BX (LR|M$)")), (QStringList{"BX LR750", "BX M"}));
    form->NextBtnClick();  // step 9
    before = CommandCount();
    form->NextBtnClick();  // step 10
    EXPECT_EQ(CommandsSince(before).filter(QRegularExpression("^BY (LR|M$)")),
              (QStringList{"BY LR-1500", "BY M"}));
    EXPECT_TRUE(World().GripperClosed(false));
    EXPECT_TRUE(World().PlateLightOn());
    form->NextBtnClick();  // step 11
    EXPECT_FALSE(World().PlateLightOn());

    NextUntil(14);
    EXPECT_EQ(form->NextBtn->text(), "Finish");
    EXPECT_TRUE(form->Instruction->toPlainText().endsWith("Click \"Finish\""));
    EXPECT_TRUE(World().LaserOn(false));
    EXPECT_FALSE(form->SaveBtn->isEnabled());
    form->NextBtnClick();  // step 14
    EXPECT_FALSE(World().LaserOn(false));
    EXPECT_TRUE(form->SaveBtn->isEnabled());
    EXPECT_EQ(form->StepNum, 13);
}

TEST_F(MotorConfigurationTest, AFailedReadIsShownAndKeepsThePoint) {
    ini->WriteInteger("Motors", "B_LaserPositionY", 170000);
    Start();
    Show();
    NextUntil(14);
    drives[axBY]->SetEncoder(150000);
    drives[axBY]->SetSilent(true);
    // Three tries of one reply wait each; the reads of the other axes come
    // first, so each wait is let run out once BY has its query.
    const qsizetype asked = drives[axBY]->Received().count("POS\r");
    std::thread timeKeeper([&] {
        for (qsizetype i = 1; i <= 3; ++i) {
            drives[axBY]->WaitForReceived([&](const QByteArray& r) { return r.count("POS\r") >= asked + i; });
            clock->AdvanceWhenWaiting(1000ms);
        }
    });
    TScriptedDialogs dialogs({mrOk});
    form->NextBtnClick();
    timeKeeper.join();
    EXPECT_EQ(dialogs.Texts(), QStringList{"Error Reading BY position"});
    EXPECT_EQ(form->BPoints[13].Y, 170000);
    EXPECT_EQ(form->BPoints[13].X, drives[axBX]->Encoder());
    test::ClearReportedErrors();
    drives[axBY]->SetSilent(false);
}

TEST_F(MotorConfigurationTest, SaveWritesTheKeyTableFromTheRecordedCounts) {
    Start();
    Show();
    RecordStepsBefore(15);
    const TStepPoints A = form->APoints, B = form->BPoints;
    // Points without a move before their read are exactly the encoders.
    EXPECT_EQ(A[3].X, -280000);
    EXPECT_EQ(A[6].Y, 180000);
    EXPECT_EQ(B[13].X, -73500);
    TScriptedDialogs dialogs({mrOk});
    form->SaveBtn->click();
    EXPECT_EQ(dialogs.Texts(), QStringList{"RESTART THE APPLICATION!!!"});
    EXPECT_EQ(form->result(), QDialog::Accepted);
    const std::map<QString, int> expected = {
        {"AX_max", 0},
        {"AX_min", A[0].X},
        {"BXred", B[1].X},
        {"A_LoadingPositionX", A[0].X},  // step 3 went beyond the far end
        {"ATranspointX", A[0].X},
        {"A_LoadingPositionY", A[2].Y},
        {"AY_max", A[2].Y},
        {"AY_min", 0},
        {"A_PlatePositionX", -280000},
        {"A_PlatePositionY", A[3].Y},
        {"A_OpenLidY", A[4].Y},
        {"ATranspointY", A[5].Y},
        {"A_LaserPositionX", A[6].X},
        {"A_LaserPositionY", 180000},
        {"BX_max", 0},
        {"BX_min", B[7].X},
        {"AXred", A[8].X},
        {"B_LoadingPositionX", B[7].X},
        {"BTranspointX", B[7].X},
        {"B_LoadingPositionY", B[9].Y},
        {"BY_max", B[9].Y},
        {"BY_min", 0},
        {"B_PlatePositionX", -280000},
        {"B_PlatePositionY", B[10].Y},
        {"B_OpenLidY", B[11].Y},
        {"BTranspointY", B[12].Y},
        {"B_LaserPositionX", -73500},
        {"B_LaserPositionY", 177000},
    };
    EXPECT_LT(A[2].X, A[0].X);
    EXPECT_LT(B[9].X, B[7].X);
    for (const auto& [key, value] : expected) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_TRUE(ini->ValueExists("Motors", key));
        EXPECT_EQ(ini->ReadInteger("Motors", key, 12345), value);
    }
    // What the stage reads at its next start.
    const TMotorSettings s = ReadMotorSettings(*ini);
    EXPECT_NEAR(s.A.LaserPositionX, 44, 1e-3);
    EXPECT_NEAR(s.B.LaserPositionY, 59, 1e-3);
}

TEST_F(MotorConfigurationTest, CancelWritesNothing) {
    Start();
    Show();
    NextUntil(14);
    form->NextBtnClick();
    const QStringList keys = ini->ReadSection("Motors");
    form->Cancelbtn->click();
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(ini->ReadSection("Motors"), keys);
    EXPECT_FALSE(ini->ValueExists("Motors", "AX_min"));
}

TEST_F(MotorConfigurationTest, CloseAfterAJogRestoresCurrentsAndReturnsYBeforeX) {
    Start();
    Show();
    form->StepNum = 6;
    form->NextBtnClick();  // into step 8 with side A's laser switched on and off
    devices[0]->Laser(1);
    devices[1]->Laser(1);
    Key(form->Instruction, QEvent::KeyPress, Qt::Key_Left);
    Key(form->Instruction, QEvent::KeyRelease, Qt::Key_Left);
    const qsizetype before = CommandCount();
    form->close();
    EXPECT_FALSE(form->isVisible());
    const QStringList sent = CommandsSince(before);
    for (int axis = 0; axis < 4; ++axis) {
        SCOPED_TRACE(axis);
        EXPECT_TRUE(sent.contains(PelsoraAxisName(axis) + " LPC700"));
        EXPECT_TRUE(sent.contains(PelsoraAxisName(axis) + " LCC600"));
        EXPECT_EQ(drives[axis]->PeakCurrent(), 700);
        EXPECT_EQ(drives[axis]->Encoder(), 0);
        EXPECT_LT(sent.indexOf(PelsoraAxisName(axis) + " LCC600"), sent.indexOf("AY LA0"));
    }
    for (const char* y : {"AY LA0", "BY LA0"})
        for (const char* x : {"AX LA0", "BX LA0"}) EXPECT_LT(sent.indexOf(y), sent.indexOf(x)) << y << x;
    EXPECT_FALSE(World().LaserOn(true));
    EXPECT_FALSE(World().LaserOn(false));
    EXPECT_FALSE(devices[0]->LaserIsOn);
    EXPECT_FALSE(devices[1]->LaserIsOn);
    EXPECT_FALSE(form->KeyboardHooked());
}

TEST_F(MotorConfigurationTest, TheTimerShowsTheEncodersAndMovesTheMarks) {
    Start();
    Show();
    form->resize(900, 600);
    form->APoints[0].X = -300000;
    form->APoints[2] = {-280000, 360000};
    form->BPoints[1].X = -150000;
    drives[axAX]->SetEncoder(-150000);
    drives[axAY]->SetEncoder(180000);
    drives[axBX]->SetEncoder(-75000);
    drives[axBY]->SetEncoder(90000);
    form->Timer1Timer();
    EXPECT_EQ(form->AXaxis->text(), "-150000");
    EXPECT_EQ(form->AYaxis->text(), "180000");
    EXPECT_EQ(form->BXaxis->text(), "-75000");
    EXPECT_EQ(form->BYAxis->text(), "90000");
    const QImage map = form->DrawTravelMap();
    EXPECT_EQ(map.size(), form->PaintBox->size());
    // Side A's mark halfway across the travel (|A1.X| + |B2.X|) and halfway
    // down; side B's a sixth from the right, a quarter down.
    const int w = map.width(), h = map.height();
    EXPECT_EQ(map.pixelColor(int(w * 150000.0 / 450000), h / 2), QColor(0, 128, 0));
    EXPECT_EQ(map.pixelColor(int(w - w * 75000.0 / 450000), h / 4), QColor(0, 128, 0));
}

TEST_F(MotorConfigurationTest, WithoutDrivesTheTimerReadsNothingAndTheMapIsAFrame) {
    for (uint8_t model : {5, 5}) {
        devices.push_back(std::make_unique<TTestInstrument>(model));
        list.Devices.push_back(devices.back().get());
    }
    {
        TScriptedDialogs dialogs({mrOk});
        Show();
    }
    form->Timer1Timer();
    EXPECT_EQ(form->AXaxis->text(), "0");
    const QImage map = form->DrawTravelMap();
    EXPECT_EQ(map.pixelColor(map.width() / 2, map.height() / 2), QColor(Qt::white));
    EXPECT_EQ(map.pixelColor(0, 0), QColor(Qt::black));
}

TEST_F(MotorConfigurationTest, StepPictureOrABlankFrame) {
    QDir(dir.path()).mkpath("images");
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir.filePath("images/step1.jpg"), "JPG"));
    Start();
    Show();
    const QImage first = form->Image->pixmap().toImage();
    const QColor middle = first.pixelColor(first.width() / 2, first.height() / 2);
    EXPECT_GT(middle.red(), 200);
    EXPECT_LT(middle.green(), 60);
    form->NextBtnClick();  // step 2 has no picture
    const QImage blank = form->Image->pixmap().toImage();
    EXPECT_EQ(blank.size(), form->Image->size());
    EXPECT_EQ(blank.pixelColor(blank.width() / 2, blank.height() / 2), QColor(Qt::white));
    EXPECT_EQ(blank.pixelColor(0, 0), QColor(Qt::black));
}

// The window system's own show and hide events (once the form appears, on
// minimising and restoring) do not run the set-up again: the currents read
// then would be the lowered ones, and closing would keep them.
TEST_F(MotorConfigurationTest, TheSetUpRunsOnceWhateverTheWindowSystemShows) {
    Start();
    Show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()) || QGuiApplication::platformName() == "offscreen");
    form->showMinimized();
    QCoreApplication::processEvents();
    form->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(sim.World().Commands().filter("AX GPC").size(), 1);
    EXPECT_EQ(form->SavePeakCurrent, 700);
    EXPECT_TRUE(form->KeyboardHooked());
}

// Each step readable: the controls apart, the step's lines and the map
// shown. With ZENTREL_SCREENSHOTS set, the steps are grabbed there.
TEST_F(MotorConfigurationTest, EachStepShowsReadably) {
    Start();
    Show();
    const QString folder = qEnvironmentVariable("ZENTREL_SCREENSHOTS");
    for (int step : {1, 7, 14}) {
        SCOPED_TRACE(step);
        RecordStepsBefore(step);
        // The grippers at their places of the step before.
        const auto& here = kStepEncoders.at(std::max(step - 1, 1));
        for (int axis = 0; axis < 4; ++axis) drives[axis]->SetEncoder(here[axis]);
        form->Timer1Timer();
        QCoreApplication::processEvents();
        EXPECT_LE(form->Cancelbtn->geometry().right(), form->NextBtn->geometry().left());
        EXPECT_LE(form->NextBtn->geometry().right(), form->SaveBtn->geometry().left());
        EXPECT_LE(form->Image->geometry().right(), form->PaintBox->geometry().left());
        EXPECT_GE(form->PaintBox->height(), 150);
        EXPECT_GE(form->Instruction->blockCount(), 2);
        EXPECT_FALSE(form->Instruction->verticalScrollBar()->isVisible());
        if (!folder.isEmpty()) {
            EXPECT_TRUE(form->grab().save(QDir(folder).filePath(QString("motor-wizard-step%1.png").arg(step))));
        }
    }
}

// A map of a given size from points in counts.
struct TMapCase {
    const char* name;
    TStepPoints A, B;
};

// Regression: before any point is recorded the scales are 0; the map was
// drawn with infinite coordinates. It is the empty frame only.
TEST(TravelMap, ZeroScaleDrawsTheEmptyFrameOnly) {
    TStepPoints onlyX{};
    onlyX[0].X = -300000;  // X scale known, Y scale still 0
    TStepPoints onlyY{};
    onlyY[2].Y = 300000;
    const TMapCase rows[] = {{"nothing recorded", {}, {}}, {"no Y scale", onlyX, {}}, {"no X scale", onlyY, {}}};
    QImage frame(200, 100, QImage::Format_RGB32);
    frame.fill(Qt::white);
    {
        QPainter p(&frame);
        p.setPen(Qt::black);
        p.drawRect(0, 0, 199, 99);
    }
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DrawTravelMap(QSize(200, 100), row.A, row.B, {-1000, 2000}, {-1000, 2000}), frame);
    }
}

TEST(TravelMap, ZonesAreColouredByTheirSide) {
    TStepPoints A{}, B{};
    A[0].X = -300000;            // side A's far end: 3/4 of the width
    A[2] = {-250000, 400000};    // its loading place, the Y scale
    A[3].X = -240000;
    A[4].Y = 300000;
    A[5].Y = 200000;             // laser zone half-way down
    A[8].X = -200000;
    B[1].X = -150000;
    B[7].X = -100000;            // side B's far end, counted from the right
    B[9] = {-50000, 380000};
    B[10].X = -40000;
    B[11].Y = 300000;
    B[12].Y = 100000;
    const QImage map = DrawTravelMap(QSize(400, 200), A, B, {0, 0}, {0, 0});
    // Travel 300000 + 100000 counts over 400 pixels; 400000 counts over 200.
    EXPECT_EQ(map.pixelColor(50, 50), QColor(Qt::yellow));       // side A laser zone
    EXPECT_EQ(map.pixelColor(280, 120), QColor(Qt::yellow));     // side A plate strip
    EXPECT_EQ(map.pixelColor(390, 20), QColor(Qt::blue));        // side B laser zone
    EXPECT_EQ(map.pixelColor(220, 20), QColor(Qt::red));         // shared zone
    EXPECT_EQ(map.pixelColor(220, 175), QColor(0, 255, 0));      // side A loading zone
    EXPECT_EQ(map.pixelColor(270, 170), QColor(0, 255, 255));    // side B loading zone
    EXPECT_EQ(map.pixelColor(100, 150), QColor(Qt::white));      // nowhere
}

}  // namespace
}  // namespace zentrel
