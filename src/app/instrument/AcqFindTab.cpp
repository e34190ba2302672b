#include "app/instrument/AcqFindTab.h"

#include <QGroupBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/instrument/AcqWidgets.h"

namespace zentrel {

using namespace acq;

void TAcqFindTab::BuildFindTab(QWidget* page) {
    auto* column = new QVBoxLayout(page);
    auto* find = Named(new QGroupBox(QObject::tr("Colonies"), page), "FindGroup");
    auto* f = FormOf(find);
    Threshold = Row(f, QObject::tr("Threshold"), Bar(find, "Threshold", 0, 255, 75));
    MinDiameter = Row(f, QObject::tr("Min Diameter"), Edit(find, "MinDiameter", QStringLiteral("0.5")));
    Maxdiameter = Row(f, QObject::tr("Max Diameter"), Edit(find, "Maxdiameter", QStringLiteral("5.0")));
    Roundness = Row(f, QObject::tr("Roundness"), Edit(find, "Roundness", QStringLiteral("0.5")));
    Filter = Check(find, "Filter", QObject::tr("Filter"), true);
    f->addRow(Filter);
    FilterWidth = Row(f, QObject::tr("Filter Width"), Spin(find, "FilterWidth", 0, 200, 20));
    Rank = Row(f, QObject::tr("Rank"), Spin(find, "Rank", 0, 100, 0));
    RankAveraging = Check(find, "RankAveraging", QObject::tr("Rank Averaging"), true);
    f->addRow(RankAveraging);
    ColonyLimit = Row(f, QObject::tr("Colony Limit"), Spin(find, "ColonyLimit", 0, 100000, 0));
    Goodness = Row(f, QObject::tr("My Goodness Level"), Spin(find, "Goodness", 0, 10, 5));
    column->addWidget(find);

    auto* plate = Named(new QGroupBox(QObject::tr("Plate"), page), "PlateGroup");
    auto* p = FormOf(plate);
    RoundPlate = Check(plate, "RoundPlate", QObject::tr("Round Plate"), true);
    p->addRow(RoundPlate);
    Radius = Row(p, QObject::tr("Radius"), Spin(plate, "Radius", 0, 100000, 400));
    PlateWidth = Row(p, QObject::tr("Plate Width"), Spin(plate, "PlateWidth", 0, 100000, 800));
    PlateHeight = Row(p, QObject::tr("Plate Height"), Spin(plate, "PlateHeight", 0, 100000, 800));
    ThicknessName = Row(p, QObject::tr("Agar"), Named(new QComboBox(plate), "ThicknessName"));
    agarthickness = Row(p, QObject::tr("Agar Thickness"), Edit(plate, "agarthickness", QStringLiteral("0")));
    lensdistance = Row(p, QObject::tr("Lens Distance"), Edit(plate, "lensdistance", QStringLiteral("100")));
    ThiknessCompensation = Check(plate, "ThiknessCompensation", QObject::tr("Thickness Compensation"), true);
    p->addRow(ThiknessCompensation);
    column->addWidget(plate);

    auto* centre = Named(new QGroupBox(QObject::tr("Centring"), page), "CentringGroup");
    auto* c = FormOf(centre);
    CenteringMode = Row(c, QObject::tr("Mode"), Combo(centre, "CenteringMode", {QObject::tr("Bacteria")}, 0));
    MaxSteps = Row(c, QObject::tr("Max Steps"), Spin(centre, "MaxSteps", 1, 1000, 25));
    CenterThresholdLowscroll = Row(c, QObject::tr("Low"), Bar(centre, "CenterThresholdLowscroll", 0, 255, 64));
    CenterThresholdHighScroll = Row(c, QObject::tr("High"), Bar(centre, "CenterThresholdHighScroll", 0, 255, 255));
    CenterThresholdCheck = Check(centre, "CenterThresholdCheck", QObject::tr("Threshold"), true);
    c->addRow(CenterThresholdCheck);
    UseLaserOffset = Check(centre, "UseLaserOffset", QObject::tr("Use Laser Offset"));
    c->addRow(UseLaserOffset);
    LaserBeamDiameter = Row(c, QObject::tr("Beam Diameter"), Edit(centre, "LaserBeamDiameter", QStringLiteral("1.2")));
    Grooves = Row(c, QObject::tr("Grooves"), Spin(centre, "Grooves", 0, 10000, 1000));
    Order = Row(c, QObject::tr("Order"), Spin(centre, "Order", 0, 10, 1));
    column->addWidget(centre);

    auto* spots = Named(new QGroupBox(QObject::tr("Selected Colonies"), page), "SpotsGroup");
    auto* s = new QVBoxLayout(spots);
    NOF = Named(new QLabel(QStringLiteral("0"), spots), "NOF");
    Table1 = ColonyTable(spots, "Table1");
    Table1->setMinimumHeight(220);
    s->addWidget(NOF);
    s->addWidget(Table1);
    column->addWidget(spots, 1);
}

}  // namespace zentrel
