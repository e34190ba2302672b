// The calibration's stop window, offscreen: what it disables and enables,
// its button and the close requests it ignores.
#include "cameras/windows/UCalibrationStop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QToolButton>
#include <memory>

#include "platform/FormClass.h"

namespace zentrel {
namespace {

// Shows the stop window over two other top-level windows, one enabled and one disabled beforehand,
// and checks what happens to them and to the abort flag. ShowModalish clears the flag and disables
// the enabled window, the button sets the flag, and HideModalish gives back only what was taken.
// Each test gets a newly created form, which Form() can reach between SetUp and TearDown.
class CalibrationStopTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateStopCalibration();
        Main = std::make_unique<QWidget>();
        Main->setWindowTitle("Instrument");
        Main->show();
        Disabled = std::make_unique<QWidget>();
        Disabled->setEnabled(false);
        Disabled->show();
    }
    void TearDown() override {
        FreeStopCalibration();
        Main.reset();
        Disabled.reset();
    }

    TStopCalibration& Form() { return *StopCalibration(); }

    std::unique_ptr<QWidget> Main, Disabled;
    // Starts out true so that a test can see ShowModalish clear it.
    std::atomic<bool> Abort{true};
};

TEST_F(CalibrationStopTest, ShowingDisablesTheOtherWindowsAndHidingEnablesThoseItDisabled) {
    Form().ShowModalish(Abort);
    EXPECT_FALSE(Abort);
    EXPECT_TRUE(Form().isVisible());
    EXPECT_TRUE(Form().isEnabled());
    // The window blocks the others by disabling them, not through Qt's modality.
    EXPECT_FALSE(Form().isModal());
    EXPECT_FALSE(Main->isEnabled());
    EXPECT_FALSE(Disabled->isEnabled());
    // Just one entry: neither the window disabled beforehand nor the form itself is listed, so
    // hiding cannot enable the wrong one.
    EXPECT_EQ(Form().WindowList.size(), 1);
    EXPECT_EQ(Form().WindowList.first(), Main.get());
    Form().HideModalish();
    EXPECT_FALSE(Form().isVisible());
    EXPECT_TRUE(Main->isEnabled());
    EXPECT_FALSE(Disabled->isEnabled());  // it was disabled before
    EXPECT_TRUE(Form().WindowList.isEmpty());
}

TEST_F(CalibrationStopTest, TheButtonSetsTheFlagAndCloseRequestsAreIgnored) {
    Form().ShowModalish(Abort);
    // close() returns false when the widget refuses the close event.
    EXPECT_FALSE(Form().close());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key at once and needs no focus; a plain QDialog would be rejected by
    // Escape.
    QApplication::sendEvent(&Form(), &escape);
    EXPECT_TRUE(Form().isVisible());
    // A refused close must not count as a wish to stop.
    EXPECT_FALSE(Abort);
    Form().BitBtn1->click();
    EXPECT_TRUE(Abort);
    EXPECT_TRUE(Form().isVisible());  // the calibration ends at its next poll; its owner hides the window
    Form().HideModalish();
}

// "Stop Calibration" on top, without a close button, centred, the picture
// button whole. With ZENTREL_SCREENSHOTS set it is grabbed there.
TEST_F(CalibrationStopTest, IsAnUncloseableDialogOnTopCentredWithItsPictureButton) {
    Form().ShowModalish(Abort);
    // Lets pending layout and move events arrive before the geometry is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(Form().windowTitle(), "Stop Calibration");
    EXPECT_EQ(FormClass(Form()), "TStopCalibration");
    const Qt::WindowFlags flags = Form().windowFlags();
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(Form().BitBtn1->text().isEmpty());
    EXPECT_FALSE(Form().BitBtn1->icon().isNull());
    EXPECT_TRUE(Form().rect().contains(Form().BitBtn1->geometry()));
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // One pixel of slack, since the centre of a rectangle with an even side is rounded to whole
    // pixels.
    EXPECT_LE((Form().frameGeometry().center() - centre).manhattanLength(), 1);
    const QString folder = qEnvironmentVariable("ZENTREL_SCREENSHOTS");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(Form().grab().save(QDir(folder).filePath("calibration-stop.png")));
    }
    Form().HideModalish();
}

}  // namespace
}  // namespace zentrel
