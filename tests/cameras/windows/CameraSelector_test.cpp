// The camera selector on the program's camera list: duties read from and
// written to the settings, flips and rotation applied to the drivers and
// seen in the preview, the preview of the world's cameras.
#include "cameras/windows/CameraSel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <map>

#include "CameraWindowsSupport.h"
#include "cameras/drivers/TestCamera.h"

namespace zentrel {
namespace {

// Works the selector window as a user would and compares three places after each step: the
// settings file, the driver in the camera list and the preview picture. Pick shows the window and
// chooses a camera; settings a test wants seen are written before that, because choosing the
// camera is what reads them. After setting an index in a list the tests call its change handler
// themselves, while a click on a box runs its handler. The picture is renewed by calling
// TimerTimer, so a change shows only after another tick.
const QString Gizmo = QStringLiteral("Gizmo");

class CameraSelectorTest : public test::TCameraWindowsTest {
protected:
    void SetUp() override {
        test::TCameraWindowsTest::SetUp();
        Start();
    }
    // The window goes first, while the things the base class set up for it still exist.
    void TearDown() override {
        Form.reset();
        test::TCameraWindowsTest::TearDown();
    }
    // The window shown (which fills its camera list) with the camera picked.
    TCameraSelector& Pick(uint32_t serial) {
        // One window serves the whole test, so a reference from an earlier Pick stays valid and
        // shows the newly picked camera.
        if (!Form) Form = std::make_unique<TCameraSelector>();
        // Showing refills the camera list, so the window has to be visible before the serial is
        // looked up.
        if (!Form->isVisible()) Form->show();
        const int index = Form->Camera->findText(QString::number(serial));
        // findText gives -1 for a serial that is not listed.
        EXPECT_GE(index, 0) << serial;
        Form->Camera->setCurrentIndex(index);
        Form->CameraChange();
        return *Form;
    }
    static void Keys(const std::map<QString, QString>& keys) {
        for (const auto& [key, value] : keys) MainIniFile().WriteString(Gizmo, key, value);
    }
    // The default text tells a missing key from one that is present but empty.
    static QString Key(const QString& key) { return MainIniFile().ReadString(Gizmo, key, "<none>"); }

    std::unique_ptr<TCameraSelector> Form;
};

TEST_F(CameraSelectorTest, ShowsTheCaptionsAndTheListedCameras) {
    TCameraSelector& form = Pick(test::MonoPlateSerial);
    EXPECT_EQ(form.windowTitle(), "Camera Selector");
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    QStringList duties, cameras;
    for (int i = 0; i < form.Duty->count(); ++i) duties << form.Duty->itemText(i);
    for (int i = 0; i < form.Camera->count(); ++i) cameras << form.Camera->itemText(i);
    EXPECT_EQ(duties, QStringList({"Idle", "Plate Image Camera Device #1", "Scatter Image Camera Device #1",
                                   "Microscop Camera Device #1", "Plate Image Camera Device #2",
                                   "Scatter ImageCamera Device#2", "Microscop Camera Device #2"}));
    EXPECT_EQ(cameras, QStringList({"40123456", "40123457", "714001234", "0"}));
    EXPECT_EQ(form.FlipVertical->text(), "Flip Vertical");
    EXPECT_EQ(form.FlipHorizontal->text(), "Flip Horizontal");
    EXPECT_EQ(form.Rotate90->text(), "Turn 90 degrees");
    EXPECT_EQ(form.Timer->interval(), 500);
}

// One row: the keys written beforehand, the serial picked and the duty text expected for it.
struct TDutyCase {
    const char* name;
    std::map<QString, QString> keys;
    uint32_t camera;
    const char* duty;
};

TEST_F(CameraSelectorTest, ACameraShowsTheFirstDutyWhoseKeyHoldsItsSerial) {
    // The order of the duties decides, not that of the keys: 40123457 stands under
    // MicroscopCameraID and PlateCameraID2, and the microscope duty is listed earlier. Camera 0
    // matches the first missing key, since that reads as 0; once PlateCameraID is filled,
    // LaserCameraID is the next one missing. The "x" in the last row must not read as 0, or camera
    // 0 would get that duty.
    const TDutyCase cases[] = {
        {"no key names it", {}, test::PixelinkSerial, "Idle"},
        {"LaserCameraID2", {{"LaserCameraID2", "714001234"}}, test::PixelinkSerial, "Scatter ImageCamera Device#2"},
        {"first of two",
         {{"MicroscopCameraID", "40123457"}, {"PlateCameraID2", "40123457"}},
         test::ColourPlateSerial,
         "Microscop Camera Device #1"},
        {"text that is no serial", {{"PlateCameraID", "40123456x"}, {"LaserCameraID", "abc"}}, test::MonoPlateSerial,
         "Idle"},
        {"a missing key reads 0", {}, 0, "Plate Image Camera Device #1"},
        {"the next missing key", {{"PlateCameraID", "40123456"}}, 0, "Scatter Image Camera Device #1"},
        {"no key is missing",
         {{"PlateCameraID", "1"}, {"LaserCameraID", "x"}, {"MicroscopCameraID", "1"}, {"PlateCameraID2", "1"},
          {"LaserCameraID2", "1"}, {"MicroscopCameraID2", "1"}},
         0,
         "Idle"},
    };
    for (const TDutyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the keys of the row before, which would otherwise decide this one.
        for (const TCameraDuty& duty : CameraDuties) MainIniFile().DeleteKey(Gizmo, duty.Key);
        Keys(c.keys);
        EXPECT_EQ(Pick(c.camera).Duty->currentText(), c.duty);
    }
}

TEST_F(CameraSelectorTest, TheBoxesShowTheCameraKeys) {
    // A camera's keys are made of C, its serial and the setting's name, so each camera has its own
    // set.
    Keys({{"C40123457FlipHor", "1"}, {"C40123457Rotate_90", "1"}, {"C40123456FlipVert", "1"}});
    TCameraSelector& form = Pick(test::ColourPlateSerial);
    EXPECT_TRUE(form.FlipHorizontal->isChecked());
    EXPECT_FALSE(form.FlipVertical->isChecked());
    EXPECT_TRUE(form.Rotate90->isChecked());
    // The same window changes over: all three boxes must flip, so none may keep the state of the
    // camera before.
    Pick(test::MonoPlateSerial);
    EXPECT_FALSE(form.FlipHorizontal->isChecked());
    EXPECT_TRUE(form.FlipVertical->isChecked());
    EXPECT_FALSE(form.Rotate90->isChecked());
}

TEST_F(CameraSelectorTest, ACameraWithoutDutyChangesNothingByItsBoxes) {
    TCameraSelector& form = Pick(test::PixelinkSerial);
    ASSERT_EQ(form.Duty->currentText(), "Idle");
    TVideoDevice* camera = Listed(test::PixelinkSerial);
    const bool flipHor = camera->FlipHor(), flipVert = camera->FlipVert();
    // The whole settings are compared, so a write to an unexpected key would be noticed too.
    const QByteArray before = SettingsBytes();
    for (QCheckBox* box : {form.FlipHorizontal, form.FlipVertical, form.Rotate90}) {
        EXPECT_FALSE(box->isEnabled());
        // Qt ignores click() on a disabled box but still obeys setChecked(), which is how the box
        // gets checked below.
        box->click();
        EXPECT_FALSE(box->isChecked());
        box->setChecked(true);  // as if it had changed: the handlers still refuse
    }
    // Called directly, past the disabled boxes, so the handlers' own check for a duty is what is
    // tested.
    form.FlipHorizontalClick();
    form.FlipVerticalClick();
    form.Rotate90Click();
    EXPECT_EQ(SettingsBytes(), before);
    EXPECT_EQ(camera->FlipHor(), flipHor);
    EXPECT_EQ(camera->FlipVert(), flipVert);
    EXPECT_FALSE(camera->Rotate90());
}

TEST_F(CameraSelectorTest, PickingADutyWritesOnlyThatDutysKey) {
    // The duty about to be picked belongs to the other camera, and this one already holds a later
    // duty.
    Keys({{"PlateCameraID", "40123457"}, {"LaserCameraID", "40123456"}});
    TCameraSelector& form = Pick(test::MonoPlateSerial);
    ASSERT_EQ(form.Duty->currentText(), "Scatter Image Camera Device #1");
    const QByteArray idle = SettingsBytes();
    form.Duty->setCurrentIndex(0);
    form.DutyChange();
    // Choosing "Idle" therefore does not take the camera's serial out of LaserCameraID.
    EXPECT_EQ(SettingsBytes(), idle);  // "Idle" writes nothing

    form.Duty->setCurrentIndex(1);
    form.DutyChange();
    EXPECT_EQ(Key("PlateCameraID"), "40123456");  // the colour camera loses the duty's key
    EXPECT_EQ(Key("LaserCameraID"), "40123456");  // and this camera keeps its earlier one
    for (const char* other : {"MicroscopCameraID", "PlateCameraID2", "LaserCameraID2", "MicroscopCameraID2"})
        EXPECT_EQ(Key(other), "<none>") << other;
    EXPECT_TRUE(form.FlipHorizontal->isEnabled());

    Pick(test::ColourPlateSerial);
    // Its serial was overwritten in PlateCameraID and stands under no other duty.
    EXPECT_EQ(form.Duty->currentText(), "Idle");
    Pick(test::MonoPlateSerial);
    // The camera now stands under both PlateCameraID and LaserCameraID, and the earlier duty is
    // shown.
    EXPECT_EQ(form.Duty->currentText(), "Plate Image Camera Device #1");
}

// The boxes of a camera with a duty: the key written, the driver set at once
// and the next preview changed, for both makers' ways of flipping (the mono
// camera flips in the camera, the colour one in the driver).
TEST_F(CameraSelectorTest, AFlipIsStoredAndMirrorsTheNextPreview) {
    struct TFlipCase {
        uint32_t serial;
        bool horizontal;
    };
    for (const TFlipCase c : {TFlipCase{test::MonoPlateSerial, true}, TFlipCase{test::MonoPlateSerial, false},
                              TFlipCase{test::ColourPlateSerial, true}}) {
        SCOPED_TRACE(testing::Message() << c.serial << (c.horizontal ? " horizontal" : " vertical"));
        TCameraSelector& form = Pick(c.serial);
        // The boxes work only for a camera with a duty; index 4 is the plate duty of device 2.
        form.Duty->setCurrentIndex(4);
        form.DutyChange();
        form.TimerTimer();
        const QImage before = form.Picture();
        ASSERT_FALSE(before.isNull());
        QCheckBox* box = c.horizontal ? form.FlipHorizontal : form.FlipVertical;
        // The test does not assume a starting state, only that the click reverses it.
        const bool was = box->isChecked();
        box->click();
        const QString key = QString("C%1%2").arg(c.serial).arg(c.horizontal ? "FlipHor" : "FlipVert");
        // The old state is passed as the default, so a key that was not written reads as the old
        // state and fails.
        EXPECT_EQ(MainIniFile().ReadBool(Gizmo, key, was), !was);
        TVideoDevice* camera = Listed(c.serial);
        EXPECT_EQ(c.horizontal ? camera->FlipHor() : camera->FlipVert(), !was);
        form.TimerTimer();
        // Exactly one of the two arguments is true, so a flip about the wrong axis is caught as
        // well.
        EXPECT_EQ(form.Picture(), before.mirrored(c.horizontal, !c.horizontal));
        if (c.serial == test::MonoPlateSerial) {
            // This camera mirrors the frame itself, so the world's own picture must already be the
            // mirrored one.
            EXPECT_EQ(form.Picture(), WorldPicture(c.serial));
        }
        // The mono camera comes twice in the list of cases, and its second round should not start
        // with the first flip still on.
        box->click();  // back as it was
    }
}

TEST_F(CameraSelectorTest, TurningABaslerCameraSwapsThePreviewsSides) {
    TCameraSelector& form = Pick(test::MonoPlateSerial);
    form.Duty->setCurrentIndex(1);
    form.DutyChange();
    form.TimerTimer();
    const QSize upright = form.Picture().size();
    // The sides must differ, or the swap to 1280 x 1024 could not be seen.
    ASSERT_EQ(upright, QSize(1024, 1280));
    form.Rotate90->click();
    EXPECT_TRUE(MainIniFile().ReadBool(Gizmo, "C40123456Rotate_90", false));
    EXPECT_TRUE(Listed(test::MonoPlateSerial)->Rotate90());
    // The turn reaches the picture with the next grab.
    form.TimerTimer();
    EXPECT_EQ(form.Picture().size(), upright.transposed());
}

TEST_F(CameraSelectorTest, ShowingRefillsTheListAndRunsThePreviewTimerWhileShown) {
    TCameraSelector& form = Pick(test::PixelinkSerial);
    EXPECT_TRUE(form.Timer->isActive());
    form.hide();
    EXPECT_FALSE(form.Timer->isActive());
    CameraList()->Add(std::make_unique<TTestCamera>(77));
    // A camera added while the window is hidden is not in its list until the next show.
    EXPECT_EQ(form.Camera->findText("77"), -1);
    form.show();
    EXPECT_TRUE(form.Timer->isActive());
    // The four cameras listed at the start and the new one, which comes last.
    EXPECT_EQ(form.Camera->count(), 5);
    EXPECT_EQ(form.Camera->itemText(4), "77");
    EXPECT_EQ(form.Camera->currentText(), "714001234");  // the pick stays
}

TEST_F(CameraSelectorTest, TheTestCameraPreviewsItsRamp) {
    TCameraSelector& form = Pick(0);
    form.TimerTimer();
    const QImage picture = form.Picture();
    ASSERT_EQ(picture.size(), QSize(1024, 1024));  // the list's ROI over a 512 x 512 sensor
    // Two points pin the ramp in the top row: column 0 is black and column 255 is white.
    EXPECT_EQ(qGray(picture.pixel(255, 0)), 255);
    EXPECT_EQ(qGray(picture.pixel(0, 0)), 0);
    EXPECT_EQ(qGray(picture.pixel(600, 600)), 0);  // beyond what the buffers hold
}

TEST_F(CameraSelectorTest, AVanishedCameraKeepsTheLastPictureAndOnlyTheDriverReports) {
    TCameraSelector& form = Pick(test::MonoPlateSerial);
    form.TimerTimer();
    const QImage last = form.Picture();
    ASSERT_FALSE(last.isNull());
    WorldCamera(test::MonoPlateSerial)->Vanish();
    // Leaves only the lines that the next tick causes.
    Log.clear();
    form.TimerTimer();
    EXPECT_EQ(form.Picture(), last);
    // Without this check the loop below would pass on an empty log.
    EXPECT_FALSE(Log.isEmpty());
    for (const QString& line : Log) EXPECT_TRUE(line.contains("40123456")) << line.toStdString();
    // The text is matched as it is logged, without a space before "Try"; the fourth try is
    // reported once for the tick.
    EXPECT_EQ(Errors().filter("Frame was not grabbed. Camera: 40123456Try 4").size(), 1);
}

TEST_F(CameraSelectorTest, TheModuleStartUpMakesOneHiddenWindowAndFreesIt) {
    // This test uses the module's own window, not the fixture's Form, which is not created here.
    EXPECT_EQ(CameraSelector(), nullptr);
    StartCameraSelector();
    ASSERT_NE(CameraSelector(), nullptr);
    EXPECT_FALSE(CameraSelector()->isVisible());
    // A hidden window must not grab from the cameras in the background.
    EXPECT_FALSE(CameraSelector()->Timer->isActive());
    StopCameraSelector();
    EXPECT_EQ(CameraSelector(), nullptr);
}

// The window readable with a preview of the colony plate: the picture beside
// the controls, the texts whole. With ZENTREL_SCREENSHOTS set it is grabbed.
TEST_F(CameraSelectorTest, ShowsThePlatePreviewReadably) {
    Keys({{"PlateCameraID", "40123456"}});
    TCameraSelector& form = Pick(test::MonoPlateSerial);
    form.TimerTimer();
    // The layout has to settle before positions and widths are compared.
    QCoreApplication::processEvents();
    EXPECT_LE(form.Image->geometry().right(), form.Camera->geometry().left());
    EXPECT_LE(form.Camera->geometry().bottom(), form.Duty->geometry().top());
    EXPECT_GE(form.Duty->width(), form.Duty->fontMetrics().horizontalAdvance("Scatter Image Camera Device #1"));
    EXPECT_GE(form.Rotate90->width(), form.Rotate90->sizeHint().width());
    const QImage shown = form.Image->pixmap().toImage();
    ASSERT_FALSE(shown.isNull());
    // The frame is 1024 x 1280, so its height is the side that limits the scaling.
    EXPECT_EQ(shown.height(), form.Image->height());  // a tall frame fills the pane's height
    const QString folder = qEnvironmentVariable("ZENTREL_SCREENSHOTS");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(form.grab().save(QDir(folder).filePath("camera-selector.png")));
    }
}

}  // namespace
}  // namespace zentrel
