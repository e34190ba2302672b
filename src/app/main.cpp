// zentrel PLATE-FILE: starts the modules, opens the colony counter on the
// plate of the file and ends through the module shut-down when the counter
// is closed.

#include "analysis/plates/Plate.h"
#include "app/ModuleStartup.h"
#include "imaging/windows/ColonyCounter.h"

#include <QApplication>
#include <cstdio>
#include <exception>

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
    QApplication app(argc, argv);
    QApplication::setApplicationName("zentrel");
    if (argc != 2) {
        std::fprintf(stderr, "usage: zentrel PLATE-FILE\n");
        return 2;
    }
    zentrel::StartModules();
    const int result = RunCounter(QString::fromLocal8Bit(argv[1]));
    zentrel::StopModules();
    return result;
}
