// The camera chooser on the program's camera list: two Basler cameras, the
// PixeLINK camera and the test camera.
#include "cameras/windows/AssignCamerasDLG.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <functional>

#include "CameraWindowsSupport.h"

namespace zentrel {
namespace {

using AssignCamerasTest = test::TCameraWindowsTest;

// Runs SelectCameraSerial; `step` works the dialog once it is shown (it is
// then closed with OK or Cancel). Whether a dialog was shown is recorded.
struct TChooserRun {
    std::function<void(TAssigncams&)> Step;
    bool Ok = true;
    bool Shown = false;

    int Select(const QString& caption, int defaultSerial) {
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [this, &watcher] {
            auto* form = dynamic_cast<TAssigncams*>(QApplication::activeModalWidget());
            if (!form) return;
            watcher.stop();
            Shown = true;
            if (Step) Step(*form);
            (Ok ? form->Button1 : form->Button2)->click();
        });
        watcher.start(0);
        return SelectCameraSerial(caption, defaultSerial);
    }
};

TEST_F(AssignCamerasTest, WithoutCamerasTheDefaultComesBackAndNoDialogShows) {
    TChooserRun run;
    EXPECT_EQ(run.Select("Plate Camera", 4711), 4711);  // no camera list at all
    StartVideoDevice();
    EXPECT_EQ(run.Select("Laser Camera", -5), -5);  // an empty one
    EXPECT_FALSE(run.Shown);
}

struct TChooserCase {
    const char* name;
    int defaultSerial;
    int pick;  // index to pick, -1: keep the preselection
    bool ok;
    QString preselected;
    int result;
};

TEST_F(AssignCamerasTest, PreselectsTheDefaultOrTheFirstAndAnswersThePick) {
    Start();
    const QStringList serials{"40123456", "40123457", "714001234", "0"};
    const TChooserCase cases[] = {
        {"default listed, OK", 714001234, -1, true, "714001234", 714001234},
        {"default not listed, OK", 999, -1, true, "40123456", 40123456},
        {"another pick, OK", 40123456, 1, true, "40123456", 40123457},
        {"the test camera, OK", 40123457, 3, true, "40123457", 0},
        {"Cancel", 714001234, 0, false, "714001234", -1},
    };
    for (const TChooserCase& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList items;
        QString preselected, label;
        TChooserRun run{[&](TAssigncams& form) {
                            for (int i = 0; i < form.Camera->count(); ++i) items << form.Camera->itemText(i);
                            preselected = form.Camera->currentText();
                            label = form.Label1->text();
                            if (c.pick >= 0) form.Camera->setCurrentIndex(c.pick);
                        },
                        c.ok};
        EXPECT_EQ(run.Select("Microscop Camera", c.defaultSerial), c.result);
        EXPECT_TRUE(run.Shown);
        EXPECT_EQ(items, serials);
        EXPECT_EQ(preselected, c.preselected);
        EXPECT_EQ(label, "Microscop Camera");
    }
}

// The dialog readable: its caption, the label and list above the buttons,
// the buttons side by side. With ZENTREL_SCREENSHOTS set it is grabbed there.
TEST_F(AssignCamerasTest, DialogShowsReadably) {
    Start();
    TChooserRun run{[](TAssigncams& form) {
                        EXPECT_EQ(form.windowTitle(), "Assing Cameras");
                        EXPECT_FALSE(form.busy);
                        EXPECT_LE(form.Label1->geometry().bottom(), form.Camera->geometry().top());
                        EXPECT_LE(form.Camera->geometry().bottom(), form.Button1->geometry().top());
                        EXPECT_LE(form.Button1->geometry().right(), form.Button2->geometry().left());
                        EXPECT_GE(form.Camera->width(),
                                  form.Camera->fontMetrics().horizontalAdvance("714001234"));
                        const QString folder = qEnvironmentVariable("ZENTREL_SCREENSHOTS");
                        if (!folder.isEmpty()) {
                            EXPECT_TRUE(form.grab().save(QDir(folder).filePath("camera-assignment.png")));
                        }
                    },
                    false};
    EXPECT_EQ(run.Select("Plate Camera", int(test::ColourPlateSerial)), -1);
}

}  // namespace
}  // namespace zentrel
