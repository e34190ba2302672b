// run_scan_check PLATE-NAME LOG-FILE: the program's whole scan as an
// operator clicks it, offscreen, on the instrument that the run command's
// set-up made (settings folder, simulated instrument, run database). Starts
// the modules (with the program's own folders, without its single-instance
// check) and the windows as the program does, then presses with QTest:
// "Positive Image" (Options), "Plate Image" (the plate camera's image and
// the colony finding), the scan
// button (the tour, one sample per colony, the judge's scores) and "Save"
// (the plate information dialog, confirmed through its Shown callback with
// "Save to DB" under PLATE-NAME). Prints one "key=value" line each:
//   dpm=<plate dots per mm>  found=<colonies found>  colony=<x> <y> (mm, one
//   per found colony)  zoom=<laser zoom>  target=<x> <y> (the laser camera's
//   target pixel)  beam=<x> <y> (the target with the calibrated centre
//   offset)  tour=<spot indexes in visiting order>  samples=<count>
//   sample=<spot> <x> <y> <ring x> <ring y> <image side> <goodness> (one per
//   sample, in the plate's order)
//   saved=<1 when the plate is stored>  plate=<its id in MainDB>
// and writes the window's log to LOG-FILE. With ZENTREL_SCREENSHOTS naming a
// folder, each stage is grabbed there (scan-*.png). Every wait is bounded;
// a stage that does not end fails the program with its reason.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <clocale>
#include <cstdio>
#include <functional>
#include <memory>

#include "analysis/plates/Plate.h"
#include "app/ModuleStartup.h"
#include "app/ModuleWindows.h"
#include "app/instrument/AcqForm.h"
#include "app/shell/StealthForm.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/LaserCamera.h"
#include "core/services/DefaultIniFile.h"
#include "database/storage/MainDB.h"
#include "database/windows/USavePlateDlg.h"
#include "devices/instrument/Device.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"

namespace zentrel {
namespace {

void Print(const char* key, const QString& value) {
    std::printf("%s=%s\n", key, qPrintable(value));
    std::fflush(stdout);
}

[[noreturn]] void Fail(const QString& reason) {
    std::fprintf(stderr, "run_scan_check: %s\n", qPrintable(reason));
    std::fflush(nullptr);
    // Windows, threads and devices are left as they are: nothing of them is
    // torn down on the way out.
    std::_Exit(1);
}

// Answers events until done() holds; fails with what after seconds.
void WaitFor(const std::function<bool()>& done, int seconds, const QString& what) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > seconds * 1000LL) Fail(what + " did not happen within " + QString::number(seconds) + " s");
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

void Grab(QWidget& widget, const QString& name) {
    const QString folder = qEnvironmentVariable("ZENTREL_SCREENSHOTS");
    if (folder.isEmpty()) return;
    QApplication::processEvents();
    if (!widget.grab().save(QDir(folder).filePath(name))) Fail("cannot write the screenshot " + name);
}

QString Number(double value, int decimals = 3) { return QString::number(value, 'f', decimals); }

void ReportColonies(const TPlate& plate) {
    const TSpotList& spots = *plate.SpotList;
    Print("dpm", Number(plate.DPM));
    Print("found", QString::number(spots.SelectedCount()));
    for (int i = 0; i < spots.Count(); ++i) {
        if (!spots[i].Ok) continue;
        Print("colony", Number(plate.XImagetoPlate(spots[i].xydr.X)) + ' ' + Number(plate.YImagetoPlate(spots[i].xydr.Y)));
    }
}

void ReportScan(TAcqForm& w) {
    TDevice& d = *w.Instrument;
    const TPlate& plate = w.Plate();
    Print("zoom", QString::number(w.Zoom));
    if (TLaserCamera* laser = d.LaserCamera()) {
        const TPointDouble target = laser->CenterInfo();
        Print("target", Number(target.X, 2) + ' ' + Number(target.Y, 2));
        // Where the calibrated laser position (CenterOffsetInMM) puts the beam
        // in the laser image: the target with the centre offset.
        const bool used = laser->UseCenterOffset.exchange(true);
        const TPointDouble beam = laser->CenterInfo();
        laser->UseCenterOffset = used;
        Print("beam", Number(beam.X, 2) + ' ' + Number(beam.Y, 2));
    }
    QStringList tour;
    for (const TPointDouble& stop : d.GetColonies->Salesman.Travel) tour << QString::number(stop.Index);
    Print("tour", tour.join(' '));
    Print("samples", QString::number(plate.Count()));
    for (int i = 0; i < plate.Count(); ++i) {
        const TSample& s = *plate.GetSample(i);
        const int side = s.Image() ? s.Image()->Width() : 0;
        Print("sample", QStringList{QString::number(plate.SpotList->FindSpotBySampleIndex(i)), Number(s.xydr.X),
                                    Number(s.xydr.Y), QString::number(s.CenterX), QString::number(s.CenterY),
                                    QString::number(side), Number(s.mygoodness, 4)}
                            .join(' '));
    }
}

bool AllScored(const TPlate& plate) {
    for (int i = 0; i < plate.Count(); ++i)
        if (plate.GetSample(i)->mygoodness == 2.0f) return false;
    return true;
}

// The plate image is taken as for every plate: "Positive Image" (Options)
// off, the grey levels inverted so that the colonies, dark on the plate
// light, come out bright for the finding.
void ColoniesInverted(TAcqForm& w) {
    if (w.PositiveImage->isChecked()) Fail("\"Positive Image\" is checked on a fresh set-up");
}

void PlateImage(TAcqForm& w) {
    ColoniesInverted(w);
    QTest::mouseClick(w.PlateImageBtn, Qt::LeftButton);
    WaitFor([&] { return !w.TakingPlateImage; }, 120, "the plate image");
    if (w.Plate().Image.isNull()) Fail("no plate image: " + w.LogMemo->toPlainText());
    ReportColonies(w.Plate());
    Grab(w, "scan-plate-image.png");
}

void Scan(TAcqForm& w) {
    QTest::mouseClick(w.GetColoniesBtn, Qt::LeftButton);
    const TSalesman& tour = w.Instrument->GetColonies->Salesman;
    WaitFor([&] { return !tour.Travel.empty() || !w.ScanRunning(); }, 60, "the tour");
    WaitFor([&] { return w.Plate().Count() > 0 || !w.ScanRunning(); }, 300, "the first sample");
    w.DrawPlate();
    Grab(w, "scan-tour.png");
    WaitFor([&] { return !w.ScanRunning() && w.GetColoniesBtn->property("picture").toInt() == 11; }, 900,
            "the scan's end");
    WaitFor([&] { return AllScored(w.Plate()); }, 300, "a score for every sample");
    ReportScan(w);
    Grab(w, "scan-samples.png");
}

void Save(TAcqForm& w, const QString& name) {
    TSavePlateDlg& dialog = SavePlateDlg();
    dialog.Shown = [&](TSavePlateDlg& shown) {
        shown.DishName->setText(name);
        Grab(shown, "scan-plate-info.png");
        QTest::mouseClick(shown.SaveToDBBtn, Qt::LeftButton);
        // A refused save leaves the dialog open: it is closed so the run goes on.
        if (shown.isVisible()) shown.reject();
    };
    QTest::mouseClick(w.SaveBtn, Qt::LeftButton);
    dialog.Shown = {};
    Print("saved", w.Plate().Saved ? "1" : "0");
    Print("plate", QString::fromLatin1(MainDB().FindLast(name)));
}

void WriteLog(TAcqForm& w, const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(w.LogMemo->toPlainText().toUtf8()) < 0)
        Fail("cannot write the log to " + fileName);
}

// No message box or file dialog belongs to this run: one that comes ends
// it with its text instead of waiting offscreen for an answer.
void FailOnDialogs() {
    SetDialogHook({[](const TMessageBoxRequest& request) -> TModalResult { Fail("a message box: " + request.Text); },
                   [](const TFileDialogRequest& request) -> QString { Fail("a file dialog: " + request.Caption); }});
}

int Run(const QString& name, const QString& logFile) {
    FailOnDialogs();
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
    QApplication::setQuitOnLastWindowClosed(false);
    // Every module but the single-instance check with its splash: copies of
    // the program that others run on this machine are none of this run's.
    // The program's own settings file and data folder (both are named after
    // the program file), as the run command's tools take them.
    TFolderSources sources = PlatformFolderSources();
    sources.ProgramFile = QCoreApplication::applicationDirPath() + QStringLiteral("/zentrel");
    if (!StartModules(TStartKind::skView, sources)) Fail("the modules did not start");
    auto stealth = std::make_unique<TStealth>();
    CreateProgramWindows();
    TAcqForm* w = stealth->DeviceList.Window(0);
    if (!w) Fail("the set-up made no instrument window");
    w->resize(1500, 950);
    w->show();
    // The set-up's posted messages (the stage's first moves) are answered first.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1000) QApplication::processEvents(QEventLoop::AllEvents, 50);
    Grab(*w, "scan-start.png");
    PlateImage(*w);
    Scan(*w);
    Save(*w, name);
    Grab(*w, "scan-saved.png");
    WriteLog(*w, logFile);
    FreeProgramWindows();
    stealth.reset();
    StopModules();
    return 0;
}

}  // namespace
}  // namespace zentrel

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    zentrel::TApplication app(argc, argv);
    QApplication::setApplicationName("zentrel");
    if (argc != 3) {
        std::fprintf(stderr, "usage: run_scan_check PLATE-NAME LOG-FILE\n");
        return 2;
    }
    return zentrel::Run(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
}
