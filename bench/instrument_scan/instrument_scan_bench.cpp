// A colony scan of 300 colonies started from the instrument window, on the
// simulated instrument of model 2 (the stepper stage and relay board on the
// world's lines, the laser camera through the pylon stand-in) running a
// billion times faster than real time, so that moves and exposures take no
// time. Timed from the scan's start (the window's ToggleScan) to the end of
// its WM_SCANFINISHED handler: every colony's sample shown, judged for its
// fingerprint and listed, the tables filled at the end.
//
// The peer is the colony thread alone: the same instrument, plate and tour,
// started with Run on a bare owner window that only notes WM_SCANFINISHED.
// Both run without centring (one shot a colony), as the window's Max Steps 1,
// with the laser camera at zoom 4 (the window's 4X).
// Printed: ms a colony of each, and the window's over the thread's.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <memory>

#include "RecordingReporter.h"
#include "SimColonyScan.h"
#include "SimWorld.h"
#include "StepperBenchWorld.h"
#include "ThreadClock.h"
#include "analysis/plates/Plate.h"
#include "app/instrument/AcqForm.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/LaserCamera.h"
#include "core/services/Syslogger.h"
#include "database/constants/Constants1.h"
#include "database/servers/Servers.h"
#include "database/storage/MainDB.h"
#include "database/windows/Triprogress.h"
#include "database/windows/USavePlateDlg.h"
#include "devices/instrument/Device.h"
#include "devices/stages/vxm/VXM.h"
#include "optics/SimScene.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Messages.h"

namespace {

using namespace zentrel;
using bench::Since;
using bench::TClock;

constexpr int ColonyCount = 300;
constexpr uint32_t LaserSerial = 40123458;

// The world, its lines and the laser camera's driver; an instrument made on
// them for one benchmark at a time.
struct TScanWorld {
    TScanWorld() {
        Ini = std::make_unique<TIniFile>(Dir.filePath("Device1.ini"));
        World = bench::StartStepperBenchWorld(Dir, 1e-9, *Ini).World;
        Scene = sim::ColonyPlate(7, ColonyCount);
        World->Optics().SetScene(0, Scene);
        Driver = bench::OpenBenchBasler(LaserSerial);
    }
    ~TScanWorld() {
        Driver.reset();
        bench::StopBaslerBenchWorld(World);
    }

    // The instrument on the settings file Settings (the world's lines in it)
    // with the laser camera at zoom 4 and one accepted spot per colony of the
    // world's plate.
    std::unique_ptr<TDevice> MakeInstrument(TIniFile* Settings) {
        auto instrument = std::make_unique<TDevice>(std::make_unique<TVXM>(Settings, [] { return QStringList(); }));
        if (!Driver || !instrument->CreateLaserCamera(Driver.get())) return nullptr;
        instrument->LaserCamera()->NewZoom = 4;
        TPlate& plate = *instrument->Plate;
        test::BlankPlateImage(plate, instrument->Dot_Per_MM, test::ColonyImageSide, QImage::Format_Grayscale8);
        for (const sim::TSimColony& c : Scene.Colonies) test::AddDiscSpot(plate, c);
        return instrument;
    }

    QTemporaryDir Dir;
    std::unique_ptr<sim::TSimWorld> World;
    sim::TSimScene Scene;
    std::unique_ptr<TIniFile> Ini;
    std::unique_ptr<TBaslerCamera> Driver;
};

TScanWorld* Rig = nullptr;
int ThreadColonies = 0, WindowColonies = 0;

// Every spot accepted again and the stage at home.
void Reset(TDevice& instrument) {
    TSpotList& spots = *instrument.Plate->SpotList;
    for (int i = 0; i < spots.Count(); ++i) {
        spots[i].Ok = true;
        spots[i].SampleIndex = -1;
    }
    instrument.Plate->ClearSampleList();
    instrument.Gear()->MoveWait(0, 0);
}

void BM_ThreadAlone(benchmark::State& state) {
    std::unique_ptr<TDevice> instrument = Rig->MakeInstrument(Rig->Ini.get());
    if (!instrument) {
        state.SkipWithError("no laser camera");
        return;
    }
    bool finished = false;
    TMessageWindow owner([&](unsigned msg, WPARAM, LPARAM) -> LRESULT {
        finished = finished || msg == WM_SCANFINISHED;
        return 0;
    });
    instrument->ParentHandle = uint64_t(owner.Handle());
    instrument->GetColonies->maxTrys = 1;
    for (auto _ : state) {
        Reset(*instrument);
        finished = false;
        const TClock::time_point start = TClock::now();
        instrument->GetColonies->Run(instrument->Plate.get(), 0.1, 0, 0, false, false);
        while (!finished) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(Since(start));
    }
    ThreadColonies = instrument->Plate->Count();
}

void BM_InstrumentWindow(benchmark::State& state) {
    // The window owns its instrument's settings file.
    std::unique_ptr<TDevice> instrument = Rig->MakeInstrument(new TIniFile(Rig->Ini->FileName()));
    if (!instrument) {
        state.SkipWithError("no laser camera");
        return;
    }
    TAcqForm* window = TAcqForm::CreateNew(0, std::move(instrument), TAcqFormOptions{{}, false});
    window->resize(1600, 1000);
    window->MaxSteps->setValue(1);
    window->SetZoom(4);
    window->LaserBeamDiameter->setText("0.1");
    for (auto _ : state) {
        Reset(*window->Instrument);
        const TClock::time_point start = TClock::now();
        window->ToggleScan(window);
        while (window->ScanRunning() || window->GetColoniesBtn->property("picture").toInt() != 11)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(Since(start));
    }
    WindowColonies = window->Plate().Count();
    delete window;
}

void PrintSummary(const TRecordingReporter& reporter) {
    const double alone = reporter.Seconds("ThreadAlone"), window = reporter.Seconds("InstrumentWindow");
    if (alone <= 0 || window <= 0 || ThreadColonies == 0 || WindowColonies == 0) return;
    const double aloneMs = alone / ThreadColonies * 1e3, windowMs = window / WindowColonies * 1e3;
    std::printf("\nScan of %d colonies from the instrument window, start to WM_SCANFINISHED handled: %.2f ms a colony\n",
                WindowColonies, windowMs);
    std::printf("The colony thread alone on a bare owner window (%d colonies): %.2f ms a colony; window / thread %.2f\n",
                ThreadColonies, aloneMs, windowMs / aloneMs);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Nobody answers message boxes here: each is printed and taken as Ok.
    SetDialogHook({[](const TMessageBoxRequest& r) {
                       std::fprintf(stderr, "message: %s\n", qPrintable(r.Text));
                       return mrOk;
                   },
                   [](const TFileDialogRequest&) { return QString(); }});
    TScanWorld rig;
    Rig = &rig;
    StartSyslogger(rig.Dir.filePath("log"));
    StartServers();
    StartMainDB();
    CreateSavePlateDlg();
    CreateTriprogress();
    for (const TNamedBenchmark& b : {TNamedBenchmark{"ThreadAlone", BM_ThreadAlone}, {"InstrumentWindow", BM_InstrumentWindow}})
        benchmark::RegisterBenchmark(b.Name, b.Function)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
    const int status = RunAndSummarise(argc, argv, PrintSummary);
    FreeTriprogress();
    FreeSavePlateDlg();
    StopMainDB();
    StopServers();
    StopSyslogger();
    Rig = nullptr;
    return status;
}
