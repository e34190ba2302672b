#pragma once
// The find-colonies dialog ("Find Colonies", modal): the operator picks the
// detection threshold of a plate's colony finder and sees at once, painted
// red on the plate image, which pixels it takes as colonies. Every run
// leaves the plate with one sample per spot found, its former samples kept
// in its backup. One instance lives for the whole run; main thread only.

#include "imaging/spots/CommonClasses.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QScrollBar;

namespace zentrel {

class TPlate;

class TFindColonies : public QDialog {
public:
    explicit TFindColonies(QWidget* parent = nullptr);

    // False at once for no plate; else keeps the plate (not owned), runs
    // Find and shows the window modally: true when closed with "Set".
    bool Execute(TPlate* aPlate);
    // Detection with the scroll bar's threshold and the preview; nothing for
    // no plate.
    void Find(TPlate* aPlate);

    QLabel* Image;
    QScrollBar* Threshold;
    QLabel* lbl;
    QPushButton* Button1;
    TPlate* Plate = nullptr;
    TSpotList SpotList;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// The program-wide window, made after the hidden main window and freed after
// the message loop; FindColonies() raises EAssertionFailed outside that time.
void CreateFindColonies();
void FreeFindColonies();
TFindColonies& FindColonies();

}  // namespace zentrel
