/*
 * Builds the two live image panels, plate and laser, each as an image with position bars at its
 * edges and a row of buttons and an exposure slider underneath. The helpers create and place one
 * image; BuildLiveViews runs them for both panels and keeps the widgets in the struct's fields,
 * through which the window reaches them. Nothing is connected to signals here. The fields stay
 * null until BuildLiveViews has run.
 */
#include "app/instrument/AcqLiveViews.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/instrument/AcqWidgets.h"

namespace zentrel {

using namespace acq;

namespace {

const QString ExposureHint = QObject::tr("Double Click to set default Exposure");

QLabel* LiveImage(QWidget* parent, const char* name) {
    auto* l = Named(new QLabel(parent), name);
    l->setToolTip(ExposureHint);
    l->setMinimumSize(30, 30);
    // A label normally asks for the size of its pixmap. Ignoring that hint lets the splitters
    // alone set the size, so a large camera frame can't push the panes apart; the minimum of 30
    // still holds.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    l->setStyleSheet(QStringLiteral("background: black"));
    return l;
}

// The image with its vertical position bar beside it and the horizontal one below.
void PlaceImage(QVBoxLayout* column, QLabel* image, QScrollBar* x, QScrollBar* y) {
    y->setOrientation(Qt::Vertical);
    auto* grid = new QGridLayout;
    grid->addWidget(image, 0, 0);
    grid->addWidget(y, 0, 1);
    grid->addWidget(x, 1, 0);
    // All spare height goes to the image row, which leaves the horizontal bar at its own height.
    grid->setRowStretch(0, 1);
    column->addLayout(grid, 1);
}

}  // namespace

// Both panels must come without a layout, because a QWidget accepts only one; a second call on the
// same panels would not lay them out again.
void TAcqLiveViews::BuildLiveViews(QWidget* livePlatePanel, QWidget* liveLaserPanel) {
    auto* plate = new QVBoxLayout(livePlatePanel);
    plate->setContentsMargins(0, 0, 0, 0);
    LivePlateImage = LiveImage(livePlatePanel, "LivePlateImage");
    ScrollX = Bar(livePlatePanel, "ScrollX", 0, 1000, 0);
    ScrollY = Bar(livePlatePanel, "ScrollY", 0, 1000, 0);
    PlaceImage(plate, LivePlateImage, ScrollX, ScrollY);
    auto* plateRow = new QHBoxLayout;
    LivePlateBtn = Toggle(livePlatePanel, "LivePlateBtn", QObject::tr("Live Plate Image"));
    PlateExposure = Track(livePlatePanel, "PlateExposure", 0, 1000, 500, QObject::tr("Exposure Time"));
    plateRow->addWidget(LivePlateBtn);
    plateRow->addWidget(PlateExposure, 1);
    plate->addLayout(plateRow);

    auto* laser = new QVBoxLayout(liveLaserPanel);
    laser->setContentsMargins(0, 0, 0, 0);
    LiveLaserImage = LiveImage(liveLaserPanel, "LiveLaserImage");
    ScrollLaserX = Bar(liveLaserPanel, "ScrollLaserX", 0, 1000, 0);
    ScrollLaserY = Bar(liveLaserPanel, "ScrollLaserY", 0, 1000, 0);
    PlaceImage(laser, LiveLaserImage, ScrollLaserX, ScrollLaserY);
    auto* laserRow = new QHBoxLayout;
    LiveLaserBtn = Toggle(liveLaserPanel, "LiveLaserBtn", QObject::tr("Live scatter image"));
    LaserBtn = Toggle(liveLaserPanel, "LaserBtn", QObject::tr("Laser"));
    Zoom1 = Toggle(liveLaserPanel, "Zoom1", QStringLiteral("1X"));
    Zoom2 = Toggle(liveLaserPanel, "Zoom2", QStringLiteral("2X"));
    Zoom4 = Toggle(liveLaserPanel, "Zoom4", QStringLiteral("4X"));
    auto* zooms = new QButtonGroup(liveLaserPanel);
    // SetZoom only checks the button it wants and relies on this exclusive group to release the
    // other two.
    zooms->setExclusive(true);
    for (QToolButton* z : {Zoom1, Zoom2, Zoom4}) zooms->addButton(z);
    Zoom1->setChecked(true);
    LaserExposure = Track(liveLaserPanel, "LaserExposure", 0, 1000, 500, QObject::tr("Exposure Time"));
    for (QWidget* w : std::initializer_list<QWidget*>{LiveLaserBtn, LaserBtn, Zoom1, Zoom2, Zoom4})
        laserRow->addWidget(w);
    laserRow->addWidget(LaserExposure, 1);
    laser->addLayout(laserRow);
}

}  // namespace zentrel
