// Writes and reads 1,000,000 events x 12 parameters as FCS 3.1 files, once
// as 32-bit floats and once as 16-bit integers, and reads the same files
// with the npm package "fcs" 0.1.2 (dataFormat "asNumber", all events) by
// node. Prints our medians and the ratio ours / fcs of the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FcsPeer.h"
#include "fcs/FcsStream.h"
#include "fcs/FcsWrite.h"

using namespace zentrel;
namespace fs = std::filesystem;

namespace {

// Writes one file per sample format, then measures writing and reading twice: through Google
// Benchmark, and with a small median timer whose figures go into the printed lines. The files must
// exist before the read benchmarks start, so main writes them first and deletes the folder only
// after the peer has read them. Both formats carry the same underlying number pattern, so a
// difference between them comes from the encoding.
constexpr int kEvents = 1000000;
constexpr int kParameters = 12;

// One sample format: name is both the file stem and the printed label, type goes into the data
// type keyword, and bits sets the parameter width and picks the write path in WriteFile.
struct TKind {
    const char* name;
    const char* type;
    int bits;
};
constexpr TKind kKinds[] = {{"float", "F", 32}, {"int16", "I", 16}};

// Events of 12 parameters with values that vary from event to event.
void WriteFile(const QString& name, const TKind& kind) {
    TFCSWrite writer(name, QStringLiteral("3.1"));
    TText& text = *writer.Text;
    text.SetDATATYPE(QString::fromLatin1(kind.type));
    text.SetPAR(kParameters);
    for (int n = 0; n < kParameters; ++n) {
        text.SetPnN(n, QStringLiteral("CH%1").arg(n + 1));
        text.SetPnB(n, kind.bits);
        // One above the largest 16-bit word, 65535, so the generated integers stay inside the
        // range.
        text.SetPnR(n, QStringLiteral("65536"));
        text.SetPnE(n, QStringLiteral("0,0"));
    }
    writer.BeginData();
    TSingleVector floats(kParameters);
    std::vector<uint16_t> words(kParameters);
    for (int e = 0; e < kEvents; ++e) {
        for (int n = 0; n < kParameters; ++n) {
            // The mask wraps the value to 16 bits: for n = 0, event 2115 gives 65565, stored as
            // 29. The float is a quarter of the word, which a 32-bit float holds exactly.
            words[n] = static_cast<uint16_t>((e * 31 + n * 977) & 0xFFFF);
            floats[n] = words[n] * 0.25f;
        }
        if (kind.bits == 16) {
            for (uint16_t w : words) writer.Write16(w);
            // Values go out one by one here, so the event count is advanced by hand, once per 12
            // words.
            ++writer.Count;
        } else {
            writer.WriteData(floats);
        }
    }
    writer.EndData(0);
}

int ReadFile(const QString& name) {
    TFCStream reader(name);
    // badfile is tested first, so dataset[0] is not touched for a file that failed to read. A
    // wrong event count throws, which keeps a partial read from being reported as a fast one.
    if (reader.badfile || reader.dataset[0]->data.SampleCount() != kEvents)
        throw std::runtime_error("short read of " + name.toStdString());
    return reader.dataset[0]->data.SampleCount();
}

double MedianMilliseconds(const std::function<void()>& step, int rounds) {
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        auto start = std::chrono::steady_clock::now();
        step();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double PeerMilliseconds(const QString& file) {
    return bench::FcsPeerMilliseconds(ZENTREL_FCS_PEER_DIR, file.toStdString(), 3);
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path folder = fs::temp_directory_path() / "zentrel-bench-fcs-io";
    fs::create_directories(folder);
    auto fileOf = [&](const TKind& kind) {
        return QString::fromStdString((folder / (std::string(kind.name) + ".fcs")).string());
    };
    for (const TKind& kind : kKinds) WriteFile(fileOf(kind), kind);

    benchmark::Initialize(&argc, argv);
    for (const TKind& kind : kKinds) {
        // kind is captured by value because the lambda runs later, in RunSpecifiedBenchmarks,
        // after this loop has ended. fileOf is captured by reference and lives until main returns.
        benchmark::RegisterBenchmark((std::string("FcsRead/") + kind.name).c_str(), [&, kind](benchmark::State& state) {
            for (auto _ : state) benchmark::DoNotOptimize(ReadFile(fileOf(kind)));
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("FcsWrite/") + kind.name).c_str(), [&, kind](benchmark::State& state) {
            for (auto _ : state) WriteFile(fileOf(kind), kind);
        })->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();

    for (const TKind& kind : kKinds) {
        const QString file = fileOf(kind);
        // Rewrites the file with the same values, so our reader and the peer below both read this
        // fresh copy.
        const double write = MedianMilliseconds([&] { WriteFile(file, kind); }, 3);
        const double read = MedianMilliseconds([&] { ReadFile(file); }, 3);
        const double peer = PeerMilliseconds(file);
        std::printf("%s, 1000000 x 12: write %.1f ms, read %.1f ms", kind.name, write, read);
        if (peer > 0)
            std::printf(", npm fcs 0.1.2 read %.1f ms, ratio ours/fcs %.2f\n", peer, read / peer);
        else
            std::printf("; the fcs peer did not run (scripts/install-deps installs node and it)\n");
    }
    fs::remove_all(folder);
    return 0;
}
