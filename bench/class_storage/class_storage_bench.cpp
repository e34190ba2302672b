// Speed of SaveClass on a class of 10 plates of 300 colonies (128 x 128
// colony images, a 1024 x 1024 plate image) against 10 SavePlate calls of
// the same plates, and of CopyClass of it to a second database against the
// mariadb client copying the same rows with INSERT ... SELECT. Reads the
// private test server: the one named by ZENTREL_TEST_DB, or one the program
// starts with scripts/start-test-db and stops at the end. Prints seconds per
// class and both ratios.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProcess>
#include <cstdio>

#include "BenchDatabase.h"
#include "BenchServer.h"
#include "RecordingReporter.h"
#include "analysis/plates/PlateList.h"
#include "database/connection/SafeSql.h"
#include "database/schema/MysqlMoltrax.h"
#include "database/windows/Triprogress.h"

namespace {

// Builds a class of plates in memory and times four ways of writing it: saved whole, saved plate
// by plate, copied to a second database by CopyClass, and copied by the command-line client. main
// owns the server, the two connections and the class, and the benchmark functions reach them
// through file-level pointers set before the run. Each iteration first empties the tables it
// writes to, with the timer paused. Both databases are dropped at the end.
constexpr int Plates = 10;
constexpr int Colonies = 300;
// Both names are spliced unquoted into the client's SQL, so they must stay valid as bare
// identifiers.
const QByteArray Source = "zt_bench_classes";
const QByteArray Destination = "zt_bench_classes_dst";

// These pointers own nothing: they refer to locals of main and are valid only while it runs.
zentrel::TMysqlMoltrax* Src = nullptr;
zentrel::TMysqlMoltrax* Dst = nullptr;
zentrel::TPlateList* Class = nullptr;
const TBenchServer* Server = nullptr;

// The seed sets the slopes and the offset of a pattern kept in 0..250 by the modulo. Seed 6 gives
// slopes 8 and 4 and offset 78, so pixel (0,0) is 78, (1,0) is 86 and (0,1) is 82.
QImage Picture(int side, int seed) {
    QImage image(side, side, QImage::Format_Grayscale8);
    for (int y = 0; y < side; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < side; ++x) line[x] = static_cast<uchar>((x * (7 + seed % 5) + y * (3 + seed / 5 % 7) + seed * 13) % 251);
    }
    return image;
}

std::unique_ptr<zentrel::TPlateList> MakeClass() {
    auto list = std::make_unique<zentrel::TPlateList>();
    list->cname = QStringLiteral("bench");
    for (int p = 0; p < Plates; ++p) {
        auto plate = std::make_unique<zentrel::TPlate>();
        plate->PlateName = "bench" + QString::number(p);
        plate->Barcode = "B" + QString::number(p);
        plate->Image = Picture(1024, p).convertToFormat(QImage::Format_Indexed8);
        for (int i = 0; i < Colonies; ++i) {
            auto sample = std::make_unique<zentrel::TSample>();
            // The seed runs from 0 to 2999 over the class (plate 2, colony 5 has 605), and the
            // pattern repeats only after 35 * 251 = 8785 seeds, so no two colony images are alike.
            sample->SetImage(zentrel::TSampleBitmap::CreateBMP(Picture(128, p * Colonies + i)));
            sample->Checked = i % 2 == 0;
            plate->Add(std::move(sample));
        }
        list->Add(plate);
    }
    return list;
}

void Clear(zentrel::TMysqlMoltrax& db) {
    db.MysqlQuery("DELETE FROM class");
    db.MysqlQuery("DELETE FROM plate");
}

void BM_SaveClass(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // Emptying the tables is kept out of the time, and each save starts without the rows of
        // the last one.
        Clear(*Src);
        state.ResumeTiming();
        if (Src->SaveClass(*Class) <= 0) state.SkipWithError("SaveClass failed");
    }
}

void BM_SavePlates(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Clear(*Src);
        state.ResumeTiming();
        // Saves the same plates without going through SaveClass, so the ratio shows what saving
        // them as a class costs in comparison.
        for (int p = 0; p < Plates; ++p) {
            if (Src->SavePlate(*Class->GetList(p), true) <= 0) state.SkipWithError("SavePlate failed");
        }
    }
}

// Leaves the source with one freshly saved class for both copy benchmarks. A failure ends the
// program, as there would be nothing to copy.
int StoredClass() {
    Clear(*Src);
    const int id = Src->SaveClass(*Class);
    if (id <= 0) qFatal("SaveClass failed");
    return id;
}

void BM_CopyClass(benchmark::State& state) {
    const QByteArray id = zentrel::SqlInteger(StoredClass());
    for (auto _ : state) {
        state.PauseTiming();
        Clear(*Dst);
        state.ResumeTiming();
        if (Src->CopyClass(*Dst, id) <= 0) state.SkipWithError("CopyClass failed");
    }
}

void BM_ClientInsertSelect(benchmark::State& state) {
    StoredClass();
    // With the key checks off, the tables can be filled in any order. The setting belongs to the
    // client's session and ends with it; the single transaction commits all five tables together.
    QByteArray sql = "SET FOREIGN_KEY_CHECKS=0; START TRANSACTION;";
    for (const char* table : {"plate", "colony", "appendix", "class", "class_plate"}) {
        // There is no WHERE clause: the client copies whole tables, which matches CopyClass
        // because StoredClass has cleared the source first.
        sql += " INSERT INTO " + Destination + "." + table + " SELECT * FROM " + Source + "." + table + ";";
    }
    sql += " COMMIT;";
    for (auto _ : state) {
        state.PauseTiming();
        Clear(*Dst);
        state.ResumeTiming();
        // The time includes starting the client and connecting. The result is also nonzero when
        // the program cannot be started or crashes.
        const int rc = QProcess::execute("mariadb", {Server->ClientOptions(), "-e", QString::fromLatin1(sql)});
        if (rc != 0) state.SkipWithError("mariadb client failed");
    }
}

void Connect(zentrel::TMysqlMoltrax& db, const QByteArray& name) {
    zentrel::bench::ConnectRoot(db, *Server);
    zentrel::bench::UseFreshDatabase(db, name);
}

void Drop(zentrel::TMysqlMoltrax& db, const QByteArray& name) {
    db.SetDBName(QByteArray());
    // The drop goes through this connection, so it must come before the disconnect.
    zentrel::bench::DropDatabase(db, name);
    db.D_isconnect();
}

}  // namespace

int main(int argc, char** argv) {
    // Qt reads this when the application object is built, so it must be set before. A platform
    // chosen by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Locals are destroyed in reverse order, so the connections declared below go first, then the
    // library guard, and the server last.
    const TBenchServer server;
    Server = &server;
    const zentrel::bench::TMysqlLibraryLoaded mysql;
    zentrel::CreateTriprogress();
    zentrel::TMysqlMoltrax src;
    zentrel::TMysqlMoltrax dst;
    Connect(src, Source);
    Connect(dst, Destination);
    Src = &src;
    Dst = &dst;
    auto list = MakeClass();
    Class = list.get();
    // Makes sure all plates were taken in; otherwise the figures would describe a smaller class
    // than the one printed.
    if (Class->Count() != Plates) qFatal("the class holds %d plates", Class->Count());

    // The names given here are the keys for the reporter lookups below.
    RegisterMilliseconds({{"SaveClass", BM_SaveClass},
                          {"SavePlates", BM_SavePlates},
                          {"CopyClass", BM_CopyClass},
                          {"ClientInsertSelect", BM_ClientInsertSelect}},
                         2);
    TRecordingReporter reporter;
    RunBenchmarks(argc, argv, reporter);
    const double save = reporter.Seconds("SaveClass"), plates = reporter.Seconds("SavePlates");
    const double copy = reporter.Seconds("CopyClass"), client = reporter.Seconds("ClientInsertSelect");
    // Saving the class in 3 s against 2 s for the plates prints 1.50. A peer without a time prints
    // 0.00 instead of dividing by zero.
    std::printf("\nclass of %d plates of %d colonies: SaveClass %.3f s, %d SavePlate %.3f s (ratio %.2f); "
                "CopyClass %.3f s, mariadb INSERT ... SELECT %.3f s (ratio %.2f)\n",
                Plates, Colonies, save, Plates, plates, plates > 0 ? save / plates : 0.0, copy, client,
                client > 0 ? copy / client : 0.0);
    // A server named by ZENTREL_TEST_DB outlives the program, so the databases would otherwise
    // remain on it.
    Drop(src, Source);
    Drop(dst, Destination);
    zentrel::FreeTriprogress();
    return 0;
}
