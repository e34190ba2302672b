/*
 * Translates instrument model numbers to names and back through one table, and holds the data file
 * paths that StartConstants1 builds. The path functions return empty strings before that call and
 * after StopConstants1.
 */
#include "devices/constants/Constants1.h"

#include <QDir>
#include <array>

#include "core/services/DefaultIniFile.h"

namespace zentrel {

QString InstrumentID = QStringLiteral("DRUV");
int InstrumentRobotID = 0;

namespace {

struct TGizmoName {
    uint8_t Model;
    const char* Name;
};

// In the order in which names are compared.
constexpr std::array<TGizmoName, 6> GizmoNames{{
    {1, "ORVELA"}, {2, "DRUV"}, {3, "LOBE1"}, {4, "LOBE2"}, {5, "PELSORA"}, {0, "NONE"}}};

struct TDataFiles {
    QString AnalysisDataFolder;
    QString HostsFileName;
    QString ServersFileName;
};

TDataFiles dataFiles;

}  // namespace

// Only whole names match: "lobe1" is raised to "LOBE1" and gives 3, while "LOBE1 " with a trailing
// space gives 255.
uint8_t StrToGizmoModel(const QString& Name) {
    const QString upper = Name.toUpper();
    for (const TGizmoName& entry : GizmoNames)
        if (upper == QLatin1String(entry.Name)) return entry.Model;
    return GizmoUnknown;
}

// 255 has no table entry, so it becomes "UNKNOWN", which StrToGizmoModel turns back into 255.
QString GizmoModelToStr(uint8_t Model) {
    for (const TGizmoName& entry : GizmoNames)
        if (entry.Model == Model) return QString::fromLatin1(entry.Name);
    return QStringLiteral("UNKNOWN");
}

bool IsRotaryModel(uint8_t Model) { return Model == 3 || Model == 4; }

void StartConstants1() {
    // The trailing slash matters, because the file names below are appended directly to this
    // folder.
    dataFiles.AnalysisDataFolder = UserHomePath() + QStringLiteral("/Ferrux/");
    dataFiles.HostsFileName = dataFiles.AnalysisDataFolder + QStringLiteral("hosts.txt");
    dataFiles.ServersFileName = dataFiles.AnalysisDataFolder + QStringLiteral("Servers.dat");
    QDir().mkdir(dataFiles.AnalysisDataFolder);
}

void StopConstants1() { dataFiles = TDataFiles{}; }

QString AnalysisDataFolder() { return dataFiles.AnalysisDataFolder; }
QString HostsFileName() { return dataFiles.HostsFileName; }
QString ServersFileName() { return dataFiles.ServersFileName; }

}  // namespace zentrel
