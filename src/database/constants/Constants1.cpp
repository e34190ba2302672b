/*
 * Keeps the program-wide settings and the paths of the run, translates between model numbers and
 * names through one table, and computes the rings of the calibration target. The ring builder
 * reads its spacing and target sizes from the changeable globals at each call, so a new value
 * shows only in rings built afterwards. The path getters give empty strings until StartConstants1
 * has run and again after StopConstants1.
 */
#include "database/constants/Constants1.h"

#include <QDir>
#include <QFileInfo>
#include <array>
#include <cmath>
#include <numbers>

#include "core/services/DefaultIniFile.h"

namespace zentrel {

bool ProgrammaticChange = false;
QString InstrumentID = QStringLiteral("DRUV");
int InstrumentRobotID = 0;
int MagicNumberMethod = 0;
float AutoExposureFraction = 0.9f;
double CalRadius1 = 39;
double CalRadius2 = 71;
double CalRadius3 = 111;
TPlateParametersRecord DefaultPlateParameters{75, 0.5, 5.0, 0.5, true, 20, 0};
double CalDotSpacing = 3.14;
double CalPlateRadius = 42;
double CalPlateWidth = 74.4;
double CalPlateHeight = 116.6;
int CalMaskRadius = 200;
double CalDotRadius = 0.5;
int CalLaserSpotArea = 30000;
int CalPlateSpotArea = 100;
double CalExposureTolerance = 0.005;
bool CalDarkTarget = false;
std::atomic<bool> NoGizmoMode{false};

namespace {

// One row of the table that both name lookups scan, so a model added there is known in both
// directions.
struct TGizmoName {
    uint8_t Model;
    const char* Name;
};

// In the order in which names are compared.
constexpr std::array<TGizmoName, 6> GizmoNames{{
    {1, "ORVELA"}, {2, "DRUV"}, {3, "LOBE1"}, {4, "LOBE2"}, {5, "PELSORA"}, {0, "NONE"}}};

struct TDataFiles {
    QString CytomatIniFileName;
    QString AnalysisDataFolder;
    QString HostsFileName;
    QString ServersFileName;
    QString ModelsFolder;
    QString ProfilesFolder;
};

TDataFiles dataFiles;

// The outer radius of the model's calibration target.
double TargetRadius(uint8_t Model) {
    switch (Model) {
        case 1:
        case 3:
        case 4:
        case 5:
            return CalPlateRadius;
        case 2:
            // The corner is the farthest point of the rectangle: for 74.4 by 116.6 mm this is
            // hypot(37.2, 58.3), about 69.2 mm.
            return std::hypot(CalPlateWidth / 2, CalPlateHeight / 2);
        default:
            return 0;
    }
}

// The folder "<shared documents><program name>/<name>/".
QString SharedProgramFolder(const QString& name) {
    return SharedDocsPath() + ExeBase() + u'/' + name + u'/';
}

}  // namespace

uint8_t StrToGizmoModel(const QString& Name) {
    // Only the given name is raised to capitals, so the names in the table must be written in
    // capitals to be found.
    const QString upper = Name.toUpper();
    for (const TGizmoName& entry : GizmoNames)
        if (upper == QLatin1String(entry.Name)) return entry.Model;
    return GizmoUnknown;
}

QString GizmoModelToStr(uint8_t Model) {
    for (const TGizmoName& entry : GizmoNames)
        if (entry.Model == Model) return QString::fromLatin1(entry.Name);
    return QStringLiteral("UNKNOWN");
}

bool IsRotaryModel(uint8_t Model) { return Model == 3 || Model == 4; }

TDotCircleList CalibrationRings(uint8_t Model, double Radius) {
    // Model 0 and unknown models still have 0 after this; with positive spacing the first bound
    // then exceeds Radius and the list stays empty.
    if (Radius == 0) Radius = TargetRadius(Model);
    TDotCircleList rings;
    // The dot count carries on from ring to ring and is raised before each test, so every ring has
    // at least one dot more than the ring before it.
    int n = 6;
    double r = 0;
    for (;;) {
        const double m = r + CalDotSpacing + 3 * CalDotRadius;
        if (m > Radius) break;
        double R = r;
        do {
            ++n;
            // Neighbours on a circle of n dots lie 2 * R * sin(pi / n) apart, solved here for R.
            // With the initial settings the first ring needs R >= 3.14 + 1.5 = 4.64 mm: 9 dots
            // give 4.59, which is too small, and 10 dots give 5.08, so it gets 10.
            R = CalDotSpacing / (2 * std::sin(std::numbers::pi / n));
        } while (R < m);
        rings.Add({static_cast<float>(R), n});
        r = m;
    }
    return rings;
}

void StartConstants1() {
    NoGizmoMode = MainIniFile().ReadBool("Main", "NoGizmoMode", false);
    dataFiles.CytomatIniFileName = AppDataPath() + QStringLiteral("Cytomat.ini");
    // Set before the two file names below, which are appended to it directly and rely on its
    // closing slash.
    dataFiles.AnalysisDataFolder = UserHomePath() + QStringLiteral("/Ferrux/");
    dataFiles.HostsFileName = dataFiles.AnalysisDataFolder + QStringLiteral("hosts.txt");
    dataFiles.ServersFileName = dataFiles.AnalysisDataFolder + QStringLiteral("Servers.dat");
    QDir().mkdir(dataFiles.AnalysisDataFolder);
    dataFiles.ModelsFolder = SharedProgramFolder(QStringLiteral("models"));
    if (!QFileInfo(dataFiles.ModelsFolder).isDir())
        dataFiles.ModelsFolder = AppDataPath() + QStringLiteral("models/");
    const QString scripts = SharedProgramFolder(QStringLiteral("scripts"));
    if (QFileInfo(scripts).isDir()) SetScriptsPath(scripts);
    dataFiles.ProfilesFolder = AppDataPath() + QStringLiteral("profiles/");
    QDir().mkdir(dataFiles.ProfilesFolder);
}

void StopConstants1() { dataFiles = TDataFiles{}; }

QString CytomatIniFileName() { return dataFiles.CytomatIniFileName; }
QString AnalysisDataFolder() { return dataFiles.AnalysisDataFolder; }
QString HostsFileName() { return dataFiles.HostsFileName; }
QString ServersFileName() { return dataFiles.ServersFileName; }
QString ModelsFolder() { return dataFiles.ModelsFolder; }
QString ProfilesFolder() { return dataFiles.ProfilesFolder; }

}  // namespace zentrel
