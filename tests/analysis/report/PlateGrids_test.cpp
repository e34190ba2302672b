// The colony table in a grid and as a text file, the sample tree and the
// plate data grid.

#include "analysis/report/PlateGrids.h"

#include "ReportFixtures.h"
#include "analysis/plates/PlateList.h"
#include "analysis/project/ClassList.h"

#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace zentrel {
namespace {

using test::AddSample;
using test::WithImage;

// Needs a filled grid: item() returns null for a cell that was never set, and the text is read
// without a check.
QStringList RowTexts(const QTableWidget& gr, int row) {
    QStringList texts;
    for (int c = 0; c < gr.columnCount(); ++c) texts << gr.item(row, c)->text();
    return texts;
}

QStringList HeaderTexts(const QTableWidget& gr) {
    QStringList texts;
    for (int c = 0; c < gr.columnCount(); ++c) texts << gr.horizontalHeaderItem(c)->text();
    return texts;
}

// Two classes named by the project: 0 "Alpha" and 1 "Beta".
struct TwoClassProject {
    // A sample's ClassN is the position of its class in the project, so the order of adding
    // matters: ClassN 1 reads "Beta", and ClassN 2 has no class here.
    TwoClassProject() {
        for (const char* name : {"Alpha", "Beta"}) {
            auto list = std::make_unique<TPlateList>();
            list->cname = QString::fromLatin1(name);
            project.Add(std::move(list));
        }
        // The table export prints this as its "Model Name" line.
        project.LastName = QStringLiteral("Model7");
    }
    TClassList project;
};

// Three colonies that every sort key puts in a different order.
struct ThreeColonies {
    // The samples show the numbers 1, 2 and 3 in the order they are added here; the expected
    // orders in the sort and export tests refer to those numbers.
    ThreeColonies() {
        WithImage(plate, 200, 200, 1);
        TSample& a = AddSample(plate, 1, 3.456, -2.0, 5.0);
        // Exposures are held in seconds and shown in milliseconds: 0.0123 reads "12.30", the HDR
        // minimum 0.001234 reads "1.23" and the maximum 0.05 reads "50".
        a.Exposure = 0.0123;
        a.probability = 0.875;
        a.xydr.R = 0.9;
        a.CenterX = 7;
        a.CenterY = 8;
        a.Zoom = 2;
        a.mygoodness = 0.123456f;
        a.Sethdrminexposure(0.001234);
        a.Sethdrmaxexposure(0.05);
        a.Setdecades(1.666);
        TSample& b = AddSample(plate, 0, -1.0, 4.0, 9.0);
        // A network class name takes the place of the project's name in the Class column, so this
        // sample reads "Net" although its ClassN 0 would be "Alpha".
        b.NNClass = QStringLiteral("Net");
        b.probability = 0.5;
        b.xydr.R = 0.7;
        b.CenterX = 3;
        b.CenterY = 12;
        // Class 2 lies past the end of the two-class project, which makes the export print "N/A"
        // for it.
        TSample& c = AddSample(plate, 2, 2.0, 1.0, 1.0);
        c.probability = 0.25;
        c.xydr.R = 0.95;
        c.CenterX = 9;
        c.CenterY = 1;
    }
    TPlate plate;
};

TEST(ColonyGrid, EmptyPlateGivesOnlyTheHeader) {
    TPlate plate;
    QTableWidget gr;
    FillGrid(plate, gr, nullptr, TSortOrder::soNone, false, nullptr);
    EXPECT_EQ(gr.rowCount(), 0);
    EXPECT_EQ(HeaderTexts(gr),
              (QStringList{"Number", "Class", "Prob", "X", "Y", "Diameter", "Roundness ", "Center X", "Center Y",
                           "Exposure(mS)", "HDRmin(mS)", "HDRmax(mS)", "HDRdecades", "Zoom", "Mygoodness"}));
}

TEST(ColonyGrid, RowCellsAndTheirSample) {
    ThreeColonies c;
    TwoClassProject p;
    QTableWidget gr;
    FillGrid(c.plate, gr, &p.project, TSortOrder::soNumber, false, nullptr);
    ASSERT_EQ(gr.rowCount(), 3);
    // The cells show how each value is rounded: 0.875 becomes "0.88", 3.456 becomes "3.46" and
    // 0.123456 becomes "0.1235". The exposure is padded on the left to eight characters.
    EXPECT_EQ(RowTexts(gr, 0), (QStringList{"1", "Beta", "0.88", "3.46", "-2.00", "5.00", "0.90", "7", "8",
                                            "   12.30", "1.23", "50", "1.67", "2", "0.1235"}));
    EXPECT_EQ(gr.item(1, 1)->text(), QStringLiteral("Net"));
    // The first cell of a row carries a pointer to its sample, which is how a row leads back to
    // the plate even after sorting. The plate owns the sample, so the pointer is good only while
    // the plate keeps it.
    EXPECT_EQ(gr.item(0, 0)->data(Qt::UserRole).value<TSample*>(), c.plate.GetSample(0));
}

TEST(ColonyGrid, ClassNamesWithoutAProject) {
    ThreeColonies c;
    QTableWidget gr;
    FillGrid(c.plate, gr, nullptr, TSortOrder::soNumber, false, nullptr);
    EXPECT_EQ(gr.item(0, 1)->text(), QStringLiteral("N/A"));
    // With no project given, the plate's own event supplies the name; without that event as well,
    // the cell reads "N/A".
    c.plate.OnGetNameOfClass = [](int32_t k) { return QStringLiteral("k%1").arg(k); };
    FillGrid(c.plate, gr, nullptr, TSortOrder::soNumber, false, nullptr);
    EXPECT_EQ(gr.item(0, 1)->text(), QStringLiteral("k1"));
}

TEST(ColonyGrid, RowsFollowTheSortOrder) {
    struct Case {
        TSortOrder order;
        bool desc;
        QStringList numbers;
    };
    // Each list holds the sample numbers from the top row down. By class, the values 1, 0, 2 of
    // samples 1, 2, 3 give 2, 1, 3; by X, the values 3.456, -1, 2 give 2, 3, 1; by Y descending,
    // the values -2, 4, 1 give 2, 3, 1.
    const Case cases[] = {
        {TSortOrder::soNumber, false, {"1", "2", "3"}},
        {TSortOrder::soNumber, true, {"3", "2", "1"}},
        {TSortOrder::soClass, false, {"2", "1", "3"}},
        {TSortOrder::soProbability, false, {"3", "2", "1"}},
        {TSortOrder::soX, false, {"2", "3", "1"}},
        {TSortOrder::soY, true, {"2", "3", "1"}},
        {TSortOrder::soDiameter, false, {"3", "1", "2"}},
        {TSortOrder::soRoundness, false, {"2", "1", "3"}},
        {TSortOrder::soCenterX, true, {"3", "1", "2"}},
        {TSortOrder::soCenterY, false, {"3", "1", "2"}},
    };
    ThreeColonies c;
    QTableWidget gr;
    for (const Case& k : cases) {
        // The same grid is filled again for every case, so rows left over from the case before
        // would make the list too long.
        FillGrid(c.plate, gr, nullptr, k.order, k.desc, nullptr);
        QStringList numbers;
        for (int r = 0; r < gr.rowCount(); ++r) numbers << gr.item(r, 0)->text();
        EXPECT_EQ(numbers, k.numbers) << static_cast<int>(k.order) << " " << k.desc;
    }
}

TEST(ColonyGrid, SelectedSampleIsScrolledIntoViewFromBothSides) {
    TPlate plate;
    for (int i = 0; i < 100; ++i) AddSample(plate, 0, i, 0, 1);
    QTableWidget gr;
    // The grid is made too low for 100 rows and is shown, so that it has a laid-out viewport to
    // scroll and measure.
    gr.resize(600, 200);
    gr.show();
    FillGrid(plate, gr, nullptr, TSortOrder::soNumber, false, plate.GetSample(90));
    EXPECT_EQ(gr.selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(gr.currentRow(), 90);
    const int bottom = gr.viewport()->height();
    // Coming from the top, the grid scrolls just far enough: row 90 fits completely and row 91
    // already crosses the lower edge.
    EXPECT_LE(gr.visualItemRect(gr.item(90, 0)).bottom(), bottom);
    EXPECT_GT(gr.visualItemRect(gr.item(91, 0)).bottom(), bottom);
    FillGrid(plate, gr, nullptr, TSortOrder::soNumber, false, plate.GetSample(5));
    // Row 5 now lies above the visible part, so scrolling back stops with it as the top row.
    EXPECT_EQ(gr.rowAt(0), 5);
    // One row of fifteen columns is selected, so the earlier selection of row 90 is gone.
    EXPECT_EQ(gr.selectionModel()->selectedIndexes().size(), 15);
}

TEST(ColonyTable, ExportMatchesTheGoldenLines) {
    ThreeColonies c;
    TwoClassProject p;
    QTemporaryDir tmp;
    c.plate.SetPath(tmp.path());
    // The export takes no sort arguments; it uses the order last stored in the plate. Number
    // descending puts the samples in the order 3, 2, 1.
    c.plate.LastSortOrder = TSortOrder::soNumber;
    c.plate.LastSortDesc = true;
    const QString fname = tmp.filePath(QStringLiteral("Colonies.txt"));
    ExportTable(c.plate, fname, &p.project);
    QFile file(fname);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is opened without text translation, so the CR LF line ends are compared too. This
    // plate has no PlateName, and the "Plate Name" line shows its path with a closing slash.
    // Samples 2 and 3 never set their goodness and print the default 2.
    const QByteArray expected =
        "Model Name : Model7\r\n"
        "Plate Name : " + (tmp.path() + "/").toLocal8Bit() + "\r\n"
        "\r\n"
        "Features\r\n"
        "Classifier: None\r\n"
        "\r\n"
        "Number\tClass\tProb\tX\tY\tDiameter\tRoundness \tCenter X\tCenter Y\tExposure(mS)\tHDRmin(mS)\t"
        "HDRmax(mS)\tHDRdecades\tZoom\tMygoodness\r\n"
        "3\tN/A\t0.25\t2.00\t1.00\t1.00\t0.95\t9\t1\t    0.00\t0\t0\t0\t0\t2\r\n"
        "2\tNet\t0.50\t-1.00\t4.00\t9.00\t0.70\t3\t12\t    0.00\t0\t0\t0\t0\t2\r\n"
        "1\tBeta\t0.88\t3.46\t-2.00\t5.00\t0.90\t7\t8\t   12.30\t1.23\t50\t1.67\t2\t0.1235\r\n";
    EXPECT_EQ(file.readAll(), expected);
    // The table must be the only file left in the folder, with no temporary file beside it.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"Colonies.txt"});
}

TEST(SampleTree, NodesCarryTheirSamples) {
    ThreeColonies c;
    for (int i = 0; i < 3; ++i) c.plate.GetSample(i)->sName = QStringLiteral("s%1").arg(i);
    QTreeWidget tree;
    FillTree(c.plate, tree);
    ASSERT_EQ(tree.topLevelItemCount(), 3);
    EXPECT_EQ(tree.topLevelItem(2)->text(0), QStringLiteral("s2"));
    EXPECT_EQ(tree.topLevelItem(2)->data(0, Qt::UserRole).value<TSample*>(), c.plate.GetSample(2));
    // This overload hangs the samples below the given node instead of at the top level.
    FillTree(c.plate, tree, *tree.topLevelItem(0));
    ASSERT_EQ(tree.topLevelItem(0)->childCount(), 3);
    EXPECT_EQ(tree.topLevelItem(0)->child(1)->data(0, Qt::UserRole).value<TSample*>(), c.plate.GetSample(1));
}

TEST(PlateInfoGrid, TenRowsOfNamesAndValues) {
    TPlate plate;
    plate.PlateName = QStringLiteral("P1");
    plate.IncubationTime = 90;
    plate.DPM = 12.5;
    plate.DeviceID = 4;
    QTableWidget grid;
    InfoToStringGrid(plate, grid);
    ASSERT_EQ(grid.rowCount(), 10);
    ASSERT_EQ(grid.columnCount(), 2);
    const QStringList names{"Plate Name", "Experiment", "Date Time", "Incubation", "Device ID",
                            "Doer",       "Lab",        "Media",     "Source",     "DPM"};
    for (int r = 0; r < 10; ++r) EXPECT_EQ(grid.item(r, 0)->text(), names[r]);
    EXPECT_EQ(grid.item(0, 1)->text(), QStringLiteral("P1"));
    // The incubation time is in minutes: 90 is split into 1 hour and 30 minutes.
    EXPECT_EQ(grid.item(3, 1)->text(), QStringLiteral("1 h 30 m"));
    EXPECT_EQ(grid.item(4, 1)->text(), QStringLiteral("4"));
    EXPECT_EQ(grid.item(9, 1)->text(), QStringLiteral("12.5"));
    // The name column must be wide enough for its text in the grid's own font, hence a lower bound
    // and not a fixed width.
    EXPECT_GE(grid.columnWidth(0), grid.fontMetrics().horizontalAdvance(QStringLiteral("Plate Name")));
}

}  // namespace
}  // namespace zentrel
