// zentrel: the instrument program. Starts the modules, fixes the number
// formats to the C locale ('.' as the decimal separator whatever the
// user's settings), makes the hidden main window (whose set-up starts the
// instruments and their windows) and the windows that live for the whole
// run, and runs the message loop until the hidden main window closes; then
// frees the windows and ends the modules in reverse. A start that finds a
// running copy asks it to come to the front and ends with 0 (its module
// start-up's single-instance check).
// For runs without an operator: ZENTREL_DIALOG_ANSWERS (comma-separated
// Yes, No, OK ...) answers the message boxes in order, each written to
// standard error; ZENTREL_MODULE_RECORD names a file that gets a line for
// each module's start and stop, "modules started", "windows made" (the
// hidden main window with the instrument windows, and the long-lived
// windows) and "ready" when the message loop runs, each with a tab and the
// monotonic clock's milliseconds.
// zentrel PLATE-FILE: starts the modules, opens the colony counter on the
// plate of the file and ends through the module shut-down when the counter
// is closed.
// The manual's topics and F1 are there from the start (the instrument
// window's set-up registers them too; the second call returns at once).

#include "analysis/plates/Plate.h"
#include "app/ModuleStartup.h"
#include "app/ModuleWindows.h"
#include "app/help/ZentrelHelp.h"
#include "app/panels/RemoteControl.h"
#include "app/shell/InstanceCheck.h"
#include "app/shell/ScriptedDialogHook.h"
#include "app/shell/SplashForm.h"
#include "app/shell/StealthForm.h"
#include "imaging/windows/ColonyCounter.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QTimer>
#include <time.h>
#include <clocale>
#include <cstdio>
#include <exception>
#include <memory>

#include "platform/Application.h"

namespace {

int RunCounter(const QString& fileName) {
    zentrel::TPlate plate;
    try {
        plate.LoadFromFile(fileName);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zentrel: cannot read the plate file %s: %s\n", qPrintable(fileName), e.what());
        return 1;
    }
    zentrel::TColonyCounter counter;
    counter.Execute(&plate);
    if (counter.isHidden()) {
        std::fprintf(stderr, "zentrel: the plate file %s holds no image\n", qPrintable(fileName));
        return 1;
    }
    return QApplication::exec();
}

int RunInstrument() {
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
    QApplication::setQuitOnLastWindowClosed(false);
    zentrel::TStealthOptions options;
    options.OnClosed = [] { QApplication::quit(); };
    options.Splash = zentrel::SplashForm();
    options.MakeRemote = zentrel::MakeRemote;
    auto stealth = std::make_unique<zentrel::TStealth>(std::move(options));
    zentrel::CreateProgramWindows();
    zentrel::RecordStartupStep(QStringLiteral("windows made"));
    QTimer::singleShot(0, [] {
        zentrel::ReleaseStartLock();
        zentrel::RecordStartupStep(QStringLiteral("ready"));
    });
    const int result = QApplication::exec();
    zentrel::FreeProgramWindows();
    stealth.reset();
    return result;
}

void UseRunScript() {
    if (qEnvironmentVariableIsSet("ZENTREL_DIALOG_ANSWERS"))
        zentrel::SetDialogHook(zentrel::ScriptedDialogHook(
            qEnvironmentVariable("ZENTREL_DIALOG_ANSWERS").split(u',', Qt::SkipEmptyParts)));
    const QString record = qEnvironmentVariable("ZENTREL_MODULE_RECORD");
    if (record.isEmpty()) return;
    zentrel::SetModuleRecorder([record](const QString& line) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const double ms = static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
        QFile file(record);
        if (file.open(QIODevice::Append)) file.write(line.toUtf8() + '\t' + QByteArray::number(ms, 'f', 3) + '\n');
    });
}

}  // namespace

int main(int argc, char** argv) {
    // The help window's web engine shares the widgets' OpenGL contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    zentrel::TApplication app(argc, argv);
    QApplication::setApplicationName("zentrel");
    if (argc > 2) {
        std::fprintf(stderr, "usage: zentrel | zentrel PLATE-FILE\n");
        return 2;
    }
    const QString argument = argc == 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    UseRunScript();
    if (!zentrel::StartModules(argc == 1 ? zentrel::TStartKind::skInstrument : zentrel::TStartKind::skView)) return 0;
    zentrel::RecordStartupStep(QStringLiteral("modules started"));
    zentrel::RegisterZentrelHelp();
    const int result = argc == 1 ? RunInstrument() : RunCounter(argument);
    zentrel::StopModules();
    return result;
}
