// The laser camera's test series on the "Test Drive" tab: the exposure sweep
// ("AutoExposureTest") records every auto-exposure measure over the camera's
// exposure range, the image stack ("Take Stack of Images") takes 128 frames
// and keeps the pixels whose brightness is correlated from frame to frame.
// Both run on the main thread and block the window until they end; their
// files go to the user's own test-series folder (TestSeriesFiles.h).

#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <chrono>
#include <cmath>
#include <thread>

#include "app/instrument/AcqForm.h"
#include "app/instrument/AcqWidgets.h"
#include "app/testseries/StackCorrelation.h"
#include "app/testseries/TestSeriesFiles.h"
#include "cameras/application/LaserCamera.h"
#include "chart/colours/ColorTools.h"
#include "chart/control/LumoChart.h"
#include "chart/series/LumoSeriesKinds.h"
#include "devices/instrument/Device.h"

namespace zentrel {

using namespace acq;

namespace {

constexpr int SweepSteps = 100;
constexpr double SweepLongestExposure = 1.0;  // s
constexpr auto SweepSettling = std::chrono::milliseconds(500);
// The frames of the stack saved again after processing: lags 0 .. 64.
constexpr int ProcessedFrames = StackFcsLags;

// The laser on for one series, and off again however it ends.
class TLaserOn {
public:
    explicit TLaserOn(TDevice& Device) : FDevice(Device) { FDevice.Laser(1); }
    ~TLaserOn() { FDevice.Laser(0); }
    TLaserOn(const TLaserOn&) = delete;
    TLaserOn& operator=(const TLaserOn&) = delete;

private:
    TDevice& FDevice;
};

// A frame object of the image stack, counted in the window while it lives.
struct TStackFrameRelease {
    int* Alive;
    void operator()(TImageData* Frame) const {
        delete Frame;
        --*Alive;
    }
};
using TStackFrame = std::unique_ptr<TImageData, TStackFrameRelease>;

TLaserCamera& LaserCameraOf(TDevice& Device) {
    TLaserCamera* laser = Device.LaserCamera();
    if (!laser) throw Exception(QStringLiteral("The instrument has no laser camera"));
    return *laser;
}

// Exposure i of the sweep: evenly spaced on a logarithmic scale from Emin
// to Emax.
double SweepExposure(int i, double Emin, double Emax) {
    const double lo = std::log(Emin), hi = std::log(Emax);
    return std::exp(lo + i * (hi - lo) / (SweepSteps - 1));
}

void TakeInto(TLaserCamera& Laser, TImageData& Frame, const QString& What) {
    if (!Laser.Take(&Frame)) throw Exception(QStringLiteral("The laser camera gave no frame for %1").arg(What));
}

}  // namespace

void TAcqServiceTab::BuildTestSeries(QWidget* page) {
    auto* form = static_cast<QFormLayout*>(page->layout());
    AutoExposureTest = Button(page, "AutoExposureTest", QStringLiteral("AutoExposureTest"),
                              QObject::tr("Every auto-exposure measure over the laser camera's exposure range"));
    TakeStackofImages = Button(page, "TakeStackofImages", QObject::tr("Take Stack of Images"),
                               QObject::tr("128 laser frames and the correlation of each pixel in time"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AutoExposureTest);
    buttons->addWidget(TakeStackofImages);
    buttons->addStretch(1);
    form->addRow(buttons);
    LumoChart1 = Named(new TLumoChart(page), "LumoChart1");
    LumoChart1->setMinimumHeight(280);
    form->addRow(LumoChart1);
}

void TAcqForm::AutoExposureTestClick() {
    TLaserCamera& laser = LaserCameraOf(*Instrument);
    const TLaserOn laserOn(*Instrument);
    const double emin = laser.MinExposure(), emax = std::min<double>(laser.MaxExposure(), SweepLongestExposure);
    if (!(emin > 0) || emax < emin)
        throw Exception(QStringLiteral("The laser camera reports no exposure range (%1 .. %2 s)").arg(emin).arg(emax));
    const QStringList measures = AutoExposureItems();
    LumoChart1->SeriesClear();
    std::vector<TLumoSeries*> series;
    for (const QString& name : measures) {
        auto* s = new TLumoLineSeries(LumoChart1);
        s->SetColor(SwapRedBlue(RandomSaturatedColor()));
        s->Caption = name;
        series.push_back(s);
    }
    TTextLines table(TestSeriesFolder() + QStringLiteral("MagicNumbers.csv"));
    table.WriteLine(MagicNumbersHeader(measures));
    std::this_thread::sleep_for(SweepSettling);
    TImageData frame;
    for (int i = 0; i < SweepSteps; ++i) {
        laser.SetExposure(float(SweepExposure(i, emin, emax)));
        const double e = laser.Exposure();
        TakeInto(laser, frame, QStringLiteral("the exposure %1 s").arg(e));
        std::vector<int> values;
        for (int k = 0; k < int(series.size()); ++k) {
            values.push_back(laser.GetMagicNumber(frame, k));
            series[size_t(k)]->AddXY(float(e), float(values.back()));
        }
        table.WriteLine(MagicNumbersLine(e, values));
    }
    LumoChart1->SetXAutoScale(true);
    LumoChart1->SetYAutoScale(true);
    LumoChart1->DoDrawRepaint();
}

void TAcqForm::TakeStackofImagesClick() {
    TLaserCamera& laser = LaserCameraOf(*Instrument);
    std::vector<TStackFrame> frames;
    frames.reserve(StackFrameCount);
    for (int k = 0; k < StackFrameCount; ++k) {
        frames.emplace_back(new TImageData, TStackFrameRelease{&LiveStackFrames});
        ++LiveStackFrames;
    }
    std::vector<QString> stamps;
    std::chrono::steady_clock::time_point first;
    for (int k = 0; k < StackFrameCount; ++k) {
        TakeInto(laser, *frames[size_t(k)], QStringLiteral("frame %1 of the stack").arg(k + 1));
        const auto now = std::chrono::steady_clock::now();
        if (k == 0) first = now;
        stamps.push_back(StackStamp(std::chrono::duration_cast<std::chrono::microseconds>(now - first).count()));
    }
    const QString folder = TestSeriesFolder();
    for (int k = 0; k < StackFrameCount; ++k)
        SaveGreyBitmap(folder + stamps[size_t(k)] + QStringLiteral(".bmp"), frames[size_t(k)]->GetBitmap());
    const int64_t pixels = frames[0]->ImageSize();
    std::vector<uint8_t*> buffers;
    for (const TStackFrame& frame : frames) {
        if (frame->ImageSize() != pixels || int64_t(frame->bwimage.size()) < pixels)
            throw Exception(QStringLiteral("The laser camera's frame size changed during the stack"));
        buffers.push_back(frame->bwimage.data());
    }
    const TStackCorrelation stack = CorrelateStack(buffers, pixels);
    const QString fcs = folder + QStringLiteral("CF.fcs");
    // A file of an earlier stack would pass for this one's.
    QFile::remove(fcs);
    if (stack.KeptCount() > 0) WriteStackFcs(fcs, stack);
    LumoChart1->SeriesClear();
    const std::pair<const char*, const std::vector<double>*> plots[] = {
        {"Mean", &stack.Mean}, {"Min", &stack.Min}, {"Max", &stack.Max}};
    for (const auto& [name, values] : plots) {
        LumoChart1->QuickPlot(*values, 0, 255);
        LumoChart1->Series[LumoChart1->Series.Count() - 1]->Caption = QString::fromLatin1(name);
    }
    WriteWholeFile(folder + QStringLiteral("CF.csv"), RealList(stack.Mean) + "\r\n");
    for (int k = 0; k < ProcessedFrames; ++k)
        SaveGreyBitmap(folder + 't' + stamps[size_t(k)] + QStringLiteral(".bmp"), frames[size_t(k)]->GetBitmap());
}

}  // namespace zentrel
