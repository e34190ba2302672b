/*
 * Prepares and clears away everything a hidden main window needs in a test, and reads back what it
 * logged. SetUp fills Options with recorders and fixed values; a test then writes settings, adds
 * simulator lines if it needs them and calls Make() last, because the window reads all of this
 * while it is constructed. Log checks see only the lines after the last MarkLog().
 */
#include "StealthSupport.h"

#include <QFile>

#include "core/services/DefaultIniFile.h"
#include "core/services/Syslogger.h"
#include "database/constants/Constants1.h"
#include "database/servers/Servers.h"

namespace zentrel::test {

TStealthTest::TStealthTest() = default;
TStealthTest::~TStealthTest() = default;

void TStealthTest::SetUp() {
    TWindowsDbTest::SetUp();
    // A fatal failure in the base only leaves the base's own SetUp, so it has to be asked for
    // here.
    if (HasFatalFailure()) return;
    Servers().SetSelected(DatabaseNick());
    NoGizmoMode = false;
    Dialogs.emplace();
    Options.SelectGizmo = [this](TIniFile& ini) {
        ++ChooserCalls;
        // False means nothing was picked and leaves the settings untouched.
        if (ChooserModel.isEmpty()) return false;
        ini.WriteString("Gizmo", "GizmoModel", ChooserModel);
        return true;
    };
    Options.StartWatchdog = [this](int seconds) { WatchdogSeconds = seconds; };
    Options.WindowOptions = TAcqFormOptions{[] { return TDateTime(46000.5); }, false};
    Options.HotelOptions.IniFileName = Dir.filePath("Cytomat.ini");
    Options.HotelOptions.StartTimers = false;
}

// The window goes first, while the message box script and the motors it may use still exist; the
// base closes the database last.
void TStealthTest::TearDown() {
    Stealth.reset();
    Dialogs.reset();
    if (FPelsoraStarted) StopPelsoraWorld();
    NoGizmoMode = false;
    TWindowsDbTest::TearDown();
}

void TStealthTest::Gizmo(const std::map<QString, QString>& keys) {
    for (const auto& [key, value] : keys) MainIniFile().WriteString("Gizmo", key, value);
}

QString TStealthTest::InstrumentFile(const QString& name) { return InstrumentFolder() + name + ".ini"; }

void TStealthTest::AddStepperLines(const QString& deviceName) {
    TIniFile ini(InstrumentFile(deviceName));
    ini.WriteString("Main", "MotorPort", Sim.AddStepperLine("motor-" + deviceName).Path());
    ini.WriteString("Main", "RelayPort", Sim.AddRelayLine("relay-" + deviceName).Path());
}

void TStealthTest::AddPelsoraDrives() {
    const std::array<int, 4> start = {-66000, 180000, -73500, 177000};
    // The qualifier is needed: inside the class the plain name finds this method, not the free
    // function.
    test::AddPelsoraDrives(Sim, MainIniFile(), start, Dir.path());
    MainIniFile().WriteInteger("Motors", "Version", 2);
    StartPelsoraMotors({&MainIniFile(), nullptr, {}});
    FPelsoraStarted = true;
}

TStealth& TStealthTest::Make() {
    Stealth = std::make_unique<TStealth>(Options);
    return *Stealth;
}

QStringList TStealthTest::AllLogLines() {
    QFile file(Syslog().LogFileName());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
}

// The mark is a count of non-empty lines, so both reads must split the file in the same way.
QStringList TStealthTest::LogLines() const { return AllLogLines().mid(FLogMark); }

bool TStealthTest::LoggedLine(const QString& text) const {
    for (const QString& line : LogLines())
        if (line.contains(text)) return true;
    return false;
}

int TStealthTest::LogIndex(const QString& text) const {
    const QStringList lines = LogLines();
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(text)) return i;
    return -1;
}

}  // namespace zentrel::test
