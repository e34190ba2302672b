// Unattended runs started from outside: the liquid-handling robot on its
// serial line, and the robot-switch program over the instance channel with
// the registered message "VelmarMessage". Both lay a plate on the stage and
// let the window image, scan and save it (the three-in-one run, whose scan
// end saves and ejects as in a hotel run).
//
// The robot's lines, each answered with one line:
//   "GET READY"   the stage goes to the robot's place      -> "OVER"
//   "WAKE UP"                                              -> "AYE SIR"
//   "PLATE<name>" during a run                             -> "GET LOST"
//                 otherwise the plate is named <name>      -> "GOT IT", run
// Anything else is only logged.
//
// A robot run ends when the ejected plate (one without a hotel bay) is at
// the loading place: RobotMode goes off, the laser off, the stage to the
// laser's eclipse position when an external laser is used, and the switch
// program that asked for the run gets (1, 0) back.

#include <QCheckBox>
#include <QComboBox>

#include "analysis/plates/Plate.h"
#include "app/instrument/AcqForm.h"
#include "core/services/Syslogger.h"
#include "database/constants/Constants1.h"
#include "devices/hotelwindows/Cytomat.h"
#include "devices/instrument/Device.h"
#include "devices/io/USimplePort.h"
#include "devices/stages/Gizmo.h"
#include "platform/IniFile.h"
#include "platform/RegisteredMessages.h"

namespace zentrel {

namespace {

const QString PlateLine = QStringLiteral("PLATE");

// The stage's place for the robot: X 0 and Y at the stage's X maximum.
void MoveToRobotPlace(TDevice& Instrument) {
    if (NoGizmoMode) return;
    if (TGizmo* stage = Instrument.Gear()) stage->MoveWait(0, stage->XMax());
}

}  // namespace

void TAcqForm::ConnectRobotHandlers() {
    connect(Biomek, &QCheckBox::clicked, this, [this] { BiomekClick(); });
    connect(BiomekPortPicker, &QComboBox::currentIndexChanged, this, [this] { BiomekPortPickerChange(); });
}

void TAcqForm::SetupRobotSwitch() {
    VelmarMessage = RegisterWindowMessage(QString::fromLatin1(VelmarMessageName));
    // One window answers the switch program: the first that asks.
    if (VelmarMessage == 0 || HasRegisteredMessageHandler(VelmarMessage)) return;
    SetRegisteredMessageHandler(VelmarMessage,
                                [this](WPARAM w, LPARAM l, HWND sender) { return ApplicationMessage(w, l, sender); });
    FOwnsVelmarMessage = true;
}

void TAcqForm::ReleaseRobotSwitch() {
    if (FOwnsVelmarMessage) SetRegisteredMessageHandler(VelmarMessage, {});
    FOwnsVelmarMessage = false;
}

void TAcqForm::BiomekReply(const QString& str) {
    LogIfStarted(str);
    const auto answer = [this](const char* line) {
        if (BiomekPort) BiomekPort->Send(QString::fromLatin1(line));
    };
    if (str == QLatin1String("GET READY")) {
        MoveToRobotPlace(*Instrument);
        answer("OVER");
    } else if (str == QLatin1String("WAKE UP")) {
        answer("AYE SIR");
    } else if (str.startsWith(PlateLine)) {
        if (RobotMode) {
            answer("GET LOST");
            return;
        }
        Plate().PlateName = str.mid(PlateLine.size());
        answer("GOT IT");
        StartCrane();
    }
}

void TAcqForm::StartCrane() {
    if (!CytomatOn->isChecked() || RobotMode) return;
    RobotMode = true;
    if (!(CytomatForm && CytomatForm->RemoteSetPointBox->isChecked())) Instrument->HeaterCoil(1);
    MoveToRobotPlace(*Instrument);
    TPlate& plate = Plate();
    // The robot's plate has no bay: its eject ends the run instead of
    // sending it to the hotel.
    plate.Bay.reset();
    LogIfStarted("Plate " + plate.PlateName + " is out");
    threeinoneClick();
}

LRESULT TAcqForm::ApplicationMessage(WPARAM wParam, LPARAM, HWND Sender) {
    // A run owns the plate: its name and its switch program stay.
    if (RobotMode) {
        LogIfStarted("Robot switch: plate " + QString::number(wParam) + " refused, a robot run is on");
        return 0;
    }
    SwitchHandle = Sender;
    Plate().PlateName = QString::number(wParam);
    StartCrane();
    return 1;
}

void TAcqForm::AbortRobot() {
    RobotMode = false;
    Instrument->Laser(0);
    EclipseLaser();
    const HWND sender = std::exchange(SwitchHandle, 0);
    if (sender != 0 && VelmarMessage != 0) PostMessage(sender, VelmarMessage, 1, 0);
    LogIfStarted("Plate " + Plate().PlateName + ": robot run ended");
}

void TAcqForm::BiomekClick() { Settings().Store("Main", "Biomek"); }

void TAcqForm::BiomekPortPickerChange() {
    if (BiomekPortPicker->currentIndex() < 0) return;
    const QString port = BiomekPortPicker->currentText();
    Settings().Write("Main", "BiomekPort", port);
    if (CytomatForm && CytomatForm->CytomatIniFile) CytomatForm->CytomatIniFile->WriteString("Cytomat", "Port", port);
}

}  // namespace zentrel
