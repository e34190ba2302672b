/*
 * Creates the controls of the service pages and keeps pointers to them in the members of
 * TAcqServiceTab. BuildServiceTab is the entry: it finds the tab widget inside the given page and
 * hands each builder the inner widget of one scroll area. The builders add their rows from top to
 * bottom, so the order of the statements is the order on the screen. The settings table in
 * AcqSettings.cpp finds its controls by the names given here, so renaming such a control means
 * changing both places.
 */
#include "app/instrument/AcqServiceTab.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/instrument/AcqWidgets.h"

namespace zentrel {

using namespace acq;

// The position in this list is what gets saved: the settings table holds AutoExposureAlg as an
// integer, so a stored 3 means Density MSR. Inserting or reordering entries would change the
// meaning of values already saved.
QStringList AutoExposureItems() {
    return {QStringLiteral("Histo[255] Diameter"),     QStringLiteral("Median"),
            QStringLiteral("Mean Sqr Radius(MSR)"),    QStringLiteral("Density MSR"),
            QStringLiteral("Density Scatter Radius"),  QStringLiteral("Average exclude Laser"),
            QStringLiteral("Average include Laser"),   QStringLiteral("Average In Red Circle")};
}

void TAcqServiceTab::BuildServiceTab(QWidget* page) {
    // The page must already contain a tab widget with this object name. Its pages are taken by
    // number, 0 to 5, so their order is fixed too.
    auto* pages = page->findChild<QTabWidget*>(QStringLiteral("ServicePages"));
    // The cast is unchecked, so each page has to be a scroll area that already has its inner
    // widget set.
    auto content = [pages](int i) { return static_cast<QScrollArea*>(pages->widget(i))->widget(); };
    BigVelmarTab = pages->widget(0);
    BigVelmarTab->setObjectName(QStringLiteral("BigVelmarTab"));
    MiniVelmarTab = pages->widget(1);
    MiniVelmarTab->setObjectName(QStringLiteral("MiniVelmarTab"));
    BuildBigVelmar(content(0));
    BuildMiniVelmar(content(1));
    // The layout installs itself on the inner widget, which then owns it. The top alignment keeps
    // the button at the upper edge instead of in the middle of the page.
    Autobtn = Button(content(2), "Autobtn", QObject::tr("Auto"));
    (new QVBoxLayout(content(2)))->addWidget(Autobtn, 0, Qt::AlignTop);
    BuildTestDrive(content(3));
    BuildStaffOnly(content(4));
    BuildCache(content(5));
    // Works on page 3 again, after BuildTestDrive has put its rows there.
    BuildTestSeries(content(3));
}

void TAcqServiceTab::BuildBigVelmar(QWidget* page) {
    auto* f = FormOf(page);
    BuildCalibration(page, f);
    LiveMicroscopBtn = Toggle(page, "LiveMicroscopBtn", QObject::tr("Live Microscope"));
    f->addRow(LiveMicroscopBtn);
    // The starting value matters: MicroscopExposure has no default of its own in the settings
    // table, so a missing key leaves the slider at 500.
    MicroscopExposure = Row(f, QObject::tr("Microscope Exposure"), Track(page, "MicroscopExposure", 0, 1000, 500));
    MicroscopBox = Check(page, "MicroscopBox", QObject::tr("Replace Laser camera with Microscope one"));
    SetPlatePostion = Button(page, "SetPlatePostion", QObject::tr("Set Plate Image Postion"));
    SetLaserPosition = Button(page, "SetLaserPosition", QObject::tr("Set Laser Position"));
    SetMicroscopPositionBtn = Button(page, "SetMicroscopPositionBtn", QObject::tr("Set Microscop Start Position"));
    GotoMicroscop = Button(page, "GotoMicroscop", QObject::tr("Go To Microscop Start Position"));
    Panorama = Check(page, "Panorama", QObject::tr("Panorama"));
    // The element type has to be written out: the list mixes check boxes and buttons, and no
    // common type can be deduced from different pointer types.
    for (QWidget* w : std::initializer_list<QWidget*>{MicroscopBox, SetPlatePostion, SetLaserPosition,
                                                      SetMicroscopPositionBtn, GotoMicroscop, Panorama})
        f->addRow(w);
    // Unlike Panorama, these six fields have no row in the settings table, so TAcqSettings neither
    // loads nor saves the range typed here.
    XStart = Row(f, QObject::tr("X Start"), Edit(page, "XStart", QStringLiteral("0")));
    XStep = Row(f, QObject::tr("X Step"), Edit(page, "XStep", QStringLiteral("3.8")));
    XEnd = Row(f, QObject::tr("X End"), Edit(page, "XEnd", QStringLiteral("30")));
    YStart = Row(f, QObject::tr("Y Start"), Edit(page, "YStart", QStringLiteral("0")));
    YStep = Row(f, QObject::tr("Y Step"), Edit(page, "YStep", QStringLiteral("3.8")));
    YEnd = Row(f, QObject::tr("Y End"), Edit(page, "YEnd", QStringLiteral("35")));
}

// The full calibration: start and stop, its hidden switches, the intensity
// drop and the fit's errors (read only).
void TAcqServiceTab::BuildCalibration(QWidget* page, QFormLayout* f) {
    StartFullCalibration = Button(page, "StartFullCalibration", QObject::tr("Start Calibration"));
    StopBtn = Button(page, "StopBtn", QObject::tr("Stop"));
    // Made without a parent; addRow takes it into the form. The stretch of 1 gives the spare width
    // to Start, while Stop keeps its own size.
    auto* run = new QHBoxLayout;
    run->addWidget(StartFullCalibration, 1);
    run->addWidget(StopBtn);
    f->addRow(run);
    // For this box the tick is more than a starting state: its row in the settings table falls
    // back on the control's present value, so a file without the key leaves it ticked.
    ShortCalibrationChk = Check(page, "ShortCalibrationChk", QObject::tr("Short Calibration"), true);
    Exposurecb = Check(page, "Exposurecb", QObject::tr(" Background Exposure Plate Center"), true);
    DistorsionCB = Check(page, "DistorsionCB", QObject::tr("Distorsion"), true);
    for (QWidget* w : std::initializer_list<QWidget*>{ShortCalibrationChk, Exposurecb, DistorsionCB}) f->addRow(w);
    IntensityDropEdit = Row(f, QObject::tr("Intensity Drop"), Edit(page, "IntensityDropEdit", QStringLiteral("0.5")));
    // A read-only field still takes setText from the program and lets the user select and copy the
    // number.
    const auto result = [page](const char* name) {
        QLineEdit* e = Edit(page, name, QString());
        e->setReadOnly(true);
        return e;
    };
    CalError = Row(f, QObject::tr("Calibration Error"), result("CalError"));
    MaxCalError = Row(f, QObject::tr("Max Calibration Error"), result("MaxCalError"));
    CalibratedRad = Row(f, QObject::tr("Calibrated Radius"), result("CalibratedRad"));
}

void TAcqServiceTab::BuildMiniVelmar(QWidget* page) {
    auto* column = new QVBoxLayout(page);
    SaveExposureBtn = Button(page, "SaveExposureBtn", QObject::tr("Set Camera Exposure Times as Default"),
                             QObject::tr("Adjust Both Cameras"));
    column->addWidget(SaveExposureBtn);
    MiniCalibrationBtn = Button(page, "MiniCalibrationBtn", QObject::tr("Calibrate MINI"));
    column->addWidget(MiniCalibrationBtn);
    auto* results = new QFormLayout;
    // Unlike the helper of the same name in BuildCalibration, this one also adds the captioned row
    // to the inner form.
    const auto result = [page, results](const char* name, const QString& caption) {
        QLineEdit* e = Edit(page, name, QString());
        e->setReadOnly(true);
        return Row(results, caption, e);
    };
    RotationCenterTXT = result("RotationCenterTXT", QObject::tr("Rotation Center"));
    DeviationTxt = result("DeviationTxt", QObject::tr("Deviation"));
    CalibrationPlateAngleTxt = result("CalibrationPlateAngleTxt", QObject::tr("Calibration Plate Angle"));
    // The inner form gets its place only here, below the two buttons. The stretch after it takes
    // the spare height and keeps everything at the top.
    column->addLayout(results);
    column->addStretch(1);
}

void TAcqServiceTab::BuildTestDrive(QWidget* page) {
    auto* f = FormOf(page);
    MotorPortPicker = Row(f, QObject::tr("Motor Port"), Named(new QComboBox(page), "MotorPortPicker"));
    RelayPortPicker = Row(f, QObject::tr("Relay Port"), Named(new QComboBox(page), "RelayPortPicker"));
    HeaterPortPicker = Row(f, QObject::tr("Heater Port"), Named(new QComboBox(page), "HeaterPortPicker"));
    BiomekLabel = Named(new QLabel(QObject::tr("Cytomat"), page), "BiomekLabel");
    BiomekPortPicker = Named(new QComboBox(page), "BiomekPortPicker");
    f->addRow(BiomekLabel, BiomekPortPicker);
    Biomek = Check(page, "Biomek", QObject::tr("Presence"));
    VXMSpeedPrefix = Check(page, "VXMSpeedPrefix", QObject::tr("100% motor power"));
    VXMSpeedPrefix->setToolTip(QObject::tr("By default motors use 70% power. If they skip steps then check this box."));
    MotorConfigBtn = Button(page, "MotorConfigBtn", QObject::tr("Motor Configuration"));
    TestPlateImage = Button(page, "TestPlateImage", QObject::tr("Test Plate Image"));
    for (QWidget* w : std::initializer_list<QWidget*>{Biomek, VXMSpeedPrefix, MotorConfigBtn, TestPlateImage})
        f->addRow(w);
}

void TAcqServiceTab::BuildStaffOnly(QWidget* page) {
    auto* f = FormOf(page);
    // The count of eight rows returns in the labels, the minimum height and the fill loop below,
    // so a new measure has to change all four.
    SnapCenterTable = Named(new QTableWidget(8, 2, page), "SnapCenterTable");
    SnapCenterTable->setHorizontalHeaderLabels({QStringLiteral("X"), QStringLiteral("Y")});
    SnapCenterTable->setVerticalHeaderLabels({QStringLiteral("Current"), QStringLiteral("Best"),
                                              QStringLiteral("Laser"), QStringLiteral("Salesman "),
                                              QStringLiteral("LaserD"), QStringLiteral("Sigma/Asym"),
                                              QStringLiteral("Entropy / R"), QStringLiteral("Intensity1/2")});
    SnapCenterTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    SnapCenterTable->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    SnapCenterTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Makes room for the header and all eight rows, so that the table needs no vertical scroll bar
    // of its own inside the scrolled page. With a header of 24 and rows of 30 pixels the height is
    // 24 + 8 * 30 + 4 = 268.
    SnapCenterTable->setMinimumHeight(SnapCenterTable->horizontalHeader()->sizeHint().height() +
                                      8 * SnapCenterTable->verticalHeader()->defaultSectionSize() + 4);
    // A QTableWidget returns null for a cell that was never given an item. Filling all 16 cells
    // here lets later code set an item's text directly.
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 2; ++col) SnapCenterTable->setItem(row, col, new QTableWidgetItem);
    f->addRow(SnapCenterTable);
    SnapSide = Row(f, QObject::tr("Snap Side"), Edit(page, "SnapSide", QString()));
    SnapSide->setReadOnly(true);
    // Starts at -1, nothing selected. That also stays when the file holds no choice, because the
    // row in the settings table falls back on the present value.
    AutoExposureAlg = Row(f, QObject::tr("Auto Exposure"), Combo(page, "AutoExposureAlg", AutoExposureItems(), -1));
    AutoexpFraction = Row(f, QObject::tr("Fraction"), Edit(page, "AutoexpFraction", QStringLiteral("0.75")));
    // Index 1, the hyperbolic sine, agrees with the default of MapTo255Type in the settings table.
    // The index is what gets saved, so the order of the three entries must stay.
    Mapto255box = Row(f, QObject::tr("Map to 255"),
                      Combo(page, "Mapto255box",
                            {QObject::tr("Linear"), QObject::tr("Hyperbolic sine"), QObject::tr("Logarithm")}, 1));
    DistanceToCamera = Row(f, QObject::tr("Distance to Camera"), Named(new QLabel(page), "DistanceToCamera"));
    LabeX = Named(new QLabel(QStringLiteral("X ="), page), "LabeX");
    LabeY = Named(new QLabel(QStringLiteral("Y ="), page), "LabeY");
    // Both labels share one row: X stands in the caption column and Y in the field column.
    f->addRow(LabeX, LabeY);
    NoCorrection = Check(page, "NoCorrection", QObject::tr("No Distortion Correction"));
    NoBackground = Check(page, "NoBackground", QObject::tr("No Background Correction"));
    f->addRow(NoCorrection);
    f->addRow(NoBackground);
    EditDPI = Row(f, QObject::tr("DPI"), Edit(page, "EditDPI", QStringLiteral("1200")));
    PrintMap = Button(page, "PrintMap", QObject::tr("Print Distortion Map"));
    f->addRow(PrintMap);
    BuildTargets(page, f);
    TestFindColonies = Check(page, "TestFindColonies", QObject::tr("Find Colonies on a Picture File"));
    f->addRow(TestFindColonies);
    PlateImageReps = Row(f, QObject::tr("Plate Image Repetitions"), Edit(page, "PlateImageReps", QStringLiteral("1")));
    PlateGain = Row(f, QObject::tr("Plate Gain"), Edit(page, "PlateGain", QStringLiteral("1")));
    Test1 = Button(page, "Test1", QStringLiteral("Image2Stage"));
    f->addRow(Test1);
    PlateInfo = Row(f, QObject::tr("Plate Image"), Named(new QLabel(QStringLiteral("0,0,0"), page), "PlateInfo"));
    LoadPlateImageBtn = Button(page, "LoadPlateImageBtn", QObject::tr("Load Plate Image"));
    SavePlateImageBtn = Button(page, "SavePlateImageBtn", QObject::tr("Save Plate Image"));
    testfilter = Button(page, "testfilter", QObject::tr("Test Filter"));
    for (QWidget* w : std::initializer_list<QWidget*>{LoadPlateImageBtn, SavePlateImageBtn, testfilter}) f->addRow(w);
}

// The printed calibration and test targets, and the stage position at which
// the plate holder blocks an external laser.
void TAcqServiceTab::BuildTargets(QWidget* page, QFormLayout* f) {
    dotdiam = Row(f, QObject::tr("Dot Diameter (0.1 mm)"), Edit(page, "dotdiam", QStringLiteral("10")));
    PrintRoundCalibrationPlate =
        Button(page, "PrintRoundCalibrationPlate", QObject::tr("Print Round Calibration Plate"));
    PrintRectCalibrationPlate = Button(page, "PrintRectCalibrationPlate", QObject::tr("Print Rect Calibration Plate"));
    PrintRoundTestPlate = Button(page, "PrintRoundTestPlate", QObject::tr("Print Round Test Plate"));
    Fineplate = Button(page, "Fineplate", QObject::tr("Print Fine Calibration Plate"));
    SetEclipseBtn = Button(page, "SetEclipseBtn", QObject::tr("Set Current Plate Holder Position as Laser Eclipse Position"));
    for (QWidget* w : std::initializer_list<QWidget*>{PrintRoundCalibrationPlate, PrintRectCalibrationPlate,
                                                      PrintRoundTestPlate, Fineplate, SetEclipseBtn})
        f->addRow(w);
}

void TAcqServiceTab::BuildCache(QWidget* page) {
    auto* column = new QVBoxLayout(page);
    // ClearCytomatCache starts ticked and UseCache unticked. Both settings rows fall back on the
    // present value, so these states also hold for a file without the keys.
    ClearCytomatCache = Check(page, "ClearCytomatCache", QObject::tr("Clear Cache on Cytomat Start"), true);
    UseCache = Check(page, "UseCache", QObject::tr("UseCache"));
    ClearCacheBtn = Button(page, "ClearCacheBtn", QObject::tr("Clear Cache"));
    ExportCacheBtn = Button(page, "ExportCacheBtn", QObject::tr("Export Cache"));
    for (QWidget* w : std::initializer_list<QWidget*>{ClearCytomatCache, UseCache, ClearCacheBtn, ExportCacheBtn})
        column->addWidget(w);
    column->addStretch(1);
}

}  // namespace zentrel
