#pragma once
// The tool bar above the plate image: the mouse tools (select, cross, hand,
// lasso; one down at a time), the button that removes the lassos and the
// colony counter's button.

class QButtonGroup;
class QFrame;
class QPushButton;
class QToolButton;

namespace zentrel {

// The mouse tool on the plate image.
enum TPlateImageModes { pimDefault, pimCross, pimHand, pimNoose };

struct TAcqPlateTools {
    QToolButton* DefCurBtn = nullptr;
    QToolButton* CrossBtn = nullptr;  // also: a thumbnail click moves the stage to the sample
    QToolButton* HandBtn = nullptr;
    QToolButton* NooseBtn = nullptr;
    QPushButton* NoNooseBtn = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QButtonGroup* PlateToolGroup = nullptr;

    // Builds the tools into the bar (a panel with a horizontal layout).
    void BuildPlateTools(QFrame* bar);
};

}  // namespace zentrel
