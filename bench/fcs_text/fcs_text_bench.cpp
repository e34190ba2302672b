// Reads the HEADER and TEXT of 500 FCS 3.1 files with 64 parameters and a
// 64 x 64 "$SPILLOVER" and takes the spillover matrix, against the npm
// package "fcs" 0.1.2 reading the same files with dataFormat "asNone"
// (node; scripts/install-deps --peers installs it). Prints our time per
// round and the ratio ours / fcs, medians of the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "FcsPeer.h"
#include "fcs/Fcs.h"
#include "fcs/StreamTextSource.h"

using namespace zentrel;
namespace fs = std::filesystem;

namespace {

// Builds one TEXT segment and writes it with a header and zero data into many identical files,
// then times opening each file, parsing its text and extracting the spillover matrix. The event
// data is skipped by ReadOne; it is there so that the offsets describe a complete file.
// TextSegment and MakeFiles each work out the same layout, the first for the keywords and the
// second for the header, so the two must agree on the 58-byte header and on the data size.
constexpr int kFiles = 500;
constexpr int kParameters = 64;
constexpr int kEvents = 100;

QByteArray TextSegment() {
    TText text;
    text.SetBEGINANALYSIS(0);
    text.SetENDANALYSIS(0);
    text.SetBEGINSTEXT(0);
    text.SetENDSTEXT(0);
    text.SetBYTEORD("1,2,3,4");
    text.SetDATATYPE("F");
    text.SetMODE("L");
    text.SetNEXTDATA(0);
    text.SetPAR(kParameters);
    text.SetTOT(kEvents);
    text.SetCYT("Bench cytometer");
    text.SetDATE("05-Mar-2021");
    text.SetBTIM("10:00:00");
    text.SetETIM("10:05:00");
    // Holds the count, the names and the matrix row by row: 1 + 64 + 4096 = 4161 items. The names
    // repeat the PnN values set in the same loop.
    QStringList spill{QString::number(kParameters)};
    for (int n = 0; n < kParameters; ++n) {
        text.SetPnN(n, QStringLiteral("CH%1-A").arg(n + 1));
        text.SetPnS(n, QStringLiteral("Marker %1").arg(n + 1));
        text.SetPnB(n, 32);
        text.SetPnR(n, "262144");
        text.SetPnE(n, "0,0");
        text.SetPnG(n, 1);
        spill.append(QStringLiteral("CH%1-A").arg(n + 1));
    }
    // Off-diagonal values run from 0 to 0.096: r = 1, c = 2 gives 9 % 97, so 0.009. The varied
    // digits make the parser convert real fractions.
    for (int r = 0; r < kParameters; ++r)
        for (int c = 0; c < kParameters; ++c)
            spill.append(r == c ? QStringLiteral("1") : QString::number(0.001 * ((r * 7 + c) % 97)));
    text.SetSPILLOVER(spill.join(u','));
    // The data offsets have a fixed width, so the size is known beforehand.
    text.SetValue("$BEGINDATA", QString(20, u'0'));
    text.SetValue("$ENDDATA", QString(20, u'0'));
    // Offsets count from 0 and name the last byte, hence the - 1. With a text of 1000 bytes it
    // ends at 1057, the data starts at 1058, and its 100 * 64 * 4 = 25600 bytes end at 26657.
    const int64_t textEnd = 58 + text.Size() - 1;
    // The real offsets are padded to the 20 characters of the placeholders, so the text keeps its
    // size and textEnd stays true.
    text.SetValue("$BEGINDATA", QString::number(textEnd + 1).rightJustified(20, u'0'));
    text.SetValue("$ENDDATA",
                  QString::number(textEnd + int64_t(kEvents) * kParameters * 4).rightJustified(20, u'0'));
    TMemoryStream stream;
    text.WriteTo(stream);
    return stream.Bytes();
}

// Padding does not shorten a longer number, so the offset must stay below 100,000,000 to keep the
// header fields aligned.
QByteArray Offset(int64_t value) { return QByteArray::number(value).rightJustified(8, ' '); }

fs::path MakeFiles() {
    fs::path folder = fs::temp_directory_path() / "zentrel-bench-fcs-text";
    fs::create_directories(folder);
    const QByteArray text = TextSegment();
    const int64_t textStart = 58, textEnd = textStart + text.size() - 1;
    const int64_t dataStart = textEnd + 1, dataEnd = dataStart + int64_t(kEvents) * kParameters * 4 - 1;
    // Ten characters of version and padding plus six offsets of eight make the 58 bytes that
    // textStart counts on. The two zeros at the end stand for an absent ANALYSIS segment.
    QByteArray header = "FCS3.1    " + Offset(textStart) + Offset(textEnd) + Offset(dataStart) +
                        Offset(dataEnd) + Offset(0) + Offset(0);
    QByteArray data(static_cast<qsizetype>(dataEnd - dataStart + 1), '\0');
    for (int i = 0; i < kFiles; ++i) {
        // fmCreate with fixed names, so a second run writes the same 500 files and does not add to
        // them.
        TFileStream file(QString::fromStdString((folder / ("sample" + std::to_string(i) + ".fcs")).string()),
                         TFileMode::fmCreate);
        file.WriteBuffer(header.constData(), header.size());
        file.WriteBuffer(text.constData(), text.size());
        file.WriteBuffer(data.constData(), data.size());
    }
    return folder;
}

// The directory gives its entries in no fixed order, which does not matter here as the files have
// equal content.
std::vector<QString> FileNames(const fs::path& folder) {
    std::vector<QString> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".fcs") names.push_back(QString::fromStdString(entry.path().string()));
    return names;
}

// HEADER: version, then the TEXT and DATA offsets as 8-character fields.
int64_t HeaderField(const char* header, int index) {
    // Index 0 is bytes 10 to 17 and index 3 is bytes 34 to 41. The spaces of the padding are
    // trimmed before the conversion.
    return QByteArray(header + 10 + 8 * index, 8).trimmed().toLongLong();
}

size_t ReadOne(const QString& name) {
    TFileStream file(name, TFileMode::fmOpenRead);
    char header[58];
    file.ReadBuffer(header, sizeof header);
    const int64_t textStart = HeaderField(header, 0), textEnd = HeaderField(header, 1);
    // Both offsets are inclusive, so the length needs the + 1, as does the text length below.
    const int64_t dataLength = HeaderField(header, 3) - HeaderField(header, 2) + 1;
    // The read position stands at 58 after the header; the jump follows the offset in the header
    // and does not assume that the text comes next.
    file.SetPosition(textStart);
    // The source works on the open file and text gets a pointer to the source. Declared in this
    // order, they are destroyed in reverse, users first.
    TStreamTextSource source(file, dataLength);
    TText text({}, &source, textEnd - textStart + 1, 0);
    std::vector<std::vector<double>> matrix;
    std::vector<int> inds;
    text.GetSpillover(matrix, inds);
    // The row count lets OursMilliseconds check that a matrix was really found.
    return matrix.size();
}

double PeerMilliseconds(const fs::path& folder) {
    return bench::FcsPeerMilliseconds(ZENTREL_FCS_PEER_DIR, folder.string(), 5);
}

// One round reads all the files, and the result is the middle of five sorted rounds. A file
// without a 64-row matrix throws, so a failed parse cannot pass as a quick one.
double OursMilliseconds(const std::vector<QString>& names) {
    std::vector<double> times;
    for (int round = 0; round < 5; ++round) {
        auto start = std::chrono::steady_clock::now();
        for (const QString& name : names)
            if (ReadOne(name) != kParameters) throw std::runtime_error("no spillover");
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path folder = MakeFiles();
    const std::vector<QString> names = FileNames(folder);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("FcsText/500files", [&](benchmark::State& state) {
        for (auto _ : state)
            for (const QString& name : names) benchmark::DoNotOptimize(ReadOne(name));
    })->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    // The printed ratio uses these rounds and not the Google Benchmark figures above, which are
    // reported separately.
    const double ours = OursMilliseconds(names);
    const double peer = PeerMilliseconds(folder);
    if (peer <= 0) {
        std::printf("500 files: TText %.3f ms; the fcs peer did not run "
                    "(scripts/install-deps --peers installs node and it)\n", ours);
    } else {
        std::printf("500 files: TText %.3f ms, npm fcs 0.1.2 %.3f ms, ratio TText/fcs %.2f\n", ours, peer,
                    ours / peer);
    }
    fs::remove_all(folder);
    return 0;
}
