// The hidden main window's set-up: the instrument configuration of the main
// settings file, each instrument's stage, instrument object, cameras and
// window, the plate hotel, the front panel, and the last steps after the
// instruments have started.

#include <exception>

#include "app/shell/Pictures.h"
#include "app/shell/StealthForm.h"
#include "cameras/drivers/CameraList.h"
#include "core/services/DefaultIniFile.h"
#include "core/services/ErrorMessages.h"
#include "core/services/Syslogger.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "devices/io/FintekGPIO.h"
#include "devices/stages/Pelsora.h"
#include "devices/stages/PelsoraMotors.h"
#include "devices/stages/baby/Baby.h"
#include "devices/stages/vxm/VXM.h"
#include "devices/windows/GizmoSelector.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"

namespace zentrel {

namespace {

const QString Gizmo = QStringLiteral("Gizmo");

// An old key's number moves to its new key; the old key goes.
void MoveOldKey(TIniFile& ini, const QString& oldSection, const QString& oldKey, const QString& newKey) {
    // Makes the move happen once: on the next start the old key is gone and the new key is left
    // alone. While the old key exists, its number replaces whatever the new key holds.
    if (!ini.ValueExists(oldSection, oldKey)) return;
    ini.WriteString(Gizmo, newKey, QString::number(ini.ReadInteger(oldSection, oldKey, -1)));
    ini.DeleteKey(oldSection, oldKey);
}

// The message with the messages of the exceptions nested in it.
QString FullText(const std::exception& e) {
    QString text = QString::fromUtf8(e.what());
    try {
        // Does nothing when no exception is nested, which ends the recursion. "Open failed"
        // wrapping "no link" gives "Open failed no link"; a nested object that is not a
        // std::exception adds no text.
        std::rethrow_if_nested(e);
    } catch (const std::exception& inner) {
        text += " " + FullText(inner);
    } catch (...) {
    }
    return text;
}

// Without a camera list the result is null, and AddCameras passes that null on to the instrument's
// create method.
TVideoDevice* Camera(uint32_t Serial) { return CameraList() ? CameraList()->GetCamera(Serial) : nullptr; }

uint32_t Serial(int value) { return static_cast<uint32_t>(value); }

}  // namespace

QString InstrumentFolder() { return ConfigPath(); }

std::unique_ptr<TGizmo> StageForModel(uint8_t Model, TIniFile* ConfigFile) {
    switch (Model) {
    case 2: return std::make_unique<TVXM>(ConfigFile);
    case 3: return std::make_unique<TBaby1>(ConfigFile);
    case 4: return std::make_unique<TBaby2>(ConfigFile);
    case PelsoraModel: return std::make_unique<TPelsora>(ConfigFile);
    default: return std::make_unique<TGizmo>(ConfigFile);
    }
}

// The order matters. Old keys move before FirstModel and the later readers look for the new ones;
// the hotel is made before the windows, which bind to it as they are shown; the pictures and the
// protocol pane exist before the first window takes them.
void TStealth::FormCreate() {
    Pictures = std::make_unique<TPictures>();
    Protocol = new TProtocol(this);
    // Taken before NoGizmoMode may be set below. A start that ends without a known model therefore
    // still counts as having devices enabled: missing cameras are reported and a configured second
    // instrument is still made.
    FDevicesEnabled = !NoGizmoMode;
    LogIfStarted(QStringLiteral("Zentrel Started"));
    ReadInstrumentKeys();
    MigrateOldKeys();
    FModel = FirstModel();
    if (MainIniFile().ReadBool(QStringLiteral("Cytomat"), QStringLiteral("Cytomat"), false)) SetCytomat(true);
    ReadSecondInstrument();
    if (FModel == GizmoUnknown || FModel == GizmoNone) NoGizmoMode = true;
    ReadCameraSerials();
    CreateFirstInstrument();
    if (FDevicesEnabled && FModel2 != GizmoUnknown) CreateSecondInstrument();
    if (FOptions.Splash) delete FOptions.Splash.data();
    LogIfStarted("Fintek ID: " + QString::number(GetGpioChipID()));
    StartTimeLapses();
}

void TStealth::ReadInstrumentKeys() {
    const TIniFile& ini = MainIniFile();
    InstrumentID = ini.ReadString(Gizmo, QStringLiteral("DeviceID"), InstrumentID);
    InstrumentRobotID = ini.ReadInteger(Gizmo, QStringLiteral("RobotID"), InstrumentRobotID);
}

void TStealth::MigrateOldKeys() {
    TIniFile& ini = MainIniFile();
    MoveOldKey(ini, Gizmo, QStringLiteral("GizmoType"), QStringLiteral("GizmoModel"));
    MoveOldKey(ini, Gizmo, QStringLiteral("GizmoType2"), QStringLiteral("GizmoModel2"));
    const QString pixelink = QStringLiteral("pixelink");
    // Unlike the model keys above, a camera key already in place wins, and the old pixelink key
    // then stays in the file.
    if (!ini.ValueExists(Gizmo, QStringLiteral("PlateCameraID")))
        MoveOldKey(ini, pixelink, QStringLiteral("scancamera"), QStringLiteral("PlateCameraID"));
    if (!ini.ValueExists(Gizmo, QStringLiteral("LaserCameraID")))
        MoveOldKey(ini, pixelink, QStringLiteral("snapcamera"), QStringLiteral("LaserCameraID"));
}

// An unknown model opens the stage chooser once; still unknown, model 0.
uint8_t TStealth::FirstModel() {
    if (!FDevicesEnabled) return GizmoUnknown;
    TIniFile& ini = MainIniFile();
    const auto read = [&ini] { return StrToGizmoModel(ini.ReadString(Gizmo, "GizmoModel", "Unknown")); };
    uint8_t model = read();
    if (model == GizmoUnknown) {
        // The chooser's own result is not used; the file is read again, so what counts is the
        // model it wrote there.
        FOptions.SelectGizmo ? FOptions.SelectGizmo(ini) : SelectGizmo(ini);
        model = read();
    }
    if (model != GizmoUnknown) return model;
    ShowMessage(QStringLiteral("Can not find out a device model!!!"));
    return GizmoNone;
}

void TStealth::ReadSecondInstrument() {
    if (!FDevicesEnabled) {
        FDeviceName = QStringLiteral("No Device");
        // The unknown model keeps the set-up from making a second instrument.
        FModel2 = GizmoUnknown;
        FDeviceName2.clear();
        return;
    }
    const TIniFile& ini = MainIniFile();
    FDeviceName = ini.ReadString(Gizmo, QStringLiteral("DeviceName"), ExeBase());
    // A missing key gives the program's base name; this covers a key that is present but empty,
    // which would otherwise lead to a settings file named just ".ini".
    if (FDeviceName.isEmpty()) FDeviceName = QStringLiteral("Nameless");
    FModel2 = StrToGizmoModel(ini.ReadString(Gizmo, QStringLiteral("GizmoModel2"), QStringLiteral("gmUnknown")));
    FDeviceName2 = ini.ReadString(Gizmo, QStringLiteral("DeviceName2"), QString());
}

void TStealth::ReadCameraSerials() {
    TIniFile& ini = MainIniFile();
    // Writes back what it read, so that a missing key appears in the settings file with 0, ready
    // to be filled in.
    const auto readBack = [&ini](const char* key) {
        const int value = ini.ReadInteger(Gizmo, key, 0);
        ini.WriteInteger(Gizmo, key, value);
        return value;
    };
    FPlateCameraID = Serial(readBack("PlateCameraID"));
    FLaserCameraID = Serial(readBack("LaserCameraID"));
    // -1 means no microscope camera is wanted, and CreateFirstInstrument then skips it without a
    // message. The key is read, and so written back, just for model 2 with at least three cameras
    // listed.
    FMicroscopCameraID = FModel == 2 && CameraList() && CameraList()->Count() >= 3 ? readBack("MicroscopCameraID") : -1;
    // Without a key of its own the second instrument takes the first one's plate camera, while its
    // laser camera falls back to serial 0.
    FPlateCameraID2 = Serial(ini.ReadInteger(Gizmo, QStringLiteral("PlateCameraID2"), int(FPlateCameraID)));
    FLaserCameraID2 = Serial(ini.ReadInteger(Gizmo, QStringLiteral("LaserCameraID2"), 0));
    if (!FDeviceName2.isEmpty() && FModel2 == GizmoUnknown) {
        ShowMessage(QStringLiteral("Unknown Second Device Model...Ignored"));
        FDeviceName2.clear();
    }
}

std::unique_ptr<TGizmo> TStealth::MakeStage(uint8_t Model, TIniFile* ConfigFile, int Number) {
    // Uncalibrated motors are announced, but the stage is made all the same.
    if (Model == PelsoraModel && MotorsNotConfigured()) {
        LogIfStarted(QStringLiteral("Motors are not calibrated!!!"));
        ShowMessage(QStringLiteral("Device %1: Motors are not calibrated!!!").arg(Number == 1 ? 'A' : 'B'));
    }
    std::unique_ptr<TGizmo> stage = FOptions.MakeStage ? FOptions.MakeStage(Model, ConfigFile)
                                                       : StageForModel(Model, ConfigFile);
    if (Model == PelsoraModel) {
        stage->OnGetBaton = [this](TGizmo* Expector) { return Baton.GetBaton(Expector); };
        stage->OnReleaseBaton = [this](TGizmo* Holder) { Baton.ReleaseBaton(Holder); };
    }
    if (stage->Connected) return stage;
    // Destroys the unconnected stage before the base stage is made on the same settings file;
    // assigning directly would have both alive for a moment. The baton handlers set above go with
    // it.
    stage.reset();
    stage = std::make_unique<TGizmo>(ConfigFile);
    ShowError(QStringLiteral("Device #%1 is not connected!").arg(Number));
    return stage;
}

// Report: whether a camera without a serial, or an error, is reported.
void TStealth::AddCameras(TDevice& Instrument, int Number, uint32_t PlateSerial, uint32_t LaserSerial, bool Report) {
    const struct {
        uint32_t Serial;
        bool (TDevice::*Create)(TVideoDevice*);
        const char* Missing;
        const char* Failed;
    } cameras[] = {{PlateSerial, &TDevice::CreatePlateCamera, "No Plate Camera", "Plate Camera "},
                   {LaserSerial, &TDevice::CreateLaserCamera, "No Scatter Camera", "Laser Camera "}};
    for (const auto& c : cameras) {
        // The try block is inside the loop, so a plate camera that throws does not keep the laser
        // camera from being made.
        try {
            if (!(Instrument.*c.Create)(Camera(c.Serial)) && Report)
                ShowError(QStringLiteral("Device #%1: ").arg(Number) + c.Missing);
        } catch (const Exception& e) {
            if (Report) ShowError(QStringLiteral("Device %1: ").arg(Number) + c.Failed + e.Message() + " " + FullText(e));
        }
    }
}

void TStealth::CreateFirstInstrument() {
    try {
        const QString fileName = InstrumentFolder() + FDeviceName + ".ini";
        // Declared before the instrument so that, if a later step throws, the stage that uses the
        // file object is destroyed first. It stays null when the device name leads to the main
        // settings file, whose existing object is then used.
        std::unique_ptr<TIniFile> own;
        TIniFile* ini = &MainIniFile();
        if (fileName != MainIniFile().FileName()) ini = (own = std::make_unique<TIniFile>(fileName)).get();
        auto instrument = std::make_unique<TDevice>(MakeStage(FModel, ini, 1));
        AddCameras(*instrument, 1, FPlateCameraID, FLaserCameraID, FDevicesEnabled);
        if (FMicroscopCameraID != -1 && !instrument->CreateMicroscopCamera(Camera(Serial(FMicroscopCameraID))) &&
            FDevicesEnabled)
            ShowError(QStringLiteral("Device #1: No Microscop Camera"));
        TAcqForm* window = TAcqForm::CreateNew(Handle(), std::move(instrument), FOptions.WindowOptions);
        own.release();  // the window frees it
        ShowInstrumentWindow(window);
        Protocol->DockInto(window->ProjectPanel);
    } catch (const Exception& e) {
        ShowError("Device 1 : " + e.Message());
    }
}

void TStealth::CreateSecondInstrument() {
    try {
        // Both sides of the two-sided instrument use one plate camera, whatever PlateCameraID2
        // says.
        if (FModel2 == PelsoraModel) FPlateCameraID2 = FPlateCameraID;
        // Equal names would put both instruments on one settings file. "Reader" and "reader" count
        // as equal, and the second then uses "Reader2.ini".
        if (FDeviceName2.compare(FDeviceName, Qt::CaseInsensitive) == 0) FDeviceName2 = FDeviceName + "2";
        auto own = std::make_unique<TIniFile>(InstrumentFolder() + FDeviceName2 + ".ini");
        auto instrument = std::make_unique<TDevice>(MakeStage(FModel2, own.get(), 2));
        AddCameras(*instrument, 2, FPlateCameraID2, FLaserCameraID2, true);
        // Without a parent widget, as window 1: a window whose parent is this
        // never-shown window would not paint. This window frees it all the same.
        TAcqForm* window = TAcqForm::CreateNew(Handle(), std::move(instrument), FOptions.WindowOptions);
        own.release();  // the window frees it
        ShowInstrumentWindow(window);
        if (FModel2 != PelsoraModel || !FOptions.MakeRemote) return;
        TAcqForm* sideA = DeviceList.Window(0);
        TAcqForm* sideB = DeviceList.Window(1);
        // If the first instrument failed, the second window is at index 0 and there is no side B.
        // The throw is reported below as a Device 2 error, and the window already shown stays
        // open.
        if (!sideA || !sideB) throw Exception(QStringLiteral("The front panel has no window for side B"));
        Remote = FOptions.MakeRemote(*this, *sideA, *sideB);
    } catch (const Exception& e) {
        ShowError("Device 2 : " + e.Message());
    }
}

void TStealth::ShowInstrumentWindow(TAcqForm* Window) {
    // The place in the list is the instrument's index: FormDragDrop uses it to pick the protocol
    // line and the panel side, so the first instrument must be added first.
    Add(Window);
    Window->Instruments = &DeviceList;
    Window->ProtocolPane = Protocol;
    Window->OnCytomatSwitch = [this](bool On) { SetCytomat(On); };
    // SetCytomat binds the windows listed when it runs; a hotel made earlier in the set-up has to
    // be bound to this later window here.
    if (Cytomat) {
        Window->BindCytomat(Cytomat.get());
        Window->BindCytomat(*Cytomat);
    }
    TGizmo* stage = Window->Instrument->Gear();
    // Asks the stage itself and not the configured model, because MakeStage may have put the base
    // stage in its place.
    if (stage && stage->Model() == PelsoraModel) Baton.RegisterWindow(stage, Window->Handle());
    Window->show();
    Window->OnDrop = [this](TAcqForm* Sender, const QMimeData* Source) { FormDragDrop(Sender, Source); };
    Window->OnProtocolBarcode = [this] {
        // Tested at each call: the pane is docked inside the first window and is destroyed with
        // it, while another window may still send barcodes.
        if (Protocol) Protocol->WMBarcode(0, 0);
    };
}

// A time-lapse run that was on when the program last stopped goes on.
void TStealth::StartTimeLapses() {
    for (TAcqForm* w : DeviceList.Windows()) w->EnableLapseTimer(w->LapseInfo.TestMode);
}

}  // namespace zentrel
