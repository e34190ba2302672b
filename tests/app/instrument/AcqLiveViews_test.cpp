// The instrument window's live views on the simulated instrument with the
// world's cameras behind the camera SDK's stand-in: queued camera frames,
// the zoom, stage nudges from the live laser view on the stepper stage, the emergency jog, the distance read-out, the exposure bars, the
// auto-exposure fraction and the log view.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTableWidget>
#include <QTextBlock>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <set>
#include <thread>

#include <QComboBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>

#include "AcqFormSupport.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "app/instrument/PlateDrag.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/LaserCamera.h"
#include "cameras/application/PlateCamera.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "devices/stages/vxm/VXM.h"
#include "platform/NumberText.h"

namespace zentrel::test {
namespace {

using namespace std::chrono_literals;

// A laser frame of its own (not a camera's live image), announced as new.
std::unique_ptr<TImageData> LaserFrame(double centreX) {
    auto frame = std::make_unique<TImageData>();
    frame->SetFrameSize(32, 32);
    frame->Erase(20);
    frame->Info.CameraID = LaserCameraID;
    frame->Info.CenterX = centreX;
    // Marks the frame as pending, which is the state the tests later read with NewImagePending.
    // The caller owns the frame and must keep it alive until the window has handled the message,
    // because the message carries the bare pointer.
    SetNewImage(*frame, true);
    return frame;
}

// Base of the live-view tests. The constructor sets WithCameras, so the flag already holds when
// SetUp and a test's Open run.
class AcqLiveViewsTest : public TAcqFormTest {
protected:
    AcqLiveViewsTest() { WithCameras = true; }

    // Processes events until the live plate view has shown `count` pictures.
    bool PlatePicturesShown(TAcqForm& w, int count) {
        // Pictures are told apart by their pixmap cache key, sampled each time the condition is
        // polled. A picture already on show at the first poll counts as one, and a picture
        // replaced between two polls is missed, so the count is a lower bound.
        std::set<qint64> seen;
        return ProcessEventsUntil([&] {
            if (!w.LivePlateImage->pixmap().isNull()) seen.insert(w.LivePlateImage->pixmap().cacheKey());
            return int(seen.size()) >= count;
        });
    }
};

// Builds the queue laser 1, plate, laser 2, laser 3 before the window handles any of it. The table
// must then still show the centre of laser frame 1, so frames 2 and 3 were released without
// replacing it, while the plate view goes on to three different pictures.
TEST_F(AcqLiveViewsTest, QueuedFramesOfACameraDrawOnceAndAnotherCamerasFramesGoOn) {
    TAcqForm& w = Open();
    TPlateCamera& plate = *w.Instrument->PlateCamera;
    std::unique_ptr<TImageData> frames[] = {LaserFrame(1), LaserFrame(2), LaserFrame(3)};
    PostMessage(w.Handle(), WM_CAMERAFRAME, reinterpret_cast<WPARAM>(frames[0].get()));
    w.LivePlateBtn->setChecked(true);
    plate.Shoot();  // the plate camera's live frame is queued between the laser frames
    // Sleeps instead of processing events. If the window ran here, laser frame 1 would be handled
    // before frames 2 and 3 were queued, and the case of several waiting frames would not arise.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!NewImagePending(*plate.ImageOff) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(NewImagePending(*plate.ImageOff));
    for (int i : {1, 2}) PostMessage(w.Handle(), WM_CAMERAFRAME, reinterpret_cast<WPARAM>(frames[i].get()));
    EXPECT_TRUE(PlatePicturesShown(w, 3));
    EXPECT_EQ(w.SnapCenterTable->item(0, 0)->text(), "1.00");
    // The frames that were not shown must lose their pending mark too, not just the one that was
    // drawn.
    for (const auto& frame : frames) EXPECT_FALSE(NewImagePending(*frame));
    EXPECT_GT(w.LiveLaserImageScale, 0);
    // With the live view off, this lets the window take a plate frame that may still be pending
    // before the test ends. The result is not checked.
    w.LivePlateBtn->setChecked(false);
    ProcessEventsUntil([&] { return !NewImagePending(*plate.ImageOff); });
}

TEST_F(AcqLiveViewsTest, AFrameOfWidthZeroIsNotDrawnButAsksForTheNextShot) {
    TAcqForm& w = Open();
    TPlateCamera& plate = *w.Instrument->PlateCamera;
    // Gets no SetFrameSize call, unlike the frames of LaserFrame, so its width stays at zero.
    TImageData empty;
    empty.Info.CameraID = PlateCameraID;
    SetNewImage(empty, true);
    w.LivePlateBtn->setChecked(true);
    // Calls the handler directly rather than posting, so the pending mark can be checked as soon
    // as it returns.
    w.WMCameraFrame(reinterpret_cast<WPARAM>(&empty), 0);
    EXPECT_FALSE(NewImagePending(empty));
    // The test itself calls no Shoot, so a picture here has to come from a shot the window asked
    // for.
    EXPECT_TRUE(PlatePicturesShown(w, 1));
    EXPECT_GT(plate.ImageOff->Width(), 0);
    w.LivePlateBtn->setChecked(false);
    ProcessEventsUntil([&] { return !NewImagePending(*plate.ImageOff); });
}

TEST_F(AcqLiveViewsTest, ZoomThreeIsKeptButPressesNoButton) {
    TAcqForm& w = Open();
    ASSERT_TRUE(w.Zoom1->isChecked());
    // A zoom of 3 reaches the window, the camera's NewZoom and the settings file, yet Zoom1 stays
    // pressed. The buttons therefore can't be relied on to tell the current zoom; the Zoom field
    // can.
    w.SetZoom(3);
    EXPECT_EQ(w.Zoom, 3);
    EXPECT_EQ(w.Instrument->LaserCamera()->NewZoom, 3);
    // The default of 0 differs from the expected 3, so a key that was never written fails the
    // check.
    EXPECT_EQ(TIniFile(IniName()).ReadInteger("Main", "LaserCameraZoom", 0), 3);
    EXPECT_TRUE(w.Zoom1->isChecked());
    w.Zoom4->click();
    EXPECT_EQ(w.Zoom, 4);
    EXPECT_EQ(TIniFile(IniName()).ReadInteger("Main", "LaserCameraZoom", 0), 4);
}

// A drag shorter than a motor step moves one step its way; the other axis
// stays. The view's scale is so large that one view pixel is far below a step.
struct TDragCase {
    uint8_t Model;
    // Mouse travel in view pixels, with y growing downwards as in Qt.
    int Dx, Dy;
};

class AcqStageDragTest : public AcqLiveViewsTest, public ::testing::WithParamInterface<TDragCase> {};

// Works out the expected position from the drag with the test's own arithmetic, then makes the
// drag with the right button and compares. Each case moves along one axis, so the other axis
// checks that a zero component causes no step.
TEST_P(AcqStageDragTest, AMoveBelowOneStepMovesOneStepItsWay) {
    const TDragCase c = GetParam();
    TAcqForm& w = Open(c.Model);
    TGizmo& stage = *w.Instrument->Gear();
    // Away from the limits.
    ASSERT_TRUE(stage.MoveWait(stage.XMax() / 2, stage.YMax() / 3));
    const double x = stage.Xpos(), y = stage.Ypos();
    // At this scale a drag of one view pixel is a millionth of a camera pixel. It has to be set
    // after Open and before the drag, since the drag is converted with it.
    w.LiveLaserImageScale = 1e6;
    const double pitch = w.Instrument->LaserCamera()->PixelPitch();
    ASSERT_GT(pitch, 0);
    // Dividing by the scale turns view pixels into camera pixels, and the pitch turns those into a
    // length. The sign of y flips because the view counts downwards.
    const double mx = c.Dx / w.LiveLaserImageScale * pitch, my = -c.Dy / w.LiveLaserImageScale * pitch;
    // Keeps just the direction of the move and gives it the size of one step; a zero move must
    // stay zero, as copysign would otherwise return a full step for it.
    const auto steps = [](double move, double step) { return move == 0 ? 0.0 : std::copysign(step, move); };
    const double expectedX = x + steps(mx, stage.XStep());
    // Guards the expectation itself: it must differ from the start exactly when the drag has an x
    // part, otherwise the comparison below would prove nothing.
    ASSERT_EQ(expectedX == x, mx == 0);
    // The stage's y runs against the flipped y of the drag. For Dy = 1, my is negative, so
    // subtracting minus one step gives y plus one step; for Dy = -1 the result is y minus one
    // step.
    const double expectedY = y - steps(my, stage.YStep());
    QTest::mousePress(w.LiveLaserImage, Qt::RightButton, {}, QPoint(20, 20));
    QTest::mouseRelease(w.LiveLaserImage, Qt::RightButton, {}, QPoint(20 + c.Dx, 20 + c.Dy));
    // One hundredth of a step is tight enough to tell one step from none or two.
    EXPECT_NEAR(stage.Xpos(), expectedX, 0.01 * stage.XStep());
    EXPECT_NEAR(stage.Ypos(), expectedY, 0.01 * stage.YStep());
    EXPECT_EQ(expectedY == y, my == 0);
}

// Model 2 is dragged in all four directions, model 1 once along x and once along y.
INSTANTIATE_TEST_SUITE_P(Stepper, AcqStageDragTest,
                         ::testing::Values(TDragCase{2, 1, 0}, TDragCase{2, 0, 1}, TDragCase{2, -1, 0},
                                           TDragCase{2, 0, -1}, TDragCase{1, 1, 0}, TDragCase{1, 0, -1}));

// The stepper stage recording the limit-switch check's switching.
class TCheckedStage : public TVXM {
public:
    using TVXM::TVXM;
    // Records the argument and does not call the base class, so the tests can compare the sequence
    // of calls.
    void DisableSwitchCheck(int n) override { Calls.push_back(n); }
    std::vector<int> Calls;
};

// The test swaps in the recording stage and then runs each entry of the emergency box, comparing
// the position before and after the click.
TEST_F(AcqLiveViewsTest, TheEmergencyJogMovesOneMillimetreAndZMovesNothing) {
    // Points to the stage without owning it; the unique_ptr returned by the factory does. It is
    // filled when the factory runs, so the factory has to be in place before Open.
    TCheckedStage* checked = nullptr;
    MakeStepperStage = [&](TIniFile* ini) {
        auto stage = std::make_unique<TCheckedStage>(ini);
        checked = stage.get();
        return stage;
    };
    TAcqForm& w = Open();
    TGizmo& stage = *w.Instrument->Gear();
    ASSERT_TRUE(stage.MoveWait(10, 10));
    const struct {
        // Text of the entry in the Emergency box, followed by the expected change of x and y. The
        // z entries expect no change on either axis.
        const char* Item;
        double Dx, Dy;
    } jogs[] = {{"x-1", -1, 0}, {"x+1", 1, 0}, {"y-1", 0, -1}, {"y+1", 0, 1}, {"z-1", 0, 0}, {"z+1", 0, 0}};
    for (const auto& jog : jogs) {
        checked->Calls.clear();
        const double x = stage.Xpos(), y = stage.Ypos();
        w.Emergency->setCurrentText(jog.Item);
        w.EmergencyBtn->click();
        EXPECT_NEAR(stage.Xpos() - x, jog.Dx, 1e-4) << jog.Item;
        EXPECT_NEAR(stage.Ypos() - y, jog.Dy, 1e-4) << jog.Item;
        // Each jog must call DisableSwitchCheck with 1 and then with 0, once each. This holds for
        // the z entries as well, although they move nothing.
        EXPECT_EQ(checked->Calls, std::vector<int>({1, 0})) << jog.Item;
    }
}

// The expected distance is the offset of the mouse from the view's centre, as a length on the
// camera, times the cotangent of the diffraction angle.
TEST_F(AcqLiveViewsTest, TheDistanceReadOutIsThatOfTheDiffractionOrderUnderTheMouse) {
    TAcqForm& w = Open();
    w.GroovesPerMM = 70;
    w.GratingOrder = 1;
    // An odd size puts the centre on a whole pixel, (100, 50). The mouse at (130, 90) is then 30
    // and 40 pixels away, which makes 50.
    w.LiveLaserImage->resize(201, 101);
    w.LiveLaserImageScale = 0.5;
    const double pitch = w.Instrument->LaserCamera()->PixelPitch();
    w.LiveLaserImageMouseMove(QPoint(100 + 30, 50 + 40));  // 50 view pixels from the centre
    // The sine is 0.04445, so the cotangent below is about 22.5. The 50 view pixels at scale 0.5
    // are 100 camera pixels, and the expected distance is 100 times the pitch times that factor.
    const double sine = 70 * 6.35e-4;
    EXPECT_NEAR(w.DistanceToCamera->text().toDouble(), 50 / 0.5 * pitch * std::sqrt(1 / (sine * sine) - 1), 1e-9);
    // Order 0 makes the sine zero, so there is no distance to compute and the earlier text must
    // go.
    w.GratingOrder = 0;  // no such order: nothing to show
    w.LiveLaserImageMouseMove(QPoint(130, 90));
    EXPECT_TRUE(w.DistanceToCamera->text().isEmpty());
    // The order goes back to 1 before the mouse moves, so the zero scale is the one thing left
    // that can keep the text empty.
    w.LiveLaserImageScale = 0;  // nothing drawn yet: the read-out stays
    w.GratingOrder = 1;
    w.LiveLaserImageMouseMove(QPoint(130, 90));
    EXPECT_TRUE(w.DistanceToCamera->text().isEmpty());
}

// The bars count in tenths of a percent of the logarithmic exposure range: position 500 is 50
// percent and 700 is 70.
TEST_F(AcqLiveViewsTest, ExposureBarsSetTheCameraTheHintAndTheSetting) {
    TAcqForm& w = Open();
    TPlateCamera& plate = *w.Instrument->PlateCamera;
    w.PlateExposure->setValue(500);
    EXPECT_NEAR(plate.PercentLogExposure(), 50, 0.1);
    EXPECT_EQ(w.PlateExposure->toolTip(), FloatToText(plate.Exposure()));
    EXPECT_EQ(TIniFile(IniName()).ReadInteger("Main", "PlateExposure", 0), 500);
    w.Instrument->DefaultPlateExposurePosition = 300;
    // A double click on the plate view brings the bar back to the default position, and the
    // setting in the file follows it.
    QTest::mouseDClick(w.LivePlateImage, Qt::LeftButton);
    EXPECT_EQ(w.PlateExposure->value(), 300);
    EXPECT_EQ(TIniFile(IniName()).ReadInteger("Main", "PlateExposure", 0), 300);
    w.LaserExposure->setValue(700);
    EXPECT_NEAR(w.Instrument->LaserCamera()->PercentLogExposure(), 70, 0.1);
    w.SaveExposureBtn->click();
    EXPECT_EQ(TIniFile(IniName()).ReadInteger("Main", "DefaultLaserExposurePosition", 0), 700);
    // Saving leaves the plate's default at 300, the position its bar has at that moment.
    EXPECT_EQ(w.Instrument->DefaultPlateExposurePosition, 300);
}

TEST_F(AcqLiveViewsTest, AFractionThatIsNoNumberIsStoredAndShowsTheConversionErrorOnce) {
    TAcqForm& w = Open();
    // AutoExposureFraction is a global shared with other tests, so its value is kept here and put
    // back at the end.
    const float before = AutoExposureFraction;
    TScriptedDialogs boxes({mrOk});
    w.AutoexpFraction->setText("ab");
    // Moves the cursor to the end so that the typed key is appended to the text set before it.
    w.AutoexpFraction->end(false);
    QTest::keyClick(w.AutoexpFraction, 'c');
    EXPECT_EQ(TIniFile(IniName()).ReadString("Main", "AutoExpFraction", ""), "abc");
    // One box for two changes of the text: setting "ab" by program raises none, the typed key
    // does.
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_TRUE(boxes.Texts()[0].contains("'abc' is not a valid floating point value"))
        << boxes.Texts()[0].toStdString();
    EXPECT_EQ(AutoExposureFraction, before);
    w.AutoexpFraction->setText("0.6");
    w.AutoexpFraction->end(false);
    QTest::keyClick(w.AutoexpFraction, '5');
    EXPECT_FLOAT_EQ(AutoExposureFraction, 0.65f);
    AutoExposureFraction = before;
}

TEST_F(AcqLiveViewsTest, TheLogKeepsItsLastLinesPastAThousand) {
    TAcqForm& w = Open();
    QStringList lines;
    // One line more than a thousand. The next message cuts the log to its last 500 lines, 502 to
    // 1001, and then adds itself, which gives 501 blocks. The message after that finds the log
    // short again and just adds a line, giving 502.
    for (int i = 1; i <= 1001; ++i) lines << QString::number(i);
    w.LogMemo->setPlainText(lines.join('\n'));
    ASSERT_EQ(w.LogMemo->document()->blockCount(), 1001);
    w.LogMessage("new");
    EXPECT_EQ(w.LogMemo->document()->blockCount(), 501);
    EXPECT_EQ(w.LogMemo->document()->firstBlock().text(), "502");
    EXPECT_EQ(w.LogMemo->document()->lastBlock().text(), "new");
    w.LogMessage("one more");
    EXPECT_EQ(w.LogMemo->document()->blockCount(), 502);
}

}  // namespace
}  // namespace zentrel::test

namespace zentrel::test {
namespace {

using AcqControlsTest = TAcqFormTest;

// Follows each setting from its control to the colony thread's field and to the key in the file.
TEST_F(AcqControlsTest, HDRAndAutoExposureSettingsReachTheColonyThreadAndTheFile) {
    TAcqForm& w = Open();
    TGetColoniesThread& colonies = *w.Instrument->GetColonies;
    const auto ini = [this] { return TIniFile(IniName()); };
    w.HDRExposure->setText("0.2");
    w.HDRExposure->end(false);
    QTest::keyClick(w.HDRExposure, '5');
    EXPECT_DOUBLE_EQ(colonies.HDRExposure, 0.25);
    EXPECT_DOUBLE_EQ(ini().ReadFloat("Main", "HDRExposure", 0), 0.25);
    QTest::keyClick(w.HDRExposure, 'x');  // no number: the thread keeps its value
    EXPECT_DOUBLE_EQ(colonies.HDRExposure, 0.25);
    w.DynamicRange->setCurrentIndex(2);
    // The index was set by program, so the handler is called directly to act as the user's choice.
    w.DynamicRangeClick();
    EXPECT_EQ(colonies.HDRSample, 2);
    EXPECT_EQ(ini().ReadInteger("Main", "DynamicRange", 0), 2);
    {
        TProgrammaticScope filling;  // the program filling the edits changes nothing
        w.HDRDecades->setText("9");
        w.HDRDecadesChange();
    }
    // The value is the one the thread had already; the 9 written inside the scope above never
    // reached it.
    EXPECT_DOUBLE_EQ(colonies.HDRDecades, 4.0);

    w.AutoExposureBox->click();
    EXPECT_TRUE(colonies.UseAutoExposure);
    EXPECT_TRUE(ini().ReadBool("Main", "AutoExposure", false));
    // Checks isHidden rather than isVisible, because a widget whose window is not on show is never
    // visible, whatever its own flag says.
    EXPECT_FALSE(w.MagicNumberBar->isHidden());
    w.AutoExposureBox->click();
    EXPECT_TRUE(w.MagicNumberBar->isHidden());
    ASSERT_EQ(w.AutoExposureAlg->count(), 8);
    EXPECT_EQ(w.AutoExposureAlg->itemText(0), "Histo[255] Diameter");
    EXPECT_EQ(w.AutoExposureAlg->itemText(7), "Average In Red Circle");
    // Another global, kept here and put back at the end for the tests that follow.
    const int method = MagicNumberMethod;
    w.AutoExposureAlg->setCurrentIndex(4);
    w.AutoExposureAlgChange();
    EXPECT_EQ(MagicNumberMethod, 4);
    EXPECT_EQ(ini().ReadInteger("Main", "AutoExposureAlg", 0), 4);
    MagicNumberMethod = method;
}

// The switches are thrown at the instrument, not by clicking, so the buttons have to follow the
// instrument's state.
TEST_F(AcqControlsTest, SwitchesPanelAndPositionBarsShowWhatHappened) {
    TAcqForm& w = Open();
    w.Instrument->Laser(1);
    w.Instrument->PlateLight(1);
    EXPECT_TRUE(w.LaserBtn->isChecked());
    EXPECT_TRUE(w.PlateLightBtn->isChecked());
    EXPECT_FALSE(w.HeaterFanBtn->isChecked());
    w.Instrument->Laser(0);
    EXPECT_FALSE(w.LaserBtn->isChecked());

    const int normal = w.LeftPanel->width();
    w.HideThumbView->click();
    EXPECT_EQ(w.LeftPanel->width(), 20);
    EXPECT_EQ(w.HideThumbView->text(), ">>");
    w.HideThumbView->click();
    EXPECT_EQ(w.LeftPanel->width(), normal);
    EXPECT_EQ(w.HideThumbView->text(), "<<<");

    w.ScrollX->setValue(40);
    // The bars count in motor steps, so the label is the bar's value times the step of its axis.
    EXPECT_EQ(w.LabeX->text(), "X = " + FloatToText(40 * double(w.Instrument->Gear()->XStep())));
    w.ScrollY->setValue(3);
    EXPECT_EQ(w.LabeY->text(), "Y = " + FloatToText(3 * double(w.Instrument->Gear()->YStep())));

    // Both carry the text "P1"; the MIME type alone decides that the first is accepted and the
    // second refused.
    QMimeData plate, other;
    plate.setData(PlateDragMimeType, "P1");
    other.setText("P1");
    EXPECT_TRUE(w.CentralPanelDragOver(&plate));
    EXPECT_FALSE(w.CentralPanelDragOver(&other));
    TAcqForm* sender = nullptr;
    const QMimeData* source = nullptr;
    w.OnDrop = [&](TAcqForm* Sender, const QMimeData* Source) {
        sender = Sender;
        source = Source;
    };
    w.CentralPanelDragDrop(&plate);
    EXPECT_EQ(sender, &w);
    // OnDrop gets the caller's own QMimeData and not a copy, so a handler must not keep the
    // pointer beyond the drop.
    EXPECT_EQ(source, &plate);
}

}  // namespace
}  // namespace zentrel::test
