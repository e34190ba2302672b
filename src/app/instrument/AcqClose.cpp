// The safety check, the close request, closing with the settings written
// back, and destruction of the instrument window.

#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>

#include "analysis/plates/Plate.h"
#include "app/instrument/AcqForm.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "core/services/DefaultIniFile.h"
#include "core/services/Syslogger.h"
#include "database/servers/Servers.h"
#include "devices/instrument/Device.h"
#include "devices/io/USimplePort.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/NumberText.h"

namespace zentrel {

// True means the caller may go on and the plate's contents may be lost. A missing, saved or empty
// plate needs no question, and in RobotMode or a test lapse none is asked, so no dialog holds up
// the run. Cancel gives false, No gives true.
bool TAcqForm::SafetyCheck() {
    TPlate* plate = Instrument->Plate.get();
    if (!plate || plate->Saved || plate->Count() == 0 || RobotMode || LapseInfo.TestMode) return true;
    const QString question =
        "Plate \"" + plate->PlateName + "\" is not saved. Would you like to save it?";
    switch (MessageDlg(question, TMsgDlgType::mtWarning, mbYes | mbNo | mbCancel)) {
    case mrCancel: return false;
    case mrYes:
        SaveBtnClick();
        // The flag is read after the save, so a save that leaves the plate unsaved counts as a
        // refusal, just like Cancel.
        return plate->Saved;
    default: return true;
    }
}

// Refuses the close until SafetyChecked is set. Each refused attempt posts WM_CLOSEREQUEST and
// returns at once, so the request is handled later from the message queue rather than inside this
// query.
bool TAcqForm::FormCloseQuery() {
    if (SafetyChecked) return true;
    PostMessage(OwnerHandle, WM_CLOSEREQUEST, 0, 0);
    return false;
}

// The settings of the "close" rows, in this order.
void TAcqForm::FormClose() {
    // Set before anything else, because WMCameraFrame drops its frames once this is true.
    Closing = true;
    TGetColoniesThread& colonies = *Instrument->GetColonies;
    // The batch below writes these three values from the thread's fields, so the controls must be
    // copied there first. Text that is no number becomes 0.
    colonies.HDRSample = DynamicRange->currentIndex();
    colonies.HDRExposure = HDRExposure->text().toDouble();
    colonies.HDRDecades = HDRDecades->text().toDouble();
    Settings().Batch(
        [&] {
            TAcqSettings& s = Settings();
            s.Write("Main", "DynamicRange", colonies.HDRSample.load());
            s.Write("Main", "HDRExposure", colonies.HDRExposure.load());
            s.Write("Main", "HDRDecades", colonies.HDRDecades.load());
            const bool maximised = windowState() & Qt::WindowMaximized;
            // Full screen takes precedence over maximised. A window maximised from 800 x 600
            // stores 800 x 600 with state 2, not the size of the screen.
            const QRect bounds = maximised || FullScreen ? (FullScreen ? FSrect : normalGeometry()) : geometry();
            s.Write("MainForm", "WindowState", maximised ? 2 : (windowState() & Qt::WindowMinimized ? 1 : 0));
            s.Write("MainForm", "Left", bounds.x());
            s.Write("MainForm", "Top", bounds.y());
            s.Write("MainForm", "Width", bounds.width());
            s.Write("MainForm", "Height", bounds.height());
            s.Write("MainForm", "LivePlateWidth", LivePlatePanel->width());
            s.Write("MainForm", "TopPanelHeight", TopPanel->height());
            // Without a stage the two speed keys are not written here.
            if (TGizmo* stage = Instrument->Gear()) {
                s.Write("Gizmo", "Speed", stage->XSpeed());
                s.Write("Gizmo", "YSpeed", stage->YSpeed());
            }
            for (const char* key : {"FilterOn", "Width", "Rank", "RankAveraging"}) s.Store("Filter", key);
            for (const char* key : {"Threshold", "minDiameter", "maxDiameter", "Roundness", "CenterThresholdLow",
                                    "CenterThresholdHigh", "CenterThresholdCheck", "CenterThresholdMode", "MaxSteps"})
                s.Store("MainForm", key);
            for (const char* key : {"ThiknessCompensation", "AgarThikness", "LensAgarDistance", "Analyst"})
                s.Store("Main", key);
            s.Store("MainForm", "pageindex");
        },
        true);
    LogIfStarted(Instrument->DeviceName() + " Stopped");
}

void TAcqForm::FormDestroy() {
    if (!Instrument) return;
    Servers().RemoveLabel(DBLabel);
    RemoteControls.Exists = false;
    // Must come before Instrument.reset(), since the number lives in the instrument's colony
    // thread.
    Settings().Write("Main", "MagicNumber", Instrument->GetColonies->MagicNumber.load());
    Settings().Store("Main", "ShortCalibration");
    TIniFile* file = ConfigFile;
    ReleaseDevices();
    Instrument.reset();
    BiomekPort.reset();
    ReleaseRobotSwitch();
    MagicNumberCheck.reset();
    // The shared main ini file is not owned here. Any other file is deleted, and only after the
    // devices, instrument and port have been released.
    if (file != &MainIniFile()) delete file;
    ConfigFile = nullptr;
}

}  // namespace zentrel
