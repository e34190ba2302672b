/*
 * Creates the tool buttons, makes the four mouse tools exclude each other and lines everything up
 * in the bar. It must run before the window connects its handlers to these buttons.
 */
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>

#include "app/instrument/AcqPlateTools.h"
#include "app/instrument/AcqWidgets.h"

namespace zentrel {

using namespace acq;

void TAcqPlateTools::BuildPlateTools(QFrame* bar) {
    DefCurBtn = Toggle(bar, "DefCurBtn", QObject::tr("Select"), QObject::tr("Select colonies"));
    CrossBtn = Toggle(bar, "CrossBtn", QObject::tr("Cross"),
                      QObject::tr("Move the laser to the point clicked (Shift+click: to the selected colony)"));
    HandBtn = Toggle(bar, "HandBtn", QObject::tr("Hand"), QObject::tr("Switch colonies between scanned and not scanned"));
    NooseBtn = Toggle(bar, "NooseBtn", QObject::tr("Lasso"), QObject::tr("Lasso: draw around the colonies to scan"));
    NoNooseBtn = Button(bar, "NoNooseBtn", QObject::tr("No Lasso"), QObject::tr("Remove the lassos: scan every colony found"));
    BitBtn1 = Button(bar, "BitBtn1", QObject::tr("Colony Count"));
    PlateToolGroup = new QButtonGroup(bar);
    PlateToolGroup->setExclusive(true);
    // The cast is unchecked, so the bar must already have a QHBoxLayout.
    auto* row = static_cast<QHBoxLayout*>(bar->layout());
    row->setContentsMargins(2, 2, 2, 2);
    for (QToolButton* tool : {DefCurBtn, CrossBtn, HandBtn, NooseBtn}) {
        PlateToolGroup->addButton(tool);
        row->addWidget(tool);
    }
    row->addWidget(NoNooseBtn);
    // The stretch takes the free width and pushes the colony counter to the far end.
    row->addStretch(1);
    row->addWidget(BitBtn1);
    // An exclusive group starts with no button down; from here on exactly one is.
    DefCurBtn->setChecked(true);
}

}  // namespace zentrel
