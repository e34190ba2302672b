/*
 * Builds the page on which the operator sets colony finding, the plate outline and centring, and
 * on which the selected spots are listed. Four group boxes are stacked in one column, and each
 * control is made under its own name and kept in a pointer of TAcqFindTab. Those pointers are null
 * until BuildFindTab has run, so it must come before anything that reads or connects the controls.
 * Only starting values are set here; the window's set-up and the handlers of TAcqForm take over
 * from there.
 */
#include "app/instrument/AcqFindTab.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/instrument/AcqSizeSpin.h"
#include "app/instrument/AcqWidgets.h"

namespace zentrel {

using namespace acq;

namespace {

// A plate size in camera pixels, from 10 up to the maximum.
QSpinBox* SizeSpin(QWidget* parent, const char* name, int maximum, int value) {
    // The range must be set before the value: a new spin box ends at 99 and would cut a start of
    // 800 down to that.
    auto* spin = Named(new TAcqSizeSpin(parent), name);
    spin->setRange(10, maximum);
    spin->setValue(value);
    return spin;
}

// A bar with the label that shows its position on its right.
QHBoxLayout* WithLabel(QScrollBar* bar, QLabel* label) {
    // The minimum width reserves room for the number, so the bar does not change its length as the
    // digits grow from 0 to 255.
    label->setMinimumWidth(30);
    auto* row = new QHBoxLayout;
    // The stretch of 1 gives the bar all the width the label leaves over.
    row->addWidget(bar, 1);
    row->addWidget(label);
    return row;
}

}  // namespace

// The group boxes belong to the page and the controls to their boxes, so Qt deletes them with the
// page; the members only point to them and must not be deleted or used after it.
void TAcqFindTab::BuildFindTab(QWidget* page) {
    auto* column = new QVBoxLayout(page);
    auto* find = Named(new QGroupBox(QObject::tr("Colonies"), page), "FindGroup");
    auto* f = FormOf(find);
    Threshold = Bar(find, "Threshold", 0, 255, 75);
    // The text repeats the bar's start of 75, because no handler is connected yet to fill it. A
    // new start value has to be entered in both places; the same holds for the centring thresholds
    // below.
    Thresholdlabel = Named(new QLabel(QStringLiteral("75"), find), "Thresholdlabel");
    f->addRow(QObject::tr("Threshold for PLATE Image"), WithLabel(Threshold, Thresholdlabel));
    MinDiameter = Row(f, QObject::tr("Min Colony Diameter"), Edit(find, "MinDiameter", QStringLiteral("0.5")));
    Maxdiameter = Row(f, QObject::tr("Max Colony Diameter"), Edit(find, "Maxdiameter", QStringLiteral("5.0")));
    Roundness = Row(f, QObject::tr("Roundness"), Edit(find, "Roundness", QStringLiteral("0.5")));
    ApplyBtn = Button(find, "ApplyBtn", QObject::tr("Apply"));
    // There is nothing to apply at first. MaxdiameterKeyDown enables the button on a key press in
    // one of the finding edits, and ApplyBtnClick disables it again.
    ApplyBtn->setEnabled(false);
    f->addRow(ApplyBtn);
    Filter = Check(find, "Filter", QObject::tr("Filter"), true);
    FlatField = Check(find, "FlatField", QObject::tr("FlatField"));
    f->addRow(Filter, FlatField);
    FilterWidth = Row(f, QObject::tr("Filter Width"), Spin(find, "FilterWidth", 0, 200, 20));
    Rank = Row(f, QObject::tr("Rank"), Spin(find, "Rank", 0, 1680, 0));
    RankAveraging = Check(find, "RankAveraging", QObject::tr("RankAveraging"), true);
    f->addRow(RankAveraging);
    ColonyLimit = Row(f, QObject::tr("Max Colony Number"), Spin(find, "ColonyLimit", 0, 1000000, 0));
    // Whole steps stand for tenths: the start of 5 means 0.5, and the range runs from 0.0 to 1.0.
    Goodness = Row(f, QObject::tr("My Goodness Level"), Spin(find, "Goodness", 0, 10, 5));
    column->addWidget(find);

    auto* plate = Named(new QGroupBox(QObject::tr("Plate"), page), "PlateGroup");
    auto* p = FormOf(plate);
    RoundPlate = Check(plate, "RoundPlate", QObject::tr("Round Plate"), true);
    p->addRow(RoundPlate);
    // The starting sizes agree with each other: a radius of 400 makes a round plate 800 pixels
    // across, the same as the starting width and height.
    Radius = Row(p, QObject::tr("Radius"), SizeSpin(plate, "Radius", 500, 400));
    PlateWidth = Row(p, QObject::tr("Plate Width"), SizeSpin(plate, "PlateWidth", 3000, 800));
    PlateHeight = Row(p, QObject::tr("Plate Height"), SizeSpin(plate, "PlateHeight", 3000, 800));
    ThicknessName = Row(p, QObject::tr("Agar"), Named(new QComboBox(plate), "ThicknessName"));
    agarthickness = Row(p, QObject::tr("Agar Thickness"), Edit(plate, "agarthickness", QStringLiteral("0")));
    lensdistance = Row(p, QObject::tr("Lens Distance"), Edit(plate, "lensdistance", QStringLiteral("100")));
    ThiknessCompensation = Check(plate, "ThiknessCompensation", QObject::tr("Thickness Compensation"), true);
    p->addRow(ThiknessCompensation);
    column->addWidget(plate);

    auto* centre = Named(new QGroupBox(QObject::tr("Centring"), page), "CentringGroup");
    auto* c = FormOf(centre);
    CenteringMode = Row(c, QObject::tr("Centering Mode"),
                        Combo(centre, "CenteringMode", {QObject::tr("Bacteria"), QObject::tr("Dots")}, 0));
    // The operator cannot change the mode, but its index, 0 at the start, can still be read.
    CenteringMode->setEnabled(false);
    // Made without Row, so it gets neither a label nor a place in the form. It stays a hidden
    // child of the group box whose text can still be read.
    CenteringFactor = Edit(centre, "CenteringFactor", QStringLiteral("1"));
    CenteringFactor->hide();
    Compensation = Check(centre, "Compensation", QObject::tr("Compensation"));
    Compensation->setEnabled(false);
    c->addRow(Compensation);
    // The start of 25 is also the number MicroscopBoxClick puts back when the microscope is
    // switched off; the two should change together.
    MaxSteps = Row(c, QObject::tr("Max Steps"), Spin(centre, "MaxSteps", 0, 100, 25));
    CenterThresholdLow = Named(new QLabel(QStringLiteral("64"), centre), "CenterThresholdLow");
    CenterThresholdHigh = Named(new QLabel(QStringLiteral("255"), centre), "CenterThresholdHigh");
    // The starts of 64 and 255 already keep low <= high, the rule the two change handlers hold to
    // afterwards.
    CenterThresholdLowscroll = Bar(centre, "CenterThresholdLowscroll", 0, 255, 64);
    CenterThresholdHighScroll = Bar(centre, "CenterThresholdHighScroll", 0, 255, 255);
    c->addRow(QObject::tr("Threshold Low"), WithLabel(CenterThresholdLowscroll, CenterThresholdLow));
    c->addRow(QObject::tr("Threshold High"), WithLabel(CenterThresholdHighScroll, CenterThresholdHigh));
    CenterThresholdCheck = Check(centre, "CenterThresholdCheck", QObject::tr("Show Threshold"), true);
    c->addRow(CenterThresholdCheck);
    UseLaserOffset = Check(centre, "UseLaserOffset", QObject::tr("Use Laser Offset"));
    c->addRow(UseLaserOffset);
    LaserBeamDiameter = Row(c, QObject::tr("laser beam diameter (mm)"),
                            Edit(centre, "LaserBeamDiameter", QStringLiteral("1.2")));
    Grooves = Row(c, QObject::tr("Grooves/mm"), Edit(centre, "Grooves", QStringLiteral("70")));
    // The range begins at 1, so OrderChange can never hand a zero to GratingOrder.
    Order = Row(c, QObject::tr("Order"), Spin(centre, "Order", 1, 5, 1));
    column->addWidget(centre);

    auto* spots = Named(new QGroupBox(QObject::tr("Selected Colonies"), page), "SpotsGroup");
    auto* s = new QVBoxLayout(spots);
    NOF = Named(new QLabel(QStringLiteral("0"), spots), "NOF");
    Table1 = ColonyTable(spots, "Table1");
    Table1->setMinimumHeight(220);
    s->addWidget(NOF);
    s->addWidget(Table1);
    // Only this box has a stretch, so spare height on the page goes to the spot table while the
    // boxes above keep their natural height.
    column->addWidget(spots, 1);
}

}  // namespace zentrel
