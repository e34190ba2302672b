/*
 * Tests the dialog that detects colonies by a threshold and writes them into the plate as samples.
 * Each change of the threshold runs the detection on the current plate, replaces its samples and
 * repaints the preview; the samples present beforehand go into a backup. Execute runs the dialog
 * modally and tells whether it was closed with the set button.
 */
#include "imaging/windows/FindColonidlg.h"

#include "TestPlates.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

namespace zentrel {
namespace {

// The two blank samples stand for earlier contents of the plate; a backup count of 2 identifies
// them, as the detection finds 4 colonies at threshold 100.
std::unique_ptr<TPlate> DetectablePlate() {
    auto plate = testing::BlobPlate(120, 120, testing::FallingBlobs());
    plate->Parameters.MinDiameter = 0.3;
    plate->Parameters.MaxDiameter = 3.0;
    for (int i = 0; i < 2; ++i) plate->Add(std::make_unique<TSample>());
    return plate;
}

TEST(FindColonies, ExecuteWithoutAPlateAnswersFalseUnshown) {
    TFindColonies dialog;
    EXPECT_FALSE(dialog.Execute(nullptr));
    EXPECT_FALSE(dialog.isVisible());
}

TEST(FindColonies, ClosingOtherThanWithSetAnswersFalseButThePlateIsChanged) {
    for (bool set : {true, false}) {
        TFindColonies dialog;
        dialog.Threshold->setValue(100);
        auto plate = DetectablePlate();
        // Execute blocks in its own event loop, so the closing action is queued first and runs
        // once that loop starts.
        QTimer::singleShot(0, &dialog, [&] { set ? dialog.Button1->click() : dialog.reject(); });
        EXPECT_EQ(dialog.Execute(plate.get()), set);
        // Checked for both ways of closing: rejecting the dialog does not undo the changes to the
        // plate.
        EXPECT_EQ(plate->Parameters.Threshold, 100);
        EXPECT_EQ(plate->Count(), dialog.SpotList.Count());
        EXPECT_GT(plate->Count(), 0);
        ASSERT_NE(plate->GetBackup(), nullptr);
        EXPECT_EQ(plate->GetBackup()->Count(), 2);
    }
}

TEST(FindColonies, EveryThresholdRunsTheDetectionAndBacksUpOnce) {
    TFindColonies dialog;
    auto plate = DetectablePlate();
    dialog.Plate = plate.get();
    dialog.Threshold->setValue(100);
    const int spots = dialog.SpotList.Count();
    EXPECT_EQ(spots, 4);  // the faintest colony stays below 100
    // The brightest colony peaks at 40 + 200 = 240, so a threshold of 255 finds none and empties
    // the plate.
    dialog.Threshold->setValue(255);
    EXPECT_EQ(dialog.lbl->text(), "255");
    EXPECT_EQ(dialog.SpotList.Count(), 0);
    EXPECT_EQ(plate->Count(), 0);
    dialog.Threshold->setValue(100);
    EXPECT_EQ(dialog.SpotList.Count(), spots);
    EXPECT_EQ(plate->Count(), spots);
    // The plate held 2, 4 and then 0 samples before the three runs. A backup renewed on each run
    // would now hold 0 instead of 2.
    EXPECT_EQ(plate->GetBackup()->Count(), 2);
}

TEST(FindColonies, PreviewPaintsTheSpotPixelsRed) {
    TFindColonies dialog;
    auto plate = DetectablePlate();
    dialog.Plate = plate.get();
    // With the label as large as the image, preview pixels match plate pixels: (30, 30) is a
    // colony centre and (5, 5) bare medium.
    dialog.Image->resize(120, 120);
    dialog.Threshold->setValue(100);
    const QImage preview = dialog.Image->pixmap().toImage();
    ASSERT_EQ(preview.size(), QSize(120, 120));
    EXPECT_EQ(QColor(preview.pixel(30, 30)), QColor(Qt::red));
    EXPECT_NE(QColor(preview.pixel(5, 5)), QColor(Qt::red));
}

}  // namespace
}  // namespace zentrel
