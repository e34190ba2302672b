// The window's plate-hotel controls and the hotel's events: the hotel's
// error as an alarm, the question before its scheduler starts, the tool-bar
// button, the "Cytomat" box that frees the hotel window, and the companion
// camera program's path and output folder.

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "app/instrument/AcqForm.h"
#include "core/services/Syslogger.h"
#include "devices/hotelwindows/Cytomat.h"
#include "devices/instrument/Device.h"
#include "platform/Dialogs.h"
#include "platform/MessageNumbers.h"

namespace zentrel {

namespace {

// The program's instrument windows, in the order they were made.
QList<TAcqForm*> InstrumentWindows() {
    QList<TAcqForm*> windows;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* window = dynamic_cast<TAcqForm*>(widget); window && window->Instrument) windows << window;
    std::sort(windows.begin(), windows.end(), [](TAcqForm* a, TAcqForm* b) { return a->Handle() < b->Handle(); });
    return windows;
}

// The plate-image options that should be off in a hotel run, checked in any
// instrument window, with their captions.
struct TCheckedOptions {
    QList<QCheckBox*> Boxes;
    QStringList Captions;
};

TCheckedOptions CheckedRunOptions() {
    TCheckedOptions checked;
    const QList<TAcqForm*> windows = InstrumentWindows();
    for (TAcqForm* window : windows)
        for (QCheckBox* box : {window->Colorify, window->Invert, window->PositiveImage}) {
            if (!box->isChecked()) continue;
            checked.Boxes << box;
            checked.Captions << box->text() +
                                    (windows.size() > 1 ? " (" + window->Instrument->DeviceName() + ")" : QString());
        }
    return checked;
}

}  // namespace

void TAcqForm::ConnectCytomatHandlers() {
    BindMessage(WM_CYTOMATGO, [this](WPARAM w, LPARAM l) { return WMCytomatGo(w, l); });
    BindMessage(WM_NEXTPLATE, [this](WPARAM w, LPARAM l) { return WMNextPlate(w, l); });
    BindMessage(WM_PLATEUNLOADED, [this](WPARAM w, LPARAM l) { return WMPlateUnloaded(w, l); });
    BindMessage(WM_RETURNPLATE, [this](WPARAM w, LPARAM l) { return WMReturnPlate(w, l); });
    BindMessage(WM_PLATELOADED, [this](WPARAM w, LPARAM l) { return WMPlateLoaded(w, l); });
    connect(CytomatBtn, &QPushButton::clicked, this, [this] { CytomatBtnClick(); });
    connect(CytomatOn, &QCheckBox::clicked, this, [this] { CytomatOnClick(); });
    connect(CameraApp, &QLineEdit::textEdited, this, [this] { CameraAppChange(); });
    connect(CameraOutputDir, &QLineEdit::textEdited, this, [this] { CameraOutputDirChange(); });
}

void TAcqForm::CytomatError(const QString& Text) { EmailAlarm(Text, Text); }

void TAcqForm::CytomatBeforeStart(bool& CanStart) {
    const TCheckedOptions checked = CheckedRunOptions();
    if (checked.Captions.isEmpty()) return;
    const QString question = "These options on the Options tab are checked:\r\n\r\n" + checked.Captions.join("\r\n") +
                             "\r\n\r\nThey should be off in a Cytomat run. Uncheck them before starting?\r\n"
                             "No starts with them checked, Cancel does not start.";
    const QString list = checked.Captions.join(", ");
    switch (MessageDlg(question, TMsgDlgType::mtWarning, mbYes | mbNo | mbCancel)) {
    case mrYes:
        for (QCheckBox* box : checked.Boxes) box->click();
        LogIfStarted("Cytomat start: unchecked " + list);
        break;
    case mrNo:
        LogIfStarted("Cytomat start with checked " + list);
        break;
    default:
        CanStart = false;
        LogIfStarted("Cytomat start canceled: checked " + list);
    }
}

void TAcqForm::CytomatBtnClick() {
    if (!CytomatForm) {
        ShowMessage(QStringLiteral("Cytomat is absent"));
        return;
    }
    CytomatForm->show();
    CytomatForm->raise();
    CytomatForm->activateWindow();
}

// Unchecked, the hotel window's owner frees it; checking the box again
// brings it back only at the next start of the program.
void TAcqForm::CytomatOnClick() {
    Settings().Write("Cytomat", "Cytomat", CytomatOn->isChecked());
    if (CytomatOn->isChecked() || !CytomatForm) return;
    BindCytomat(nullptr);
    if (OnCytomatSwitch) OnCytomatSwitch(false);
}

void TAcqForm::CameraAppChange() { Settings().Write("Main", "CameraApp", CameraApp->text()); }

void TAcqForm::CameraOutputDirChange() { Settings().Write("Main", "CameraOutputDir", CameraOutputDir->text()); }

}  // namespace zentrel
