// report_view [PNG]: shows the report picture of a synthetic 300 x 300 plate
// with 24 colonies of five classes (one negative), its legend at the top
// right, and the filled colony grid. With PNG the window is saved there once
// shown and the program ends.

#include "analysis/plates/Plate.h"
#include "analysis/report/PlateGrids.h"
#include "analysis/report/PlateReport.h"
#include "SyntheticPlate.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>

namespace {

using namespace zentrel;

// The scale is copied before the loop because each sample's diameter is divided by it. The caller
// owns the returned plate.
std::unique_ptr<TPlate> DemoPlate() {
    const bench::TSyntheticPlate synthetic = bench::MakeSyntheticPlate(300, 24, 5);
    auto plate = std::make_unique<TPlate>();
    plate->Image = synthetic.Image;
    plate->DPM = synthetic.DPM;
    // A negative class gets one shared name; the others are lettered from A, so class 2 reads
    // "Organism C".
    plate->OnGetNameOfClass = [](int32_t c) {
        return c < 0 ? QStringLiteral("Rejected") : QStringLiteral("Organism %1").arg(QChar('A' + c));
    };
    int i = 0;
    for (const bench::TPlacedColony& c : synthetic.Colonies) {
        auto s = std::make_unique<TSample>();
        // The finder's pixel radius is doubled and divided by the scale to give a diameter in
        // plate units.
        s->xydr = {i, plate->XImagetoPlate(c.X), plate->YImagetoPlate(c.Y), 2 * c.Radius / plate->DPM, 0.9};
        // Cycles through -1 to 3: sample 0 is rejected, sample 4 gets class 3 and sample 5 is
        // rejected again.
        s->ClassN = i % 5 - 1;
        s->Checked = true;
        s->Exposure = 0.004 + 0.0005 * i;
        // Rises with the index, so rows differ; the 24th sample (i = 23) gets 0.96, still below 1.
        s->probability = 0.5 + 0.02 * i;
        plate->Add(std::move(s));
        ++i;
    }
    return plate;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    auto plate = DemoPlate();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Plate report"));
    auto* layout = new QHBoxLayout(&window);
    auto* picture = new QLabel;
    picture->setPixmap(QPixmap::fromImage(PlateAndColonies(*plate, true, true, true)));
    auto* scroll = new QScrollArea;
    // The pixmap is set first, since the scroll area sizes the label from its size hint here.
    scroll->setWidget(picture);
    scroll->setMinimumSize(620, 620);
    auto* grid = new QTableWidget;
    grid->setMinimumWidth(900);
    FillGrid(*plate, *grid, nullptr, TSortOrder::soDiameter, true, plate->GetSample(3));
    grid->resizeColumnsToContents();
    layout->addWidget(scroll);
    layout->addWidget(grid);
    window.resize(1590, 680);
    window.show();
    // The scroll range is known only after layout, so this follows show(); it brings the legend at
    // the right into view.
    scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
    if (argc > 1) {
        const QString png = QString::fromLocal8Bit(argv[1]);
        QTimer::singleShot(300, [&] {
            window.grab().save(png);
            app.quit();
        });
    }
    return app.exec();
}
