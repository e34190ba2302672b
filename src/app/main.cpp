// zentrel: the instrument program. Starts the modules, fixes the number
// formats to the C locale ('.' as the decimal separator whatever the
// user's settings), makes the hidden main window (whose set-up starts the
// instruments and their windows) and the windows that live for the whole
// run, and runs the message loop until the hidden main window closes; then
// frees the windows and ends the modules in reverse.
// zentrel PLATE-FILE: starts the modules, opens the colony counter on the
// plate of the file and ends through the module shut-down when the counter
// is closed.
// zentrel --database: starts the modules, makes the database windows and
// opens the database browser on MainDB's database (the nick selected in the
// server list); ends when the browser is closed.
// Either way the manual's topics and F1 are there from the start (the
// instrument window's set-up registers them too; the second call returns at
// once).

#include "analysis/plates/Plate.h"
#include "app/ModuleStartup.h"
#include "app/ModuleWindows.h"
#include "app/help/ZentrelHelp.h"
#include "app/shell/StealthForm.h"
#include "database/storage/MainDB.h"
#include "database/windows/UOpenPlateDlg.h"
#include "imaging/windows/ColonyCounter.h"

#include <QApplication>
#include <QLocale>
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

int RunDatabaseBrowser() {
    const QString nick = zentrel::MainDB().Nick();
    if (nick.isEmpty()) {
        std::fprintf(stderr, "zentrel: no database is selected in the server list\n");
        return 1;
    }
    zentrel::CreateProgramWindows();
    zentrel::OpenPlateDlg().Execute(nick, nullptr, nullptr, nullptr, -2);
    zentrel::FreeProgramWindows();
    return 0;
}

int RunInstrument() {
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
    QApplication::setQuitOnLastWindowClosed(false);
    zentrel::TStealthOptions options;
    options.OnClosed = [] { QApplication::quit(); };
    auto stealth = std::make_unique<zentrel::TStealth>(std::move(options));
    zentrel::CreateProgramWindows();
    const int result = QApplication::exec();
    zentrel::FreeProgramWindows();
    stealth.reset();
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    // The help window's web engine shares the widgets' OpenGL contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    zentrel::TApplication app(argc, argv);
    QApplication::setApplicationName("zentrel");
    if (argc > 2) {
        std::fprintf(stderr, "usage: zentrel | zentrel PLATE-FILE | zentrel --database\n");
        return 2;
    }
    const QString argument = argc == 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    zentrel::StartModules();
    zentrel::RegisterZentrelHelp();
    const int result = argc == 1 ? RunInstrument()
                       : argument == "--database" ? RunDatabaseBrowser()
                                                  : RunCounter(argument);
    zentrel::StopModules();
    return result;
}
