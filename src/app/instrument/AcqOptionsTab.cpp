/*
 * Fills the options page with three group boxes from top to bottom: plate image, instrument and
 * e-mail alarms. Each control is created inside its box, kept in a field of the struct for the
 * window to use, and then placed in the box's layout. No settings are read and no signals
 * connected here, so the controls hold just their starting values afterwards.
 */
#include "app/instrument/AcqOptionsTab.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "app/instrument/AcqWidgets.h"

namespace zentrel {

using namespace acq;

void TAcqOptionsTab::BuildOptionsTab(QWidget* page) {
    auto* column = new QVBoxLayout(page);
    auto* image = Named(new QGroupBox(QObject::tr("Plate Image"), page), "ImageGroup");
    auto* i = new QVBoxLayout(image);
    Colorify = Check(image, "Colorify", QObject::tr("Colorify"));
    Invert = Check(image, "Invert", QObject::tr("Raw Plate Image"));
    PositiveImage = Check(image, "PositiveImage", QObject::tr("Positive Image"));
    PositiveImage->setToolTip(QObject::tr("For New Calibration Plate"));
    HideColonies = Check(image, "HideColonies", QObject::tr("Hide Colonies"));
    PlateRawImage = Button(image, "PlateRawImage", QObject::tr("Take Raw Image"));
    // The element type is spelled out because the list mixes check boxes and a push button, from
    // which the compiler could not deduce a common pointer type.
    for (QWidget* w : std::initializer_list<QWidget*>{Colorify, Invert, PositiveImage, HideColonies, PlateRawImage})
        i->addWidget(w);
    column->addWidget(image);

    auto* run = Named(new QGroupBox(QObject::tr("Instrument"), page), "InstrumentGroup");
    auto* r = FormOf(run);
    // The range has to include 0, which stands for never switching off.
    LaserTimeOut = Row(r, QObject::tr("Laser Off After (min)"), Spin(run, "LaserTimeOut", 0, 60, 5));
    PlateLightTimeout = Row(r, QObject::tr("Plate Light Off After (min)"), Spin(run, "PlateLightTimeout", 0, 60, 5));
    ExternalLaser = Check(run, "ExternalLaser", QObject::tr("External Laser"));
    NoGizmo = Check(run, "NoGizmo", QStringLiteral("NoGizmo"));
    CytomatOn = Check(run, "CytomatOn", QObject::tr("Cytomat"));
    // A row added without a label spans both columns of the form.
    for (QWidget* w : std::initializer_list<QWidget*>{ExternalLaser, NoGizmo, CytomatOn}) r->addRow(w);
    ConnectDBBtn = Button(run, "ConnectDBBtn", QObject::tr("Database Options"));
    r->addRow(ConnectDBBtn);
    // A form row takes a single field, so the edit and its button share a nested layout, with the
    // edit taking the spare width.
    auto* analyst = new QHBoxLayout;
    Analyst = Edit(run, "Analyst", QString());
    SetAnalyst = Button(run, "SetAnalyst", QStringLiteral(">>"));
    analyst->addWidget(Analyst, 1);
    analyst->addWidget(SetAnalyst);
    r->addRow(QObject::tr("Analyst"), analyst);
    UseCamera = Check(run, "UseCamera", QObject::tr("Use Camera"));
    r->addRow(UseCamera);
    CameraApp = Row(r, QObject::tr("Camera App Path"), Edit(run, "CameraApp", QString()));
    CameraOutputDir = Row(r, QObject::tr("Output Directory"), Edit(run, "CameraOutputDir", QString()));
    column->addWidget(run);

    auto* alarms = Named(new QGroupBox(QObject::tr("E-mail Alarms"), page), "EmailGroup");
    auto* a = new QVBoxLayout(alarms);
    emails = Named(new QPlainTextEdit(alarms), "emails");
    emails->setPlaceholderText(QObject::tr("One address a line"));
    TestEmails = Button(alarms, "TestEmails", QObject::tr("Test Emails"));
    a->addWidget(emails, 1);
    a->addWidget(TestEmails);
    // The stretch hands the page's spare height to this box, and the one above hands it on to the
    // address list; the other two boxes keep their natural height.
    column->addWidget(alarms, 1);
}

}  // namespace zentrel
