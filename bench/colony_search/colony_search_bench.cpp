// Speed of the colony similarity search: 20 query colonies against 20,000
// stored colonies with fingerprints in two databases on two host entries
// (one worker each), timed from "Search" to "Done", against the mariadb
// command-line client reading the same pages plus a plain loop of
// CumulativeDistanceS over the same fingerprints in memory. Then a search
// that computes and stores 2,000 missing fingerprints against the next
// search reading them. Prints colonies per second and the ratios.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <cstdio>
#include <random>

#include "BenchDatabase.h"
#include "BenchProfile.h"
#include "BenchServer.h"
#include "RecordingReporter.h"
#include "core/numerics/Metrics.h"
#include "database/connection/BlobImages.h"
#include "database/connection/MysqlCustom.h"
#include "database/connection/SafeSql.h"
#include "database/servers/Servers.h"
#include "database/windows/SearchEngine.h"

namespace {

using namespace zentrel;

// Each iteration of the search goes over 2 x 10,000 colonies. FillStored writes whole batches of
// 500 ids and FillMissing whole batches of 100, so ColoniesPerDatabase has to stay a multiple of
// 500 and MissingColonies one of 100. A count of 10,200 would store ids up to 10,500 while the
// rates still counted 10,200.
constexpr int Queries = 20;
constexpr int ColoniesPerDatabase = 10000;
constexpr int MissingColonies = 2000;
constexpr int Rings = 32;
// The item counts and the summary use a fixed factor of 2 for these databases, and main puts each
// one under its own host entry. A third name needs changes in all those places.
const QByteArray Stored[] = {"zt_bench_search_a", "zt_bench_search_b"};
const QByteArray Missing = "zt_bench_search_c";

TBenchServer* Server = nullptr;
TMysqlCustom* Admin = nullptr;
// Copies of the fingerprints written by FillStored, first database first, so that BM_DistanceLoop
// measures the very vectors the search reads: 20,000 vectors of 32 floats.
std::vector<TSingleVector> StoredFingerprints;

// Draws 32 values from 0 up to but not including 1. The generator is passed by reference and moves
// on, so a seed and the order of calls together fix every fingerprint.
TSingleVector RandomFingerprint(std::mt19937& random) {
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    TSingleVector f(Rings);
    for (float& v : f) v = value(random);
    return f;
}

void Exec(const QByteArray& statement) { bench::Execute(*Admin, statement); }

// Drops a database left by an interrupted run before creating it, so the fixed ids of the fill
// functions meet no old keys. The unique key on colonyid allows one fingerprint row per colony.
void CreateDatabase(const QByteArray& name) {
    Exec("DROP DATABASE IF EXISTS " + SqlIdentifier(name));
    Exec("CREATE DATABASE " + SqlIdentifier(name));
    Exec("CREATE TABLE " + SqlIdentifier(name) + ".colony (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, plateid INT,"
         " imageformat CHAR(4) DEFAULT 'BMP', image LONGBLOB)");
    Exec("CREATE TABLE " + SqlIdentifier(name) + ".appendix (colonyid INT NOT NULL, UNIQUE KEY (colonyid),"
         " algorithm INT, features BLOB)");
}

// Fills colony and appendix with the same ids, 500 rows to a statement to save round trips. The
// second batch, for example, has first = 500 and writes ids 501 to 1000. The image column stays
// NULL, so these colonies have nothing but their stored fingerprint to be compared by.
void FillStored(const QByteArray& name, std::mt19937& random) {
    CreateDatabase(name);
    for (int first = 0; first < ColoniesPerDatabase; first += 500) {
        QByteArray colonies = "INSERT INTO " + SqlIdentifier(name) + ".colony (id, plateid) VALUES ";
        QByteArray appendix = "INSERT INTO " + SqlIdentifier(name) + ".appendix VALUES ";
        for (int id = first + 1; id <= first + 500; ++id) {
            const TSingleVector f = RandomFingerprint(random);
            StoredFingerprints.push_back(f);
            const QByteArray blob = FingerprintToBlob(f);
            const QByteArray sep = id > first + 1 ? "," : "";
            colonies += sep + "(" + SqlInteger(id) + "," + SqlInteger(id / 100 + 1) + ")";
            appendix += sep + "(" + SqlInteger(id) + ",1,'" + Admin->MakeBlob(blob.constData(), int(blob.size())) + "')";
        }
        Exec(colonies);
        Exec(appendix);
    }
}

// Stores colonies with an image but no appendix row, which leaves their fingerprints to be
// computed by the first search. All of them share one 64 x 64 PNG, encoded and escaped once.
void FillMissing() {
    CreateDatabase(Missing);
    QImage image(64, 64, QImage::Format_Grayscale8);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) image.scanLine(y)[x] = static_cast<uchar>((x * x + y * 7) % 256);
    const QByteArray png = ImageBytes(image, "PNG");
    const QByteArray escaped = Admin->MakeBlob(png.constData(), int(png.size()));
    for (int first = 0; first < MissingColonies; first += 100) {
        QByteArray colonies = "INSERT INTO " + SqlIdentifier(Missing) + ".colony (id, plateid, imageformat, image) VALUES ";
        for (int id = first + 1; id <= first + 100; ++id)
            colonies += QByteArray(id > first + 1 ? "," : "") + "(" + SqlInteger(id) + ",1,'PNG','" + escaped + "')";
        Exec(colonies);
    }
}

// Builds a form with 20 random queries. Each draws 32 values whatever rings is, then is cut to
// that length or padded with 0.01, so that the queries can match the length of computed
// fingerprints.
std::unique_ptr<TSearchForm> MakeForm(TServers& servers, int rings, std::mt19937& random) {
    auto form = std::make_unique<TSearchForm>(servers);
    for (int q = 0; q < Queries; ++q) {
        auto query = TSearchData::CreateTest();
        query->OwnData.Fingerprint = RandomFingerprint(random);
        query->OwnData.Fingerprint.resize(static_cast<size_t>(rings), 0.01f);
        form->AddQuery(std::move(query));
    }
    return form;
}

// Runs one search to its end on the calling thread. No event loop runs here, so the function waits
// for every worker and then calls CollectTick itself. The label is read last, and any text but
// "Done" marks the benchmark as failed.
void RunSearch(benchmark::State& state, TSearchForm& form) {
    form.SearchClick();
    for (const auto& thread : form.tl) thread->WaitFor();
    form.CollectTick();
    if (form.Nowrunning->text() != "Done") state.SkipWithError("the search did not end with Done");
}

TServers* StoredList = nullptr;
TServers* MissingList = nullptr;
int MissingRings = 0;

// The form is built before the loop, so creating the window and its queries is not timed. Seed 3
// gives the same 20 queries as in BM_DistanceLoop. The items are stored colonies, 20,000 an
// iteration, not the 400,000 comparisons.
void BM_Search(benchmark::State& state) {
    std::mt19937 random(3);
    auto form = MakeForm(*StoredList, Rings, random);
    for (auto _ : state) RunSearch(state, *form);
    state.SetItemsProcessed(state.iterations() * 2 * ColoniesPerDatabase);
}

// Starts one client per database, one after the other, so the time includes two process starts.
// The offset advances by TSearch::PageSize while the LIMIT is written as 1000; the pages cover the
// table without gap or overlap only while both are equal. The last offset is then 9000.
void BM_MariadbPages(benchmark::State& state) {
    for (auto _ : state) {
        for (const QByteArray& db : Stored) {
            QString pages;
            for (int offset = 0; offset < ColoniesPerDatabase; offset += TSearch::PageSize)
                pages += "SELECT colony.id, colony.plateid, appendix.algorithm, appendix.features FROM colony LEFT JOIN "
                         "appendix ON colony.id=appendix.colonyid ORDER BY colony.id LIMIT 1000 OFFSET " +
                         QString::number(offset) + ";";
            QProcess client;
            client.start("mariadb", {Server->ClientOptions(), "--batch", "--raw", "--skip-column-names", "-D",
                                     QString::fromLatin1(db), "-e", pages});
            while (client.waitForReadyRead(-1)) client.readAllStandardOutput();
            client.waitForFinished(-1);
            if (client.exitCode() != 0) state.SkipWithError("mariadb failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * 2 * ColoniesPerDatabase);
}

// Single-threaded, with nothing but the distances inside the loop. DoNotOptimize uses the sum,
// without which the compiler could drop the whole calculation.
void BM_DistanceLoop(benchmark::State& state) {
    std::mt19937 random(3);
    std::vector<TSingleVector> queries;
    for (int q = 0; q < Queries; ++q) queries.push_back(RandomFingerprint(random));
    for (auto _ : state) {
        float sum = 0;
        for (const TSingleVector& f : StoredFingerprints)
            for (const TSingleVector& q : queries) sum += CumulativeDistanceS(f, q);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 2 * ColoniesPerDatabase);
}

// Empties the appendix before each iteration with the clock stopped. Without that, the second
// iteration would find the fingerprints stored by the first and measure reading instead.
void BM_FirstSearchComputing(benchmark::State& state) {
    std::mt19937 random(5);
    auto form = MakeForm(*MissingList, MissingRings, random);
    for (auto _ : state) {
        state.PauseTiming();
        Exec("DELETE FROM " + SqlIdentifier(Missing) + ".appendix");
        state.ResumeTiming();
        RunSearch(state, *form);
    }
    state.SetItemsProcessed(state.iterations() * MissingColonies);
}

// Relies on BM_FirstSearchComputing having run earlier in the process, because FillMissing leaves
// the appendix empty. The same seed gives both benchmarks the same queries.
void BM_NextSearchReading(benchmark::State& state) {
    std::mt19937 random(5);
    auto form = MakeForm(*MissingList, MissingRings, random);
    for (auto _ : state) RunSearch(state, *form);
    state.SetItemsProcessed(state.iterations() * MissingColonies);
}

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when the application object is built, so this has to come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const TBenchProfile profile;
    TBenchServer server;
    Server = &server;
    TMysqlCustom admin;
    bench::ConnectRoot(admin, server);
    Admin = &admin;
    // One generator serves both stored databases in turn, so the second gets other fingerprints
    // than the first.
    std::mt19937 random(1);
    for (const QByteArray& db : Stored) FillStored(db, random);
    FillMissing();
    {
        // Takes the length of a computed fingerprint from the code itself, on an image of the same
        // size as FillMissing's, so the queries of the missing search follow if that length
        // changes.
        QImage image(64, 64, QImage::Format_Grayscale8);
        image.fill(100);
        TSampleBitmap bitmap;
        bitmap.Assign(image);
        MissingRings = static_cast<int>(bitmap.IntensityDistributionNorm1().size());
    }
    const QString port = QString::number(server.Port());
    TServers stored, missing;
    // Both entries reach the same server, but the different host names keep them apart as two
    // hosts.
    stored.Add("127.0.0.1", port, "root", server.Password(), QString(), QString::fromLatin1(Stored[0]));
    stored.Add("localhost", port, "root", server.Password(), QString(), QString::fromLatin1(Stored[1]));
    missing.Add("127.0.0.1", port, "root", server.Password(), QString(), QString::fromLatin1(Missing));
    StoredList = &stored;
    MissingList = &missing;

    RegisterMilliseconds({{"Search", BM_Search}, {"MariadbPages", BM_MariadbPages}, {"DistanceLoop", BM_DistanceLoop}});
    // The order of registration matters here: the computing search fills the table that the
    // reading search needs.
    RegisterMilliseconds({{"FirstSearchComputing", BM_FirstSearchComputing}, {"NextSearchReading", BM_NextSearchReading}},
                         3);
    TRecordingReporter reporter;
    RunBenchmarks(argc, argv, reporter);

    const double search = reporter.Time("Search"), pages = reporter.Time("MariadbPages"),
                 loop = reporter.Time("DistanceLoop"), first = reporter.Time("FirstSearchComputing"),
                 next = reporter.Time("NextSearchReading");
    // The guards keep the divisions defined when a benchmark gave no time. A search of 400 ms
    // would print 20,000 / 400 x 1000 = 50,000 colonies/s.
    if (search > 0 && pages + loop > 0)
        std::printf("\n%d queries against %d colonies in 2 databases: %.1f ms to \"Done\", %.0f colonies/s; "
                    "mariadb pages %.1f ms + distance loop %.1f ms; the search takes %.2f x their time\n",
                    Queries, 2 * ColoniesPerDatabase, search, 2 * ColoniesPerDatabase / search * 1000.0, pages, loop,
                    search / (pages + loop));
    if (first > 0 && next > 0)
        std::printf("%d missing fingerprints: first search %.1f ms (computing and storing), next search %.1f ms "
                    "(reading); %.2f x\n",
                    MissingColonies, first, next, first / next);
    for (const QByteArray& db : Stored) Exec("DROP DATABASE " + SqlIdentifier(db));
    Exec("DROP DATABASE " + SqlIdentifier(Missing));
    admin.D_isconnect();
    return 0;
}
