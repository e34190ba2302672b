// The hidden main window's set-up: the instrument configuration of the main
// settings file, as a table of cases, and the set-up's further steps.

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <optional>

#include "StealthSupport.h"
#include "app/instrument/AcqForm.h"
#include "app/shell/Pictures.h"
#include "app/panels/ProtocolPane.h"
#include "core/services/DefaultIniFile.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "devices/stages/Pelsora.h"
#include "devices/stages/vxm/VXM.h"

namespace zentrel::test {
namespace {

// What a case expects of a window's stage, told apart by its C++ class alone.
enum class TStageKind { Base, VXM, Pelsora };

// A null stage, or one of a class other than the two tried, counts as Base, so Base in a case only
// says that neither driver is in place.
TStageKind KindOf(TGizmo* stage) {
    if (dynamic_cast<TVXM*>(stage)) return TStageKind::VXM;
    if (dynamic_cast<TPelsora*>(stage)) return TStageKind::Pelsora;
    return TStageKind::Base;
}

// The lines of the simulated instrument a case needs.
enum class TLines { None, Stepper, Drives };

// The rows fill these fields by position, so a field added or moved in the middle shifts the
// values of each row after it. Files and Stages run in parallel, one entry per expected window:
// the test checks the window count against Files alone and then indexes Stages with the same
// number, so both lists must have the same length.
struct TSetupCase {
    const char* Name;
    // A case with TLines::Stepper needs DeviceName here, since the test reads it with at(), which
    // throws for a key that is not there.
    std::map<QString, QString> Keys;  // [Gizmo] of the main settings file
    bool NoGizmo = false;              // [Main] NoGizmoMode before the start
    TLines Lines = TLines::None;
    QString ChooserModel;              // what the stage chooser picks; empty: nothing
    // Expected.
    int ChooserCalls = 0;
    // The count also decides how many mrOk answers are scripted before the set-up runs.
    QStringList Boxes;                 // message boxes, in order
    // Names come without folder and extension: "Twin2" stands for Twin2.ini in the instrument
    // folder, and an empty name for a file called just ".ini".
    QStringList Files;                 // each window's settings file ("*" the main settings file)
    std::vector<TStageKind> Stages;
    bool NoGizmoAfter = false;
    // Each is looked for as "ERROR: " plus this text anywhere in a line, so the start of a message
    // is enough.
    QStringList LoggedErrors;          // error lines logged
    QStringList NotLogged;
};

// Must stay above the table, whose rows copy it while the file's globals are initialised in order
// of definition.
const QString Main = QStringLiteral("*");

// The rows run from top to bottom on one fixture, and files and simulator lines made by one row
// are still there for the next. A new row that needs a port to be missing therefore belongs above
// the rows that add lines.
const TSetupCase SetupCases[] = {
    {"no [Gizmo] section: named after the program, on the main file, the chooser picks nothing",
     {}, false, TLines::None, "", 1, {"Can not find out a device model!!!"}, {Main}, {TStageKind::Base}, true,
     {"Device #1: No Plate Camera", "Device #1: No Scatter Camera"}, {}},
    {"NONE: model 0, no chooser, no-device mode, base stage",
     {{"GizmoModel", "NONE"}, {"DeviceName", "Plain"}}, false, TLines::None, "", 0, {}, {"Plain"},
     {TStageKind::Base}, true, {}, {}},
    {"ORVELA: model 1 on the base stage",
     {{"GizmoModel", "ORVELA"}, {"DeviceName", "Plain"}}, false, TLines::None, "", 0, {}, {"Plain"},
     {TStageKind::Base}, false, {}, {}},
    {"no-device mode: one instrument \"No Device\", no second, no camera reports",
     {{"GizmoModel", "DRUV"}, {"DeviceName", "Plain"}, {"GizmoModel2", "ORVELA"}, {"DeviceName2", "Other"}}, true,
     TLines::None, "", 0, {}, {"No Device"}, {TStageKind::Base}, true, {}, {"No Plate Camera", "not connected"}},
    {"the same name twice in any case: the second file gets a 2",
     {{"GizmoModel", "ORVELA"}, {"DeviceName", "Twin"}, {"GizmoModel2", "ORVELA"}, {"DeviceName2", "tWIN"}}, false,
     TLines::None, "", 0, {}, {"Twin", "Twin2"}, {TStageKind::Base, TStageKind::Base}, false,
     {"Device #2: No Plate Camera"}, {}},
    {"a second model without a name makes the second instrument on \".ini\"",
     {{"GizmoModel", "ORVELA"}, {"DeviceName", "First"}, {"GizmoModel2", "ORVELA"}}, false, TLines::None, "", 0, {},
     {"First", ""}, {TStageKind::Base, TStageKind::Base}, false, {}, {}},
    {"an unknown second model with a name is ignored",
     {{"GizmoModel", "ORVELA"}, {"DeviceName", "First"}, {"GizmoModel2", "NOSUCH"}, {"DeviceName2", "Second"}}, false,
     TLines::None, "", 0, {"Unknown Second Device Model...Ignored"}, {"First"}, {TStageKind::Base}, false, {}, {}},
    {"GizmoType 2 is migrated to a number, which no model has: the chooser runs",
     {{"GizmoType", "2"}, {"DeviceName", "Old"}}, false, TLines::None, "ORVELA", 1, {}, {"Old"}, {TStageKind::Base},
     false, {}, {}},
    // Before any stepper line exists: the driver would find a line by its
    // search.
    {"DRUV without a simulator: reported and replaced by the base stage",
     {{"GizmoModel", "DRUV"}, {"DeviceName", "Bench"}}, false, TLines::None, "", 0,
     {"Error opening motor port ", "Error opening relay port "}, {"Bench"}, {TStageKind::Base}, false,
     {"Device #1 is not connected!"}, {}},
    {"DRUV on the stepper simulator: TVXM",
     {{"GizmoModel", "DRUV"}, {"DeviceName", "Bench"}}, false, TLines::Stepper, "", 0, {}, {"Bench"},
     {TStageKind::VXM}, false, {}, {}},
    {"PELSORA twice on the drive simulators: both sides, sharing the plate camera",
     {{"GizmoModel", "PELSORA"}, {"DeviceName", "SideA"}, {"GizmoModel2", "PELSORA"}, {"DeviceName2", "SideB"},
      {"PlateCameraID", "40123456"}, {"PlateCameraID2", "77"}},
     false, TLines::Drives, "", 0, {}, {"SideA", "SideB"}, {TStageKind::Pelsora, TStageKind::Pelsora}, false, {}, {}},
};

class StealthSetupTest : public TStealthTest {};

// Each pass sets the settings, the recorders and the log mark back, makes the window, compares it
// with the row and frees it. The ASSERT on the window count leaves the whole test, so the rows
// after a wrong count are not run.
TEST_F(StealthSetupTest, InstrumentConfigurations) {
    for (const TSetupCase& c : SetupCases) {
        SCOPED_TRACE(c.Name);
        // Gizmo() only adds or overwrites keys. Without the erase, a GizmoModel2 from an earlier
        // row would give the next row a second instrument.
        MainIniFile().EraseSection("Gizmo");
        MainIniFile().WriteBool("Main", "NoGizmoMode", c.NoGizmo);
        // The global is set along with the key because an earlier row can leave it true, as the
        // NONE row does.
        NoGizmoMode = c.NoGizmo;
        Gizmo(c.Keys);
        // The lines must exist and be named in the instrument's file before Make(), as the set-up
        // opens the stage.
        if (c.Lines == TLines::Stepper) AddStepperLines(c.Keys.at("DeviceName"));
        if (c.Lines == TLines::Drives) AddPelsoraDrives();
        ChooserCalls = 0;
        ChooserModel = c.ChooserModel;
        // The recorded texts pile up over the rows; mid() from this count leaves only the boxes of
        // the present row.
        const int boxesBefore = Dialogs->Texts().size();
        for (int i = 0; i < c.Boxes.size(); ++i) Dialogs->Answer(mrOk);
        MarkLog();
        TStealth& s = Make();
        EXPECT_EQ(ChooserCalls, c.ChooserCalls);
        EXPECT_EQ(Dialogs->Texts().mid(boxesBefore), c.Boxes);
        // Stops here on a wrong count, as the loop below indexes Files and Stages by window
        // number.
        ASSERT_EQ(s.DeviceCount(), c.Files.size());
        for (int i = 0; i < s.DeviceCount(); ++i) {
            TAcqForm* w = s.DeviceList.Window(i);
            const QString expected = c.Files[i] == Main ? MainIniFile().FileName() : InstrumentFile(c.Files[i]);
            EXPECT_EQ(w->ConfigFile->FileName(), expected) << i;
            // Compares the objects, not the paths: a window on the main settings file must use the
            // program's own TIniFile and not a second one opened on the same file.
            EXPECT_EQ(w->ConfigFile == &MainIniFile(), c.Files[i] == Main) << i;
            EXPECT_EQ(KindOf(w->Instrument->Gear()), c.Stages[static_cast<size_t>(i)]) << i;
            EXPECT_TRUE(w->isVisible()) << i;
        }
        EXPECT_EQ(NoGizmoMode.load(), c.NoGizmoAfter);
        for (const QString& error : c.LoggedErrors) EXPECT_TRUE(LoggedLine("ERROR: " + error)) << error.toStdString();
        for (const QString& text : c.NotLogged)
            EXPECT_FALSE(LoggedLine(text)) << text.toStdString() << "\n" << LogLines().join("\n").toStdString();
        if (c.Lines == TLines::Drives) {
            TDevice& a = *s.DeviceList.Window(0)->Instrument;
            TDevice& b = *s.DeviceList.Window(1)->Instrument;
            // The second side keeps its own camera number in the settings even though the plate
            // camera is shared.
            EXPECT_EQ(MainIniFile().ReadInteger("Gizmo", "PlateCameraID2", 0), 77);
            // Either both sides have a plate camera or neither has; the check also holds where no
            // camera is found.
            EXPECT_EQ(a.PlateCamera != nullptr, b.PlateCamera != nullptr);
        }
        // Frees the window before the next pass. Make() builds the new window before it lets go of
        // the old one, so without this two would exist at once.
        Stealth.reset();
    }
}

// GizmoType becomes GizmoModel "1", which is no model's name, so the chooser runs and overwrites
// it with ORVELA. The moved value can thus only be seen on the second instrument, where GizmoType2
// "7" arrives as GizmoModel2 "7".
TEST_F(StealthSetupTest, OldKeysMoveToTheirNewNames) {
    Gizmo({{"GizmoType", "1"}, {"GizmoType2", "7"}, {"DeviceName", "Old"}, {"LaserCameraID", "55"}});
    MainIniFile().WriteInteger("pixelink", "scancamera", 1234);
    MainIniFile().WriteInteger("pixelink", "snapcamera", 99);
    ChooserModel = "ORVELA";
    Make();
    const TIniFile& ini = MainIniFile();
    EXPECT_FALSE(ini.ValueExists("Gizmo", "GizmoType"));
    EXPECT_FALSE(ini.ValueExists("Gizmo", "GizmoType2"));
    EXPECT_EQ(ini.ReadString("Gizmo", "GizmoModel2", ""), "7");
    // No PlateCameraID was written above, so the old scancamera number takes its place and the old
    // key goes.
    EXPECT_EQ(ini.ReadInteger("Gizmo", "PlateCameraID", 0), 1234);
    EXPECT_FALSE(ini.ValueExists("pixelink", "scancamera"));
    // LaserCameraID was there: the old key stays.
    EXPECT_EQ(ini.ReadInteger("Gizmo", "LaserCameraID", 0), 55);
    EXPECT_TRUE(ini.ValueExists("pixelink", "snapcamera"));
}

// The first of two instruments fails to open; the set-up must log it, carry on with the second and
// still set up what belongs to the whole program, the hotel window and the instrument's IDs.
TEST_F(StealthSetupTest, AnInstrumentFileThatCannotBeOpenedLeavesThatInstrumentOut) {
    ASSERT_TRUE(QDir().mkpath(InstrumentFile("Broken")));  // a folder where the file should be
    Gizmo({{"GizmoModel", "ORVELA"}, {"DeviceName", "Broken"}, {"GizmoModel2", "ORVELA"}, {"DeviceName2", "Fine"},
           {"DeviceID", "LAB7"}, {"RobotID", "3"}});
    MainIniFile().WriteBool("Cytomat", "Cytomat", true);
    TStealth& s = Make();
    EXPECT_TRUE(LoggedLine("ERROR: Device 1 : ")) << LogLines().join("\n").toStdString();
    ASSERT_EQ(s.DeviceCount(), 1);
    // Windows are numbered by what was opened, not by the settings: the second configured
    // instrument is window 0 here.
    EXPECT_EQ(s.DeviceList.Window(0)->ConfigFile->FileName(), InstrumentFile("Fine"));
    EXPECT_NE(s.Cytomat, nullptr);
    EXPECT_EQ(s.Cytomat->OwnerHandle, s.Handle());
    EXPECT_EQ(s.DeviceList.Window(0)->CytomatForm, s.Cytomat.get());
    EXPECT_EQ(InstrumentID, "LAB7");
    EXPECT_EQ(InstrumentRobotID, 3);
    // Unchecking "Cytomat" in the window frees the hotel window here.
    s.DeviceList.Window(0)->CytomatOn->click();
    // No message loop runs between the click and this check, so the hotel window must be gone when
    // click() returns.
    EXPECT_EQ(s.Cytomat, nullptr);
    // The instrument window's pointer has to be cleared along with it, or it would point to a
    // freed form.
    EXPECT_EQ(s.DeviceList.Window(0)->CytomatForm, nullptr);
}

TEST_F(StealthSetupTest, TheSetUpLogsItsStartAndTheChipAndEndsTheSplash) {
    Gizmo({{"GizmoModel", "ORVELA"}, {"DeviceName", "Plain"}});
    // Has no parent and is not deleted by the test: the set-up has to end it, which shows in
    // Options.Splash turning null.
    auto* splash = new QWidget;
    splash->show();
    Options.Splash = splash;
    TStealth& s = Make();
    EXPECT_TRUE(Options.Splash.isNull());
    EXPECT_TRUE(LoggedLine("Zentrel Started"));
    EXPECT_TRUE(LoggedLine("Fintek ID: "));
    EXPECT_FALSE(s.isVisible());
    EXPECT_TRUE(s.windowFlags() & Qt::Tool);
    EXPECT_EQ(s.windowTitle(), "Stealth");
    ASSERT_NE(s.Pictures, nullptr);
    // The program-wide accessor must give the very lists this window owns.
    EXPECT_EQ(Pictures(), s.Pictures.get());
    for (int picture : {PictureStart, PictureStop, PictureNormalSize, PictureFullScreen}) {
        EXPECT_EQ(s.Pictures->Icons.Image(picture).size(), QSize(32, 32)) << picture;
        EXPECT_EQ(s.Pictures->LargeIcons.Image(picture).size(), QSize(64, 64)) << picture;
    }
    TAcqForm& w = *s.DeviceList.Window(0);
    ASSERT_NE(s.Protocol, nullptr);
    // The protocol pane is reached through the hidden window but sits inside the first instrument
    // window's project panel.
    EXPECT_TRUE(w.ProjectPanel->isAncestorOf(s.Protocol));
    EXPECT_EQ(w.Instruments, &s.DeviceList);
    EXPECT_FALSE(w.lapsetimer->isActive());
}

}  // namespace
}  // namespace zentrel::test
