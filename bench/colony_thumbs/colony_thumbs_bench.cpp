// Speed of the Manager window's "Update Colony Thumbs" over 2,000 colonies,
// half of them 700 x 700 grey BMP images (rewritten as 512 x 512 PNG), half
// 400 x 400 grey PNG images (thumbnail only), against the same decoding,
// resizing and encoding of the same images in memory, without the database.
// Reads the private test server: the one named by ZENTREL_TEST_DB, or one
// started with scripts/start-test-db. Prints colonies per second and the
// ratio.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <cstdio>

#include "BenchDatabase.h"
#include "BenchProfile.h"
#include "BenchServer.h"
#include "RecordingReporter.h"
#include "core/graphics/FittedImage.h"
#include "database/admin/UManager.h"
#include "database/connection/BlobImages.h"
#include "database/connection/SafeSql.h"
#include "database/schema/MysqlMoltrax.h"
#include "imaging/images/ULumoBitmap.h"
#include "platform/Dialogs.h"

namespace {

using zentrel::bench::Execute;

// Images alternates the formats by index, even ones BMP and odd ones PNG, so an even count gives
// exact halves, here 1000 each.
constexpr int Colonies = 2000;
const QByteArray Database = "zt_bench_colony_thumbs";

const TBenchServer* Server = nullptr;

// Encodes a square grey image with a repeating slope. At x = 100 and y = 20 the value is 300 + 100
// = 400, which the mask wraps to 144.
QByteArray ImageBytes(int size, const char* format) {
    QImage image(size, size, QImage::Format_Grayscale8);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) image.scanLine(y)[x] = static_cast<uchar>((x * 3 + y * 5) & 0xFF);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

struct TColonyImage {
    QByteArray Format, Data;
};

// Encodes each format once. The list's entries share those two byte arrays, since QByteArray
// copies its data only on writing, so 2000 entries cost little memory.
std::vector<TColonyImage> Images() {
    const QByteArray bmp = ImageBytes(700, "BMP"), png = ImageBytes(400, "PNG");
    std::vector<TColonyImage> images;
    for (int i = 0; i < Colonies; ++i) images.push_back(i % 2 ? TColonyImage{"PNG", png} : TColonyImage{"BMP", bmp});
    return images;
}

// The colony table of the bench database holds the images without thumbnails.
void Fill(zentrel::TMysqlCustom& db, const std::vector<TColonyImage>& images) {
    // A run rewrites the BMP rows, so the old rows go and the original images are inserted again.
    // Otherwise a second iteration would find no BMP left to convert.
    Execute(db, "DELETE FROM colony");
    // A batch of 50 holds 25 BMP images of at least 490,000 bytes, over 12 MB before escaping. A
    // larger batch must still fit the server's packet limit. The inner bound also allows a last
    // batch of fewer rows.
    for (size_t first = 0; first < images.size(); first += 50) {
        QByteArray rows;
        for (size_t i = first; i < std::min(images.size(), first + 50); ++i)
            rows += (i > first ? QByteArray(",") : QByteArray()) + "('c','" + images[i].Format + "','" +
                    db.EscapeString(images[i].Data) + "')";
        Execute(db, "INSERT INTO colony (name,imageformat,image) VALUES " + rows);
    }
}

// Drives the window as a user would: fill in the login, connect, tick the database, press the
// button. A separate connection refills the table and counts the result, and its "use" lets those
// statements name colony without the database.
void BM_ManagerThumbnailRun(benchmark::State& state) {
    zentrel::TMysqlMoltrax db;
    zentrel::bench::ConnectRoot(db, *Server);
    Execute(db, "use " + zentrel::SqlIdentifier(Database));
    const std::vector<TColonyImage> images = Images();
    zentrel::TManager window;
    window.Host->setEditText("127.0.0.1");
    window.Port->setText(QString::number(Server->Port()));
    window.RootPassword->setText(Server->Password());
    window.ConnectBtnClick();
    const auto found = window.FullAccessList->findItems(QString::fromLatin1(Database), Qt::MatchExactly);
    // Without the entry there is nothing to tick, so the program aborts rather than time a run
    // over no database.
    if (found.isEmpty()) qFatal("the bench database is not listed");
    found.first()->setCheckState(Qt::Checked);
    for (auto _ : state) {
        state.PauseTiming();
        Fill(db, images);
        state.ResumeTiming();
        window.UpdateColonyThumbsClick();
    }
    // Checked once, after the last iteration; a single row without thumbnail discards the result.
    if (db.SelectCount("colony", "thumb IS NULL") != 0) state.SkipWithError("colonies left without thumbnail");
}

void BM_InMemory(benchmark::State& state) {
    const std::vector<TColonyImage> images = Images();
    for (auto _ : state) {
        for (const TColonyImage& colony : images) {
            std::unique_ptr<QImage> image = zentrel::BlobToBitmap(colony.Format, colony.Data);
            QByteArray png;
            // The 700-pixel BMP is converted, the 400-pixel PNG is not.
            const bool convert = colony.Format == "BMP" || image->width() > 512;
            if (convert) {
                zentrel::TSampleBitmap sample;
                sample.Assign(*image);
                sample.Resize512();
                *image = sample.Bitmap();
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                image->save(&buffer, "PNG");
            }
            benchmark::DoNotOptimize(zentrel::ThumbnailJpeg(*image, 128));
            benchmark::DoNotOptimize(png);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A platform set by the caller is kept, which allows watching the window; the choice has to be
    // made before the application object exists.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const TBenchServer server;
    Server = &server;
    const TBenchProfile profile;
    // Answers every message box with OK, since a box waiting for a click would halt the benchmark.
    // It has to be in place before the window is used.
    zentrel::SetDialogHook({[](const zentrel::TMessageBoxRequest&) { return zentrel::mrOk; }, {}});
    zentrel::bench::ReplaceDatabase(server, Database);

    RegisterMilliseconds({{"ManagerThumbnailRun", BM_ManagerThumbnailRun}, {"InMemory", BM_InMemory}}, 3);
    TRecordingReporter reporter;
    RunBenchmarks(argc, argv, reporter);
    // Turns the time of a whole run into a rate: 4000 ms for 2000 colonies gives 500 colonies/s. A
    // benchmark without a time gives 0, which the ratio below guards against.
    auto perSecond = [&](const std::string& name) {
        const double ms = reporter.Time(name);
        return ms <= 0 ? 0.0 : Colonies * 1000.0 / ms;
    };
    const double manager = perSecond("ManagerThumbnailRun"), memory = perSecond("InMemory");
    std::printf("\n%d colonies, half 700-pixel BMP: thumbnail run %.0f colonies/s, in memory %.0f colonies/s; "
                "ratio %.2f\n",
                Colonies, manager, memory, memory > 0 ? manager / memory : 0.0);
    {
        // The benchmark's own connection ended with its function, so the clean-up opens a new one,
        // and drops the database only if that succeeds.
        zentrel::TMysqlMoltrax db;
        if (db.Connect("", "127.0.0.1", "root", server.Password(), server.Port()))
            zentrel::bench::DropDatabase(db, Database);
    }
    return 0;
}
