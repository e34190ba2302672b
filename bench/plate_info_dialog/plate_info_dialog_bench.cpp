// Speed of the plate information dialog on the private test server (the one
// named by ZENTREL_TEST_DB, or one started with scripts/start-test-db):
// - opening it (Execute, closed at once) on 5,000 catalog numbers, each with
//   its own genus and species, against the mariadb command-line client
//   running the same list selects;
// - SavePlateToDB of a 300-colony plate with HDR images (two rows) against
//   two bare SavePlate calls doing the same.
// Prints both ratios.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchDatabase.h"
#include "BenchServer.h"
#include "RecordingReporter.h"
#include "analysis/plates/Plate.h"
#include "core/services/DefaultIniFile.h"
#include "database/connection/SafeSql.h"
#include "database/servers/Servers.h"
#include "database/storage/MainDB.h"
#include "database/windows/Triprogress.h"
#include "database/windows/UOrganism.h"
#include "database/windows/USavePlateDlg.h"
#include "database/windows/USelectColony.h"
#include "devices/constants/Constants1.h"

namespace {

constexpr int CatalogNumbers = 5000;
constexpr int Colonies = 300;
const QByteArray Database = "zt_bench_plate_info";

const TBenchServer* Server = nullptr;
QString Nick;

// Stops the whole program on a failed statement, since every figure afterwards would rest on
// incomplete tables. The statement is cut to 120 bytes in the message because the fill statements
// carry 5,000 rows each.
void Run(zentrel::TMysqlCustom& db, const QByteArray& statement) {
    if (!db.MysqlQuery(statement)) qFatal("%s: %s", statement.left(120).constData(), qPrintable(db.LastErrorStr));
}

// Joins count rows with commas for a multi-row INSERT; row gets an index from 0. With count 2 and
// a row function giving "(a)" and "(b)" the result is "(a),(b)". A count of 0 gives an empty
// string, which would leave the INSERT without values, so callers pass at least 1.
QByteArray Values(int count, const std::function<QByteArray(int)>& row) {
    QByteArray rows;
    for (int i = 0; i < count; ++i) rows += (i > 0 ? "," : "") + row(i);
    return rows;
}

// Inserts each table in one statement, using the same id throughout: index 0 becomes id 2 and
// index 4999 becomes id 5001, so row 7 is catalog number C7 of genus G7 and species s7. The
// catalognumber rows go last because they name ids that the first two statements insert.
void FillCatalog(zentrel::TMysqlCustom& db) {
    const auto n = [](int i) { return QByteArray::number(i + 2); };
    Run(db, "INSERT INTO genus (id,name) VALUES " + Values(CatalogNumbers, [&](int i) { return "(" + n(i) + ",'G" + n(i) + "')"; }));
    Run(db, "INSERT INTO species (id,name) VALUES " + Values(CatalogNumbers, [&](int i) { return "(" + n(i) + ",'s" + n(i) + "')"; }));
    Run(db, "INSERT INTO catalognumber (id,name,genusid,speciesid) VALUES " +
                Values(CatalogNumbers, [&](int i) { return "(" + n(i) + ",'C" + n(i) + "'," + n(i) + "," + n(i) + ")"; }));
}

// Builds the plate that both save benchmarks store. Each sample carries two different bitmaps, its
// image and its HDRLog, which is what makes a second row necessary.
std::unique_ptr<zentrel::TPlate> HdrPlate() {
    auto plate = std::make_unique<zentrel::TPlate>();
    plate->PlateName = "Bench";
    plate->UserName = "ann";
    plate->DateTime = zentrel::EncodeDateTime(2026, 3, 4, 5, 6, 7);
    for (int i = 0; i < Colonies; ++i) {
        auto s = std::make_unique<zentrel::TSample>();
        s->xydr = {i, 1.0 * i, 2.0, 1.0, 0.5};
        s->SetDefaultName();
        QImage image(64, 64, QImage::Format_Grayscale8), hdr(64, 64, QImage::Format_Grayscale8);
        // The two grey levels add up to 250: colony 0 gets 0 and 250, colony 249 gets 249 and 1,
        // and colony 250 starts again at 0 and 250. The modulo keeps both within a byte for all
        // 300 colonies.
        image.fill(i % 250);
        hdr.fill(250 - i % 250);
        s->SetImage(zentrel::TSampleBitmap::CreateBMP(image));
        s->HDRLog = zentrel::TSampleBitmap::CreateBMP(hdr);
        plate->Add(std::move(s));
    }
    return plate;
}

// Empties the plate table with the timer stopped, so that each save starts from the same state and
// the deletion is not measured. It must be called inside the benchmark loop, because it leaves the
// timer running when it returns.
void ClearPlates(benchmark::State& state) {
    state.PauseTiming();
    Run(zentrel::MainDB(), "DELETE FROM plate");
    state.ResumeTiming();
}

void BM_OpenDialog(benchmark::State& state) {
    zentrel::TPlate plate;
    // The hook rejects the dialog as soon as it is shown, so Execute returns without a user.
    // Without it the first iteration would wait for input forever. It captures nothing, so it may
    // stay set after this function has ended.
    zentrel::SavePlateDlg().Shown = [](zentrel::TSavePlateDlg& d) { d.reject(); };
    for (auto _ : state) zentrel::SavePlateDlg().Execute(Nick, &plate, nullptr, zentrel::TDialogMode::dmNormal);
    // Checks after the loop that the dialog really loaded its lists: the box must hold one entry
    // more than the 5,000 rows from FillCatalog, that is 5,001. Otherwise the time would be that
    // of an empty dialog.
    if (zentrel::SavePlateDlg().CatalogNumber->count() != CatalogNumbers + 1) state.SkipWithError("lists not filled");
}

// Sends seven list selects through one client process per iteration. Starting the process and
// connecting are part of the measured time; building the script is not.
void BM_MariadbSelects(benchmark::State& state) {
    QByteArray script;
    for (const char* table : {"user", "media", "source", "lab", "experiment", "catalognumber", "organism"})
        script += QByteArray("SELECT id, name FROM ") + table + " ORDER BY name;\n";
    // The client accepts --defaults-extra-file only as its first option, so it has to stay at the
    // head of this list.
    const QStringList arguments{"--defaults-extra-file=" + Server->Dir + "/client.cnf", "--batch",
                                QString::fromLatin1(Database)};
    for (auto _ : state) {
        QProcess client;
        client.start("mariadb", arguments);
        client.write(script);
        // The client reads its script until end of input. Without closing the channel it would
        // keep waiting for more statements, and the unlimited wait below would never end.
        client.closeWriteChannel();
        client.waitForFinished(-1);
        client.readAllStandardOutput();
        if (client.exitCode() != 0) state.SkipWithError("mariadb failed");
    }
}

void BM_SavePlateToDB(benchmark::State& state) {
    const auto plate = HdrPlate();
    for (auto _ : state) {
        ClearPlates(state);
        if (!zentrel::SavePlateDlg().SavePlateToDB(*plate, Nick)) state.SkipWithError("not saved");
    }
}

// Does by hand what the peer benchmark gets from one SavePlateToDB call: a first save, then a
// second one with the HDR images swapped in, under the name "Bench_HDR" and one second later.
void BM_TwoSavePlates(benchmark::State& state) {
    const auto plate = HdrPlate();
    for (auto _ : state) {
        ClearPlates(state);
        zentrel::MainDB().SavePlate(*plate, false);
        plate->SwapHDR();
        plate->PlateName += "_HDR";
        // Date values count in days, so 1/86400 is one second: 05:06:07 becomes 05:06:08.
        plate->DateTime += 1.0 / 86400;
        zentrel::MainDB().SavePlate(*plate, false);
        // Name, time and images are put back because the same plate serves the next iteration;
        // otherwise the name would grow to "Bench_HDR_HDR" and the time would drift.
        plate->PlateName = "Bench";
        plate->DateTime -= 1.0 / 86400;
        plate->SwapHDR();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const TBenchServer server;
    // The benchmark functions take no arguments of their own, so they reach the server through
    // this pointer. It is valid only while main runs.
    Server = &server;
    QTemporaryDir work;
    QDir(work.path()).mkpath("program");
    zentrel::StartDefaultIniFile({work.filePath("program/zentrel"), work.filePath("roaming"), QString(),
                                  work.filePath("docs")});
    zentrel::StartConstants1();
    zentrel::StartServers();
    // Connects the main database and yields the user that the dialog calls need, so it has to come
    // before FillCatalog and before any benchmark runs.
    Nick = StartBenchDatabase(server, Database);
    FillCatalog(zentrel::MainDB());
    zentrel::CreateTriprogress();
    zentrel::CreateSelectColonyDlg();
    zentrel::CreateOrganismDlg();
    zentrel::CreateSavePlateDlg();

    using TBenchmark = void (*)(benchmark::State&);
    const std::pair<const char*, TBenchmark> benchmarks[] = {{"OpenDialog", BM_OpenDialog},
                                                             {"MariadbSelects", BM_MariadbSelects},
                                                             {"SavePlateToDB", BM_SavePlateToDB},
                                                             {"TwoSavePlates", BM_TwoSavePlates}};
    // The fixed count of 5 becomes part of the reported name, for example
    // "OpenDialog/iterations:5/real_time". The lookup below spells out that suffix, so both must
    // change together.
    for (const auto& [name, function] : benchmarks)
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
    benchmark::Initialize(&argc, argv);
    TRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ms = [&](const std::string& name) {
        // A benchmark left out by a command-line filter has no entry and counts as 0 ms; the
        // ratios below then print 0.00 instead of dividing by zero.
        const auto found = reporter.Times.find(name + "/iterations:5/real_time");
        return found == reporter.Times.end() ? 0.0 : found->second;
    };
    const double open = ms("OpenDialog"), client = ms("MariadbSelects");
    const double save = ms("SavePlateToDB"), bare = ms("TwoSavePlates");
    std::printf("\nOpening on %d catalog numbers: dialog %.1f ms, mariadb client %.1f ms; ratio %.2f\n",
                CatalogNumbers, open, client, client > 0 ? open / client : 0.0);
    std::printf("SavePlateToDB of %d colonies with HDR twin: %.1f ms, two SavePlate calls %.1f ms; ratio %.2f\n",
                Colonies, save, bare, bare > 0 ? save / bare : 0.0);
    // Everything is taken down in the reverse order of its start, dialogs first.
    zentrel::FreeSavePlateDlg();
    zentrel::FreeOrganismDlg();
    zentrel::FreeSelectColonyDlg();
    zentrel::FreeTriprogress();
    // The database is dropped while the connection is still open. The result is ignored, unlike in
    // Run, so a failed drop does not keep the rest from being shut down.
    zentrel::MainDB().MysqlQuery("DROP DATABASE IF EXISTS " + zentrel::SqlIdentifier(Database));
    zentrel::StopMainDB();
    zentrel::StopServers();
    zentrel::StopConstants1();
    zentrel::StopDefaultIniFile();
    return 0;
}
