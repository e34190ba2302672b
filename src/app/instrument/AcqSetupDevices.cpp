// Set-up of the instrument window, second half: status bar, switches, the
// database, serial ports, the model's calibration page, high dynamic range,
// options and the microscope panorama.

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QStatusBar>

#include "app/instrument/AcqForm.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/LaserCamera.h"
#include "cameras/application/PlateCamera.h"
#include "cameras/drivers/VideoDevice.h"
#include "core/services/DefaultIniFile.h"
#include "core/services/Syslogger.h"
#include "core/text/FileHelpers.h"
#include "database/constants/Constants1.h"
#include "database/storage/MainDB.h"
#include "devices/instrument/Device.h"
#include "devices/io/USimplePort.h"
#include "platform/NumberText.h"

namespace zentrel {

namespace {

QString CameraTypeName(TCustomCamera* camera) {
    return camera && camera->Cam() ? camera->Cam()->CameraType() : QStringLiteral("None");
}

}  // namespace

// Steps 18 to 20: status bar, the log's first line, everything switched off,
// the laser beam.
void TAcqForm::SetupStatusAndSwitches() {
    BindInstrumentEvents();
    Progress->setParent(StatusPanels[0]);
    StatusBarDrawPanel(0);
    LogIfStarted(Instrument->DeviceName() + " Started");
    Instrument->PlateLight(0);
    Instrument->Laser(0);
    Instrument->HeaterFan(0);
    Settings().Load("Main", "LaserBeamDiameter");
    if (TLaserCamera* laser = Instrument->LaserCamera())
        laser->SetLaserDiameter(LaserBeamDiameter->text().toDouble());
    LogIfStarted("LaserCamera: " + CameraTypeName(Instrument->LaserCamera()));
    LogIfStarted("PlateCamera: " + CameraTypeName(Instrument->PlateCamera.get()));
}

// Step 21: the application database named by the label; an alarm when it
// cannot be reached.
void TAcqForm::SetupDatabase() {
    if (MainDB().Connect(DBLabel->text())) return;
    DangerButton->setToolTip(tr("Default Database Is NOT Set or Connection is lost"));
    DangerButton->show();
}

// Step 22: the port pickers, the robot line and the hotel box.
void TAcqForm::SetupPorts() {
    const QStringList ports = ListComPorts();
    const std::pair<QComboBox*, const char*> pickers[] = {{MotorPortPicker, "MotorPort"},
                                                          {RelayPortPicker, "RelayPort"},
                                                          {HeaterPortPicker, "HeaterPort"},
                                                          {BiomekPortPicker, "BiomekPort"}};
    for (const auto& [picker, key] : pickers) {
        const QSignalBlocker quiet(picker);
        picker->clear();
        picker->addItems(ports);
        picker->setCurrentIndex(ports.indexOf(Settings().Read("Main", key).toString()));
    }
    Settings().Load("Main", "Biomek");
    Settings().Load("Cytomat", "Cytomat");
    CytomatBtn->setVisible(CytomatOn->isChecked());
    BiomekLabel->setText(QStringLiteral("Cytomat"));
    if (Biomek->isChecked()) {
        BiomekPort = std::make_unique<TSimplePort>(BiomekPortPicker->currentText());
        BiomekPort->OnReply = [this](const QString& str) { BiomekReply(str); };
        BiomekLabel->setText(QStringLiteral("Biomek"));
    }
    Settings().Load("Main", "ColonyLimit");
    Settings().Load("Main", "ExternalLaser");
}

// Step 25: only the calibration page of the instrument's stage kind.
void TAcqForm::SetupModelTabs() {
    const bool rotary = IsRotaryModel(Instrument->GetGizmoType());
    QWidget* hidden = rotary ? BigVelmarTab : MiniVelmarTab;
    ServicePages->setTabVisible(ServicePages->indexOf(hidden), false);
    ServicePages->setCurrentWidget(rotary ? MiniVelmarTab : BigVelmarTab);
}

// Step 26: high dynamic range into the colony thread and its controls.
void TAcqForm::SetupHDR() {
    TGetColoniesThread& colonies = *Instrument->GetColonies;
    colonies.HDRSample = Settings().Read("Main", "DynamicRange").toInt();
    colonies.HDRExposure = Settings().Read("Main", "HDRExposure").toDouble();
    colonies.HDRDecades = Settings().Read("Main", "HDRDecades").toDouble();
    TProgrammaticScope quiet;
    DynamicRange->setCurrentIndex(colonies.HDRSample);
    HDRExposure->setText(FloatToText(colonies.HDRExposure));
    HDRDecades->setText(FloatToText(colonies.HDRDecades));
}

// Steps 27 to 31: calibration, grating, laser offset, chart, alarms, cache,
// imaging profiles, companion camera program.
void TAcqForm::SetupOptions() {
    Settings().Load("Main", "ShortCalibration");
    GroovesPerMM = Grooves->text().toInt();
    GratingOrder = Order->value();
    Settings().Load("Main", "UseLaserOffset");
    if (TLaserCamera* laser = Instrument->LaserCamera()) laser->UseCenterOffset = UseLaserOffset->isChecked();
    Settings().Load("Main", "ShowPlot");
    QStringList addresses;
    if (ConfigFile) ReadStringsFromIni(*ConfigFile, "emails", "emails", addresses);
    {
        // Filling the list is no edit of the operator's to write back.
        TProgrammaticScope programmatic;
        emails->setPlainText(addresses.join('\n'));
    }
    Settings().Load("Main", "MapTo255Type");
    if (TLaserCamera* laser = Instrument->LaserCamera())
        laser->SetMapTo255(static_cast<TMapTo255Type>(std::max(0, Mapto255box->currentIndex())));
    ReadCheckBox(ClearCytomatCache);
    ReadCheckBox(UseCache);
    ListProfiles();
    Settings().Load("Main", "CameraApp");
    Settings().Load("Main", "CameraOutputDir");
}

// Step 32: the microscope and its panorama grid.
void TAcqForm::SetupMicroscope() {
    Settings().Load("Microscop", "MicroscopBox");
    Settings().Load("Microscop", "Panorama");
    TPanoramaData grid;
    const std::pair<QLineEdit*, double*> edits[] = {{XStart, &grid.XStart}, {XStep, &grid.XStep},
                                                    {XEnd, &grid.XEnd},     {YStart, &grid.YStart},
                                                    {YStep, &grid.YStep},   {YEnd, &grid.YEnd}};
    for (const auto& [edit, value] : edits) *value = edit->text().toDouble();
    if (ConfigFile) {
        try {
            grid.LoadFromIni("Microscop", *ConfigFile);
        } catch (const std::exception& error) {
            LogIfStarted(QString::fromUtf8(error.what()));
        }
    }
    PanoramaDir = grid.PanoramaDir;
    for (const auto& [edit, value] : edits) edit->setText(FloatToText(*value));
}

}  // namespace zentrel
