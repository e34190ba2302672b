// The wizard's timer tick against four simulated servo drives on their
// pseudo-terminals: each tick reads the four encoders ("POS") one after
// the other on the main thread, which runs it every 300 ms. Prints
// milliseconds per tick and the share of the timer's period it takes; the
// travel map's drawing at the paint box's size is measured beside it.

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

#include "RecordingReporter.h"
#include "ServoDrivePeer.h"
#include "SimWorld.h"
#include "core/services/ErrorMessages.h"
#include "core/services/Syslogger.h"
#include "devices/stages/PelsoraMotors.h"
#include "devices/windows/MotorConfiguration.h"

namespace {

using namespace zentrel;

class TNoInstruments : public TInstrumentList {
public:
    int DeviceCount() override { return 0; }
    TStagedInstrument* Device(int) override { return nullptr; }
};

TConfigurationForm* Form = nullptr;

void BM_Timer1Timer(benchmark::State& state) {
    for (auto _ : state) Form->Timer1Timer();
}

void BM_DrawTravelMap(benchmark::State& state) {
    Form->PaintBox->resize(360, 180);
    for (int step = 0; step < ConfigurationSteps; ++step) {
        Form->APoints[size_t(step)] = {-300000 + 10000 * step, 20000 * step};
        Form->BPoints[size_t(step)] = {-290000 + 10000 * step, 19000 * step};
    }
    for (auto _ : state) benchmark::DoNotOptimize(Form->DrawTravelMap());
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    StartSyslogger(dir.filePath("log/"));
    StartErrorMessages();
    sim::TSimWorld world;
    auto settings = TIniFile::InMemory("main.ini");
    for (int axis = 0; axis < PelsoraAxisCount; ++axis) {
        auto& drive = static_cast<sim::TServoDrivePeer&>(
            world.AddLine(std::make_unique<sim::TServoDrivePeer>(world, PelsoraAxisName(axis))));
        drive.SetSerialNumber(QString::number(1001 + axis));
        drive.SetEncoder(-15000 * (axis + 1));
        settings->WriteString("Motors", PelsoraComKey(axis), drive.Path());
    }
    StartPelsoraMotors({settings.get(), nullptr, {}});
    if (!PelsoraMotorsExist()) {
        std::fprintf(stderr, "the simulated drives did not connect\n");
        return 1;
    }
    TNoInstruments none;
    TConfigurationForm form(none, nullptr, settings.get(), dir.path());
    Form = &form;

    RegisterMilliseconds({{"Timer1Timer", BM_Timer1Timer}, {"DrawTravelMap", BM_DrawTravelMap}});
    TRecordingReporter reporter;
    RunBenchmarks(argc, argv, reporter);

    if (const double tick = reporter.Time("Timer1Timer"); tick > 0)
        std::printf("\nTimer1Timer: %.3f ms per tick (four encoder reads), %.2f %% of its 300 ms period\n", tick,
                    tick / 300 * 100);
    if (const double map = reporter.Time("DrawTravelMap"); map > 0)
        std::printf("DrawTravelMap at 360 x 180: %.3f ms\n", map);
    Form = nullptr;
    StopPelsoraMotors();
    StopErrorMessages();
    StopSyslogger();
    return 0;
}
