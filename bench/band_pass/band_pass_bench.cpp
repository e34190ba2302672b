// Times the colony counter's band-pass on a 2048 x 2048 plate image: High
// Pass 20 (HighPassFilter) and then Low Pass 4 (GaussianSmooth). In the same
// run it times the same high-pass mask applied with numpy.fft, the same
// Gaussian kernel with scipy.ndimage.correlate1d and zero borders, and a
// direct spatial convolution of ours, and prints each as a ratio to our
// routine. Last, SmoothBackground16 of a 2592 x 1944 frame at Sigma 160.

#include "common/PlateImage.h"
#include "common/PythonPeer.h"
#include "common/RecordingReporter.h"
#include "imaging/fourier/imagenationFourier.h"
#include "imaging/fourier/myfft.h"

#include <benchmark/benchmark.h>


#include <cstdio>
#include <map>
#include <string>

namespace {

using namespace zentrel;

// The camera frame repeats the plate with this period, and the Python mask's Nyquist index n // 2
// is 1024 because the side is even.
constexpr int Side = 2048;
constexpr int HighPass = 20;
// The direct convolution reaches 3 * 4 = 12 pixels to each side, so its window has 25 weights. The
// Python kernel gets the same value and the same 25 weights.
constexpr int LowPass = 4;
constexpr int FrameWidth = 2592, FrameHeight = 1944;
constexpr double FrameSigma = 160.0;

// Built on the first call and then shared, so the benchmarks and the Python peers work on the same
// pixels. Callers get a const reference and must copy before changing anything.
const TDoubleMatrix& PlateImage() {
    static const TDoubleMatrix image = bench::MakePlateImage(Side);
    return image;
}

// Both passes of the Gaussian written out: every output value sums the
// 6·sigma + 1 neighbours inside the matrix.
TDoubleMatrix DirectConvolution(const TDoubleMatrix& M, int sigma) {
    // Indexed as k[t + h] for t from -h to h, so it must hold at least 2h + 1 weights with the
    // centre at h.
    const TDoubleVector k = GaussianKernel(sigma);
    // The one size n serves for rows and columns, so M must be square.
    const int n = static_cast<int>(M.size()), h = 3 * sigma;
    TDoubleMatrix rows(n, TDoubleVector(n)), out(n, TDoubleVector(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double sum = 0.0;
            // The limits cut the window at the matrix edge. With sigma 4 and j = 0, t runs from 0
            // to 12 and only 13 of the 25 weights are used. The sum is not rescaled, so the
            // missing neighbours count as zero, like the zero borders of the scipy peer.
            for (int t = std::max(-h, -j); t <= std::min(h, n - 1 - j); ++t) sum += k[t + h] * M[i][j + t];
            rows[i][j] = sum;
        }
    // The column pass needs the whole row pass finished, since output row i reads rows up to i +
    // h. That is why the two passes have separate loops and buffers.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double sum = 0.0;
            for (int t = std::max(-h, -i); t <= std::min(h, n - 1 - i); ++t) sum += k[t + h] * rows[i + t][j];
            out[i][j] = sum;
        }
    return out;
}

void BM_BandPass(benchmark::State& state) {
    for (auto _ : state) {
        // The high-pass result goes straight into the smoothing. Creating and freeing the result
        // matrices falls inside the timed loop, as it does for the single passes below.
        TDoubleMatrix out = GaussianSmooth(HighPassFilter(PlateImage(), HighPass, HighPass), LowPass, LowPass);
        benchmark::DoNotOptimize(out);
    }
}
// Wall-clock time is what counts here, the same kind of time the Python script takes with
// perf_counter.
BENCHMARK(BM_BandPass)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Timed alone because the numpy.fft peer does only this pass.
void BM_HighPassFilter(benchmark::State& state) {
    for (auto _ : state) {
        TDoubleMatrix out = HighPassFilter(PlateImage(), HighPass, HighPass);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_HighPassFilter)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_GaussianSmooth(benchmark::State& state) {
    for (auto _ : state) {
        TDoubleMatrix out = GaussianSmooth(PlateImage(), LowPass, LowPass);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_GaussianSmooth)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// At 2 * 25 products per pixel this comes to nearly 210 million multiply-adds an image, the cost
// that GaussianSmooth is compared with.
void BM_DirectConvolution(benchmark::State& state) {
    for (auto _ : state) {
        TDoubleMatrix out = DirectConvolution(PlateImage(), LowPass);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_DirectConvolution)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_SmoothBackground16(benchmark::State& state) {
    TWordVector frame(static_cast<size_t>(FrameWidth) * FrameHeight);
    for (auto _ : state) {
        // The routine gets the frame buffer itself, so the frame is refilled before each call to
        // start from the same pixels, with the clock stopped.
        state.PauseTiming();
        const TDoubleMatrix& plate = PlateImage();
        // The frame is wider than the plate, so columns wrap: x = 2048 reads plate column 0 and x
        // = 2591 column 543. The 1944 rows fit without wrapping. The cast drops the fraction, and
        // plate values must stay below 327.68 for the product to fit 16 bits.
        for (int y = 0; y < FrameHeight; ++y)
            for (int x = 0; x < FrameWidth; ++x)
                frame[static_cast<size_t>(y) * FrameWidth + x] =
                    static_cast<uint16_t>(200.0 * plate[y % Side][x % Side]);
        state.ResumeTiming();
        SmoothBackground16(frame.data(), FrameWidth, FrameHeight, FrameSigma);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_SmoothBackground16)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The peers' mean seconds, "fft" and "correlate1d", from /usr/bin/python3 with
// numpy and scipy; empty when they are not available.
std::map<std::string, double> PythonPeerSeconds() {
    // The mirrored high-pass mask: frequency index k counts as min(k, n - k),
    // and the Nyquist row and column are 0, as MirrorQuadrants leaves them.
    const QString script = QStringLiteral(
        "import sys, time, numpy as np\n"
        "from scipy import ndimage\n"
        "n, sh, sl = %1, %2, %3\n"
        "a = np.fromfile(sys.argv[1], dtype=np.float64).reshape(n, n)\n"
        "k = np.arange(n); f = np.minimum(k, n - k).astype(np.float64)\n"
        "mask = 1.0 - np.exp(-((f[None, :] / sh) ** 2 + (f[:, None] / sh) ** 2) / 2.0)\n"
        "mask[n // 2, :] = 0.0; mask[:, n // 2] = 0.0\n"
        "t = np.arange(6 * sl + 1); w = np.exp(-(((t - 3 * sl) / sl) ** 2) / 2.0); w /= w.sum()\n"
        "def fft():\n"
        "    return np.maximum(np.fft.ifft2(np.fft.fft2(a) * mask).real, 0.0)\n"
        "def corr():\n"
        "    b = ndimage.correlate1d(a, w, axis=1, mode='constant', cval=0.0)\n"
        "    return ndimage.correlate1d(b, w, axis=0, mode='constant', cval=0.0)\n"
        "for name, f in (('fft', fft), ('correlate1d', corr)):\n"
        "    f(); times = []\n"
        "    for _ in range(3):\n"
        "        s = time.perf_counter(); f(); times.append(time.perf_counter() - s)\n"
        "    print(name, sum(times) / len(times))\n")
                               .arg(Side)
                               .arg(HighPass)
                               .arg(LowPass);
    // The script reads the image as n * n doubles from the file named by its first argument. It
    // calls each peer once untimed, then prints the mean of three timed calls.
    const std::optional<QByteArray> output = bench::RunPythonPeer(script, PlateImage());
    if (!output) return {};
    std::map<std::string, double> seconds;
    // A result line such as "fft 0.25" becomes seconds["fft"] = 0.25. The empty piece after the
    // last newline has one part and is skipped.
    for (const QByteArray& line : output->split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 2) seconds[parts[0].toStdString()] = parts[1].toDouble();
    }
    return seconds;
}

// The ratio is peer over ours, so above 1 means our routine is faster: 150 ms against 50 ms prints
// 3.00.
void PrintRatio(const char* peer, double peerSeconds, const char* ours, double oursSeconds) {
    std::printf("%s: %.1f ms; ratio to %s (%.1f ms): %.2f\n", peer, peerSeconds * 1000.0, ours,
                oursSeconds * 1000.0, peerSeconds / oursSeconds);
}

}  // namespace

int main(int argc, char** argv) {
    TRecordingReporter reporter;
    RunBenchmarks(argc, argv, reporter);
    // Reads what the reporter recorded, so it is of use only after RunBenchmarks.
    auto ours = [&](const char* name) { return reporter.Seconds(name); };
    std::printf("\nBand-pass %dx%d, High Pass %d then Low Pass %d: %.1f ms\n", Side, Side, HighPass,
                LowPass, ours("BM_BandPass") * 1000.0);
    std::printf("SmoothBackground16 %dx%d, Sigma %.0f: %.1f ms\n", FrameWidth, FrameHeight,
                FrameSigma, ours("BM_SmoothBackground16") * 1000.0);
    PrintRatio("direct spatial convolution", ours("BM_DirectConvolution"), "GaussianSmooth",
               ours("BM_GaussianSmooth"));
    // Started after the C++ benchmarks have finished, so the Python process does not compete with
    // them for the processor.
    const std::map<std::string, double> peers = PythonPeerSeconds();
    // Both peers are needed for the at() lookups below. Without them the program still ends with
    // 0, as our own times and the direct convolution's ratio are already printed.
    if (peers.size() != 2) {
        std::printf("numpy.fft, scipy.ndimage.correlate1d: not available "
                    "(needs /usr/bin/python3 with numpy and scipy)\n");
        return 0;
    }
    PrintRatio("numpy.fft with the same mask", peers.at("fft"), "HighPassFilter",
               ours("BM_HighPassFilter"));
    PrintRatio("scipy.ndimage.correlate1d, zero borders", peers.at("correlate1d"),
               "GaussianSmooth", ours("BM_GaussianSmooth"));
    return 0;
}
