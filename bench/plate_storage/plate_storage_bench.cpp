// Speed of SavePlate and LoadPlate on a plate of 300 colonies (512 x 512
// colony images, a 2048 x 2048 plate image), against a plain insert of the
// same encoded rows in one transaction and a plain select of them. Reads the
// private test server: the one named by ZENTREL_TEST_DB, or one the program
// starts with scripts/start-test-db and stops at the end. Prints seconds per
// plate, both ratios, the load without colony images, the encoding of the
// images alone, and the time and total size of the PNGs at levels 1 to 6.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <numeric>
#include <random>

#include "BenchDatabase.h"
#include "BenchServer.h"
#include "RecordingReporter.h"
#include "analysis/plates/Plate.h"
#include "core/graphics/EightBitPng.h"
#include "core/graphics/FittedImage.h"
#include "core/threads/ParallelFor.h"
#include "database/connection/BlobImages.h"
#include "database/connection/SafeSql.h"
#include "database/schema/MysqlMoltrax.h"
#include "database/windows/Triprogress.h"

namespace {

constexpr int Colonies = 300;
constexpr int PlateSide = 2048;
const QByteArray Database = "zt_bench_plates";
// The save and the plain insert are single runs repeated this often, one
// after the other (--benchmark_enable_random_interleaving=true mixes them),
// and compared by their medians.
constexpr int SaveRepetitions = 7;

zentrel::TMysqlMoltrax* Db = nullptr;
zentrel::TPlate* Plate = nullptr;
int StoredId = 0;

// A grey picture with smooth structure and some noise, as camera images have.
QImage Picture(int side, int seed) {
    std::mt19937 random(static_cast<unsigned>(seed));
    std::uniform_int_distribution<int> noise(0, 7);
    QImage image(side, side, QImage::Format_Grayscale8);
    const double c = (side - 1) / 2.0;
    for (int y = 0; y < side; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < side; ++x) {
            const double d = std::hypot(x - c, y - c) / c;
            line[x] = static_cast<uchar>(std::clamp(200.0 * (1.0 - d) + 20.0 * std::sin((x + seed) * 0.05) + noise(random), 0.0, 255.0));
        }
    }
    return image;
}

std::unique_ptr<zentrel::TPlate> MakePlate() {
    auto plate = std::make_unique<zentrel::TPlate>();
    plate->PlateName = QStringLiteral("bench");
    plate->Barcode = QStringLiteral("B-300");
    plate->DPM = 20.0;
    plate->Parameters.MaxDiameter = 5.0;
    plate->Image = Picture(PlateSide, 1).convertToFormat(QImage::Format_Indexed8);
    for (int i = 0; i < Colonies; ++i) {
        auto sample = std::make_unique<zentrel::TSample>();
        sample->SetImage(zentrel::TSampleBitmap::CreateBMP(Picture(512, i)));
        sample->xydr = {i, 0.1 * i, -0.1 * i, 1.0, 0.9};
        sample->Fingerprint.assign(64, 0.5f);
        plate->Add(std::move(sample));
    }
    return plate;
}

// The rows SavePlate writes, encoded once: the statements of a plain insert.
struct TEncodedRows {
    QByteArray PlateInsert;
    std::vector<QByteArray> ColonyInserts;  // with "<plateid>" standing for the id
    std::vector<QByteArray> AppendixInserts;  // with "<colonyid>"
};
TEncodedRows Encoded;

QByteArray Quoted(zentrel::TMysqlCustom& db, const QByteArray& bytes) {
    QByteArray text = "'";
    db.AppendEscaped(text, bytes.constData(), static_cast<size_t>(bytes.size()));
    return text + "'";
}

void EncodeRows(zentrel::TMysqlCustom& db, const zentrel::TPlate& plate) {
    Encoded.PlateInsert = "INSERT INTO plate SET name='bench2',thumb=" +
                          Quoted(db, zentrel::ThumbnailJpeg(plate.Image, 128)) + ",imageformat='PNG',image=" +
                          Quoted(db, zentrel::ImageBytes(plate.Image, "PNG"));
    for (int i = 0; i < plate.Count(); ++i) {
        const QImage image = plate.GetSample(i)->Image()->Bitmap();
        Encoded.ColonyInserts.push_back("INSERT INTO colony SET name='N',number=" + zentrel::SqlInteger(i) +
                                        ",plateid=<plateid>,thumb=" + Quoted(db, zentrel::ThumbnailJpeg(image, 128)) +
                                        ",imageformat='PNG',image=" + Quoted(db, zentrel::ImageBytes(image, "PNG")));
        const auto& f = plate.GetSample(i)->Fingerprint;
        Encoded.AppendixInserts.push_back(
            "INSERT INTO appendix SET colonyid=<colonyid>,algorithm=1,features=" +
            Quoted(db, QByteArray(reinterpret_cast<const char*>(f.data()), static_cast<qsizetype>(f.size() * 4))));
    }
}

void ClearPlates(benchmark::State& state) {
    state.PauseTiming();
    Db->MysqlQuery("DELETE FROM plate");
    state.ResumeTiming();
}

void BM_SavePlate(benchmark::State& state) {
    for (auto _ : state) {
        ClearPlates(state);
        StoredId = Db->SavePlate(*Plate, true);
        if (StoredId <= 0) state.SkipWithError("SavePlate failed");
    }
}

void BM_PlainInsert(benchmark::State& state) {
    for (auto _ : state) {
        ClearPlates(state);
        bool ok = Db->MysqlQuery("START TRANSACTION") && Db->MysqlQuery(Encoded.PlateInsert);
        const QByteArray plateid = zentrel::SqlInteger(Db->LastInsertId());
        for (size_t i = 0; ok && i < Encoded.ColonyInserts.size(); ++i) {
            ok = Db->MysqlQuery(QByteArray(Encoded.ColonyInserts[i]).replace("<plateid>", plateid));
            const QByteArray colonyid = zentrel::SqlInteger(Db->LastInsertId());
            ok = ok && Db->MysqlQuery(QByteArray(Encoded.AppendixInserts[i]).replace("<colonyid>", colonyid));
        }
        ok = ok && Db->MysqlQuery("COMMIT");
        if (!ok) state.SkipWithError("plain insert failed");
    }
}

// What SavePlate's encoder does for all images (the PNG writer's stored
// level and the thumbnails) on all processors, without the server.
void BM_EncodeImages(benchmark::State& state) {
    for (auto _ : state) {
        zentrel::ParallelFor(Plate->Count() + 1, [](int i) {
            const QImage image = i == Plate->Count() ? Plate->Image : Plate->GetSample(i)->Image()->Bitmap();
            benchmark::DoNotOptimize(zentrel::ThumbnailJpeg(image, zentrel::TSample::ThumbSide).size());
            benchmark::DoNotOptimize(zentrel::EightBitPng(image, zentrel::StoredPngLevel));
        });
    }
}

// The PNGs of all images at the level given as the argument, on all
// processors; the counter "MB" is their total size.
void BM_PngLevel(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    std::vector<qsizetype> sizes(static_cast<size_t>(Plate->Count()) + 1);
    for (auto _ : state) {
        zentrel::ParallelFor(Plate->Count() + 1, [&](int i) {
            const QImage image = i == Plate->Count() ? Plate->Image : Plate->GetSample(i)->Image()->Bitmap();
            sizes[static_cast<size_t>(i)] = zentrel::EightBitPng(image, level)->size();
        });
    }
    state.counters["MB"] = std::accumulate(sizes.begin(), sizes.end(), 0.0) / 1e6;
}

void StoreOnce() {
    Db->MysqlQuery("DELETE FROM plate");
    StoredId = Db->SavePlate(*Plate, true);
    if (StoredId <= 0) qFatal("SavePlate failed");
}

void LoadPlate(benchmark::State& state, bool images) {
    StoreOnce();
    for (auto _ : state) {
        zentrel::TPlate loaded;
        if (!Db->LoadPlate(zentrel::SqlInteger(StoredId), loaded, images) || loaded.Count() != Colonies) {
            state.SkipWithError("LoadPlate failed");
        }
    }
}

void BM_LoadPlate(benchmark::State& state) { LoadPlate(state, true); }
void BM_LoadPlateWithoutImages(benchmark::State& state) { LoadPlate(state, false); }

void BM_PlainSelect(benchmark::State& state) {
    StoreOnce();
    const QByteArray id = zentrel::SqlInteger(StoredId);
    for (auto _ : state) {
        const zentrel::TMysqlResult plate = Db->Select("SELECT * FROM plate WHERE id=" + id);
        const zentrel::TMysqlResult colonies =
            Db->Select("SELECT * FROM colony LEFT JOIN appendix ON colony.id=appendix.colonyid WHERE plateid=" + id);
        if (plate.empty() || colonies.size() != Colonies) state.SkipWithError("plain select failed");
    }
}

void PrintPngLevels(const TRecordingReporter& reporter) {
    for (int level = 1; level <= 6; ++level) {
        const std::string name = "PngLevel/" + std::to_string(level);
        const TRecordingReporter::Run* run = reporter.Find(name);
        if (!run) continue;
        std::printf("PNGs of all images at level %d: %.3f s, %.2f MB\n", level, reporter.Seconds(name),
                    run->counters.at("MB").value);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const TBenchServer server;
    const zentrel::bench::TMysqlLibraryLoaded mysql;
    zentrel::CreateTriprogress();
    zentrel::TMysqlMoltrax db;
    zentrel::bench::ConnectRoot(db, server);
    zentrel::bench::UseFreshDatabase(db, Database);
    Db = &db;
    auto plate = MakePlate();
    Plate = plate.get();
    EncodeRows(db, *plate);

    RegisterMilliseconds({{"SavePlate", BM_SavePlate}, {"PlainInsert", BM_PlainInsert}}, 1, SaveRepetitions);
    RegisterMilliseconds({{"EncodeImages", BM_EncodeImages},
                          {"LoadPlate", BM_LoadPlate},
                          {"LoadPlateWithoutImages", BM_LoadPlateWithoutImages},
                          {"PlainSelect", BM_PlainSelect}},
                         3);
    benchmark::RegisterBenchmark("PngLevel", BM_PngLevel)
        ->DenseRange(1, 6)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    TRecordingReporter reporter;
    RunBenchmarks(argc, argv, reporter);
    auto seconds = [&](const std::string& name) { return reporter.Seconds(name); };
    const double save = reporter.MedianSeconds("SavePlate"), insert = reporter.MedianSeconds("PlainInsert");
    const double load = seconds("LoadPlate"), select = seconds("PlainSelect");
    std::printf("\nencoding of all images alone %.3f s (PNG level %d)\n", seconds("EncodeImages"),
                zentrel::StoredPngLevel);
    PrintPngLevels(reporter);
    std::printf("plate of %d colonies: SavePlate %.3f s per plate, plain insert %.3f s (medians, ratio %.2f); "
                "LoadPlate %.3f s, plain select %.3f s (ratio %.2f); LoadPlate without colony images %.3f s\n",
                Colonies, save, insert, insert > 0 ? save / insert : 0.0, load, select,
                select > 0 ? load / select : 0.0, seconds("LoadPlateWithoutImages"));
    db.SetDBName(QByteArray());
    zentrel::bench::DropDatabase(db, Database);
    db.D_isconnect();
    zentrel::FreeTriprogress();
    return 0;
}
