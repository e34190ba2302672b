#pragma once
// TStopCalibration, the abort window shown while a calibration runs:
// "Stop Calibration", a dialog on top of the others, centred on the screen,
// with one picture button (BitBtn1) that sets the abort flag the calibration
// polls. It has no close button and ignores close requests; the calibration
// ends at its next poll of the flag and the window is hidden by its owner.
//
// ShowModalish disables every other top-level window of the program (kept
// in WindowList) without a modal loop; HideModalish enables them again.
//
// Made once by CreateStopCalibration at start-up, freed by
// FreeStopCalibration; StopCalibration() is the window between the two.
// Main thread only.

#include <QDialog>
#include <QList>
#include <QPointer>
#include <atomic>

class QToolButton;

namespace zentrel {

class TStopCalibration : public QDialog {
public:
    explicit TStopCalibration(QWidget* parent = nullptr);

    // Keeps aAbort's address, clears it, disables the other top-level
    // windows and shows this one.
    void ShowModalish(std::atomic<bool>& aAbort);
    // Sets the kept flag.
    void BitBtn1Click();
    // Enables the kept windows again and hides this one.
    void HideModalish();

    std::atomic<bool>* Abort = nullptr;
    QList<QPointer<QWidget>> WindowList;
    QToolButton* BitBtn1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

void CreateStopCalibration();
void FreeStopCalibration();
TStopCalibration* StopCalibration();

}  // namespace zentrel
