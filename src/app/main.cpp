// zentrel PLATE-FILE: starts the modules, opens the colony counter on the
// plate of the file and ends through the module shut-down when the counter
// is closed.
// The manual's topics and F1 are there from the start (the instrument
// window's set-up registers them too; the second call returns at once).

#include "analysis/plates/Plate.h"
#include "app/ModuleStartup.h"
#include "app/help/ZentrelHelp.h"
#include "imaging/windows/ColonyCounter.h"

#include <QApplication>
#include <cstdio>
#include <exception>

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

}  // namespace

int main(int argc, char** argv) {
    // The help window's web engine shares the widgets' OpenGL contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    zentrel::TApplication app(argc, argv);
    QApplication::setApplicationName("zentrel");
    if (argc != 2) {
        std::fprintf(stderr, "usage: zentrel PLATE-FILE\n");
        return 2;
    }
    const QString argument = QString::fromLocal8Bit(argv[1]);
    zentrel::StartModules();
    zentrel::RegisterZentrelHelp();
    const int result = RunCounter(argument);
    zentrel::StopModules();
    return result;
}
