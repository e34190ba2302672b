// The protocol pane against the test database: the user, experiment and
// plate lists, "+" and "-", the rows' colours, the scanned barcode's
// look-up, the plate drag and closing the floating pane.

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QScopeGuard>
#include <QTest>

#include "ProtocolSupport.h"
#include "app/instrument/PlateDrag.h"
#include "app/panels/ProtocolGrid.h"
#include "../../database/PrivateServer.h"
#include "database/schema/ServiceDatabase.h"
#include "database/servers/Servers.h"
#include "database/windows/USavePlateDlg.h"

namespace zentrel::test {
namespace {

// Returns the entries in the box's order, so a comparison also catches a wrong order or a
// duplicate.
QStringList Items(const QComboBox& box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
    return items;
}

using ProtocolPaneTest = TProtocolTest;

TEST_F(ProtocolPaneTest, ListsUsersTheirExperimentsAndTheExperimentsPlates) {
    const int ann = AddUser("Ann");
    const int bob = AddUser("Bob");
    const int growth = AddExperiment("Growth");
    const int assay = AddExperiment("Assay");
    AddPlate("B1", "P1", ann, growth);
    AddPlate("B1", "P1", ann, growth, true);  // scanned twice: one row
    AddPlate("B2", "P2", ann, growth);
    AddPlate("B3", "P3", ann, assay);
    AddPlate("B4", "Lost", ann, 999);  // its experiment row is gone
    AddPlate("B5", "P5", bob, growth);
    TProtocol& pane = Pane();
    EXPECT_EQ(pane.DBLabel->text(), DatabaseNick());
    EXPECT_EQ(Items(*pane.User), (QStringList{"Ann", "Bob", "NA"}));
    EXPECT_EQ(pane.windowTitle(), "Protocol 1.0");

    Pick("Ann", "Growth");
    // The empty first entry comes from the plate "Lost", whose experiment 999 has no name to show.
    // Bob has no such plate, and his list below has no empty entry.
    EXPECT_EQ(Items(*pane.Experiment), (QStringList{"", "Assay", "Growth"}));
    // P1 was added twice but gives one row, and P3 is left out because it belongs to Assay. The
    // lists names and barcodes run parallel: the same index means the same row of the grid.
    EXPECT_EQ(pane.names, (QStringList{"P1", "P2"}));
    EXPECT_EQ(pane.barcodes, (QStringList{"B1", "B2"}));
    EXPECT_EQ(pane.plates->rowCount(), 2);
    // Filling the grid selects no row, so "-" pressed straight afterwards has nothing to remove.
    EXPECT_EQ(pane.plates->currentRow(), -1);

    Pick("Bob", "Growth");
    EXPECT_EQ(Items(*pane.Experiment), (QStringList{"Growth"}));
    EXPECT_EQ(pane.names, (QStringList{"P5"}));

    // A user text that is no user any more selects nothing.
    pane.User->setEditText("Carl");
    // The lists empty on the text change itself; nothing here asks for a refresh.
    EXPECT_TRUE(pane.names.isEmpty());
    EXPECT_EQ(pane.plates->rowCount(), 0);
}

TEST_F(ProtocolPaneTest, MinusRemovesAPlaceholderButNeverAScannedPlate) {
    const int ann = AddUser("Ann");
    const int growth = AddExperiment("Growth");
    AddPlate("B1", "P1", ann, growth, true);
    AddPlate("B2", "P2", ann, growth);
    AddPlate("B2", "P2", ann, growth);
    // P3 holds an empty image instead of none at all; both kinds must count as placeholders.
    Insert("plate", "barcode,name,userid,experimentid,image", "'B3','P3'," + QByteArray::number(ann) + "," +
                                                                  QByteArray::number(growth) + ",''");
    TProtocol& pane = Pane();
    Pick("Ann", "Growth");
    // ASSERT, because the rows below are found with indexOf, which gives -1 for a name that is not
    // there.
    ASSERT_EQ(pane.names, (QStringList{"P1", "P2", "P3"}));

    pane.MinusBtn->click();  // no row selected
    EXPECT_EQ(PlateCount(), 4);

    pane.plates->setCurrentCell(static_cast<int>(pane.names.indexOf("P1")), 0);
    pane.MinusBtn->click();
    EXPECT_EQ(Messages, QStringList{"Plate \"P1\" is not empty."});
    EXPECT_EQ(PlateCount(), 4);

    // The row is looked up anew in each round, since a removal moves the rows after it: P3 is at
    // index 2 at first and at index 1 once P2 is gone.
    for (const QString name : {"P2", "P3"}) {
        pane.plates->setCurrentCell(static_cast<int>(pane.names.indexOf(name)), 0);
        pane.MinusBtn->click();
        EXPECT_FALSE(pane.names.contains(name));
    }
    EXPECT_EQ(pane.names, QStringList{"P1"});
    // Two clicks take the count from 4 to 1: P2 stands for two equal rows in the table, which go
    // together, and P3 for one.
    EXPECT_EQ(PlateCount(), 1);
    // Still just the refusal for P1; removing a placeholder shows no message.
    EXPECT_EQ(Messages.size(), 1);
}

TEST_F(ProtocolPaneTest, PlusAddsAPlaceholderThroughTheDialogInProtocolMode) {
    const int ann = AddUser("Ann");
    const int growth = AddExperiment("Growth");
    // Forty rows make the grid taller than its view, which the scroll bar check at the end needs.
    for (int i = 0; i < 40; ++i) AddPlate(QStringLiteral("B%1").arg(i, 2, 10, QChar('0')), QStringLiteral("P%1").arg(i), ann, growth);
    TProtocol& pane = Pane();
    Pick("Ann", "Growth");
    QString user, experiment;
    bool protocol = false;
    // Runs while the dialog is up. It copies what the pane filled in, then types a name, saves
    // with PlusBtn and closes, so that the click on AddBtn can return.
    SavePlateDlg().Shown = [&](TSavePlateDlg& d) {
        protocol = d.protocolmode;
        user = d.UserName->currentText();
        experiment = d.Experiment->currentText();
        d.DishName->setText("Added");
        d.PlusBtn->click();
        d.CloseBtn->click();
    };
    // The pane may use the dialog's handler for its own save but must leave it as it was. Only set
    // or unset is compared.
    const auto before = SavePlateDlg().OnSaveToDB;
    pane.AddBtn->click();
    // The callback refers to locals of this test, so it is taken off before they go.
    SavePlateDlg().Shown = nullptr;
    EXPECT_TRUE(protocol);
    EXPECT_EQ(user, "Ann");
    EXPECT_EQ(experiment, "Growth");
    EXPECT_EQ(static_cast<bool>(SavePlateDlg().OnSaveToDB), static_cast<bool>(before));
    ASSERT_EQ(pane.names.size(), 41);
    EXPECT_TRUE(pane.names.contains("Added"));
    // The new row must be a placeholder, so its image is either NULL or empty.
    EXPECT_EQ(Cell("SELECT count(*) FROM plate WHERE name='Added' AND (image IS NULL OR LENGTH(image)=0)"), "1");
    // The refresh shows the last row.
    QScrollBar* bar = pane.plates->verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());
    // If all rows fitted, value and maximum would both be 0 and the check above would pass without
    // any scrolling.
    EXPECT_GT(bar->maximum(), 0);
}

struct TColourCase {
    const char* Case;
    // Barcode and Name belong to the first instrument, Barcode1 and Name1 to the second. An empty
    // text means that nothing is set.
    QString Barcode, Name, Barcode1, Name1;
    QList<QColor> Rows;  // P1 (B1), P2 (B2), P3 (B3)
};

TEST_F(ProtocolPaneTest, RowsShowTheInstrumentsPlatesInTheirColours) {
    const int ann = AddUser("Ann");
    const int growth = AddExperiment("Growth");
    AddPlate("B1", "P1", ann, growth);
    AddPlate("B2", "P2", ann, growth);
    AddPlate("B3", "P3", ann, growth);
    TProtocol& pane = Pane();
    Pick("Ann", "Growth");
    // Yellow marks the first instrument's plate, cyan the second's and white the others.
    const QColor y = Qt::yellow, a = Qt::cyan, w = Qt::white;
    // A barcode, once set, decides alone. With B2 and P1 the second row is yellow and the first
    // stays white; with XX, which no row has, the name P1 is not tried instead. Where both
    // instruments point at one row, the first one's yellow wins.
    const TColourCase cases[] = {
        {"nothing current", "", "", "", "", {w, w, w}},
        {"first by name", "", "P1", "", "", {y, w, w}},
        {"a barcode outweighs the name", "B2", "P1", "", "", {w, y, w}},
        {"a barcode of no row", "XX", "P1", "", "", {w, w, w}},
        {"second by barcode", "", "", "B3", "", {w, w, a}},
        {"second by name", "", "", "", "P2", {w, a, w}},
        {"both on one row is yellow", "B1", "", "B1", "", {y, w, w}},
        {"both on their rows", "", "P1", "B2", "P3", {y, a, w}},
    };
    for (const TColourCase& c : cases) {
        // All four values are set in every round, so the empty ones clear what the case before
        // left behind.
        pane.SetCurrentBarcode(c.Barcode);
        pane.SetCurrentName(c.Name);
        pane.SetCurrentBarcode1(c.Barcode1);
        pane.SetCurrentName1(c.Name1);
        const QImage grid = pane.plates->viewport()->grab().toImage();
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(pane.RowColour(row), c.Rows[row]) << c.Case << " row " << row;
            const QRect cell = pane.plates->visualRect(pane.plates->model()->index(row, 0));
            // Checks the painted grid as well, since RowColour could be right while the cell is
            // drawn otherwise. The point lies near the right edge at half height, away from the
            // short names.
            EXPECT_EQ(QColor(grid.pixel(cell.right() - 4, cell.center().y())), c.Rows[row]) << c.Case << " row " << row;
        }
    }
}

TEST_F(ProtocolPaneTest, AScannedBarcodeSelectsItsPlatesUserAndExperiment) {
    const int ann = AddUser("Ann");
    const int bob = AddUser("Bob");
    const int growth = AddExperiment("Growth");
    const int assay = AddExperiment("Assay");
    AddPlate("B1", "P1", ann, growth);
    AddPlate("B2", "P2", bob, assay);
    AddPlate("B3", "P3", bob, assay);
    AddPlate("Q'1", "Quoted", ann, assay);
    TProtocol& pane = Pane();
    Pick("Ann", "Growth");

    // B2 is not in Ann's Growth list, so the pane finds the plate in the database and moves to its
    // user and experiment. The list then holds P2 and P3, the plates of Bob's Assay.
    Scan("B2");
    EXPECT_EQ(pane.User->currentText(), "Bob");
    EXPECT_EQ(pane.Experiment->currentText(), "Assay");
    EXPECT_EQ(pane.names, (QStringList{"P2", "P3"}));

    // A code of the list changes nothing, even with another user typed.
    pane.plates->setCurrentCell(1, 0);
    Scan("B3");
    // B3 is already in the list, as row 1. The row is still selected, which shows that the grid
    // was not filled again, since filling leaves no current row.
    EXPECT_EQ(pane.plates->currentRow(), 1);
    EXPECT_EQ(pane.User->currentText(), "Bob");

    // A code that no plate has leaves the user's list as it is.
    Scan("unknown");
    EXPECT_EQ(pane.names, (QStringList{"P2", "P3"}));

    // The quote in the code would end an SQL text early if it were not escaped. The plate must be
    // found, and the log must hold no error.
    Scan("Q'1");
    EXPECT_EQ(pane.User->currentText(), "Ann");
    EXPECT_EQ(pane.Experiment->currentText(), "Assay");
    EXPECT_EQ(pane.names, QStringList{"Quoted"});
    EXPECT_EQ(Logged.filter("ERROR").size(), 0) << Logged.join('\n').toStdString();

    // WM_BARCODE makes the code the first instrument's plate.
    pane.WMBarcode(0, 0);
    // The message's two zeros carry no code, so the pane takes the one scanned last.
    EXPECT_EQ(pane.CurrentBarcode(), "Q'1");
}

TEST_F(ProtocolPaneTest, ADragCarriesTheRowsPlateOnceTheMouseMovedTenPixels) {
    const int ann = AddUser("Ann");
    const int growth = AddExperiment("Growth");
    AddPlate("B1", "P1", ann, growth);
    AddPlate("B2", "Second plate", ann, growth);
    TProtocol& pane = Pane();
    Pick("Ann", "Growth");
    std::optional<TPlateDragObj> dragged;
    QSize picture;
    QPoint hotSpot(-1, -1);
    // Stands in for running the drag, which would wait for a drop. The contents are copied out
    // here, while the drag object is sure to exist.
    pane.plates->ExecDrag = [&](QDrag& drag) {
        dragged = TPlateDragObj::ReadFrom(drag.mimeData());
        picture = drag.pixmap().size();
        hotSpot = drag.hotSpot();
    };
    QWidget* view = pane.plates->viewport();
    const QPoint start = pane.plates->visualRect(pane.plates->model()->index(1, 0)).center();
    QTest::mousePress(view, Qt::LeftButton, {}, start);
    // A move event names no button of its own; the held left button is given in the buttons
    // argument. Nine pixels from the press must not start a drag.
    QMouseEvent near(QEvent::MouseMove, start + QPoint(9, 0), view->mapToGlobal(start + QPoint(9, 0)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(view, &near);
    EXPECT_FALSE(dragged);
    // Ten pixels, counted from the press and not from the last move, is the first distance that
    // starts one.
    QMouseEvent far(QEvent::MouseMove, start + QPoint(10, 0), view->mapToGlobal(start + QPoint(10, 0)), Qt::NoButton,
                    Qt::LeftButton, {});
    QApplication::sendEvent(view, &far);
    ASSERT_TRUE(dragged);
    EXPECT_EQ(dragged->PlateName, "Second plate");
    EXPECT_EQ(dragged->Barcode, "B2");
    const QFontMetrics metrics(pane.plates->font());
    // The picture under the pointer is exactly as large as the plate's name in the grid's font.
    EXPECT_EQ(picture, QSize(metrics.horizontalAdvance("Second plate"), metrics.height()));
    EXPECT_EQ(hotSpot, QPoint(0, 0));
    QTest::mouseRelease(view, Qt::LeftButton, {}, start + QPoint(10, 0));
}

TEST_F(ProtocolPaneTest, ClosingTheFloatingPaneOnlyNarrowsIt) {
    QWidget home;
    home.resize(400, 500);
    home.show();
    TProtocol& pane = Pane();
    // The pane is the test's to free, never the panel's.
    const auto leave = qScopeGuard([&] {
        // A Qt parent deletes its children, and FPane owns the pane too. The guard is declared
        // after home and so runs before home is destroyed, even when an ASSERT leaves early. After
        // the reset at the end FPane is null and nothing is left to do.
        if (FPane) FPane->setParent(nullptr);
    });
    // A baseline rather than a fixed number, as the final check needs only the difference.
    const int live = LiveProtocolPanes();
    EXPECT_GE(live, 1);
    pane.DockInto(&home);
    EXPECT_TRUE(pane.Docked());
    pane.Undock();
    ASSERT_FALSE(pane.Docked());
    EXPECT_TRUE(pane.isWindow());
    pane.resize(300, 400);
    // close() returns false because the pane refuses the event; it stays visible and shrinks from
    // 300 to ClosedWidth.
    EXPECT_FALSE(pane.close());
    EXPECT_TRUE(pane.isVisible());
    EXPECT_EQ(pane.width(), TProtocol::ClosedWidth);
    pane.DockInto(&home);
    EXPECT_TRUE(home.isAncestorOf(&pane));
    // Destroyed while docked: the pane leaves its parent's list of children, and the count must
    // fall by one.
    FPane.reset();
    EXPECT_EQ(LiveProtocolPanes(), live - 1);
}

}  // namespace
}  // namespace zentrel::test

namespace zentrel::test {
namespace {

// The pane on a server of the test's own that stops: the lists stay as they
// were, "+" and "-" change nothing, and the lost connection is reported once.
TEST_F(ProtocolPaneTest, AStoppedServerLeavesTheListsAndChangesNothing) {
    // This test stops its server twice, so it cannot use the one the other tests share.
    TPrivateServer own;
    ASSERT_TRUE(own.Started());
    TMysqlMoltrax admin;
    ASSERT_TRUE(admin.Connect(QString(), Server.Host, "root", own.Server().Password, own.Server().Port));
    ASSERT_TRUE(InitServiceDatabase(admin));
    admin.CreateDB("protocol");
    admin.SetDBName("protocol");
    ASSERT_TRUE(admin.ConnectedToDB());
    const int ann = admin.SaveListItem("user", "Ann");
    const int growth = admin.SaveListItem("experiment", "Growth");
    ASSERT_TRUE(admin.MysqlQuery("INSERT INTO plate (barcode,name,userid,experimentid) VALUES ('B1','P1'," +
                                 QByteArray::number(ann) + "," + QByteArray::number(growth) + ")"));
    const QString port = QString::number(own.Server().Port);
    Servers().Add(Server.Host, port, "root", own.Server().Password, "", "protocol");
    // The nick is built from the same host, port, user and database as the entry just added, so
    // the selection finds it. Both steps come before Pane(), which connects to the selected
    // server.
    Servers().SetSelected(TServers::MakeNick(Server.Host, port, "root", "protocol"));
    TProtocol& pane = Pane();
    Pick("Ann", "Growth");
    ASSERT_EQ(pane.names, QStringList{"P1"});
    // With no row selected "-" would do nothing anyway, and the check that the plate stays would
    // prove nothing.
    pane.plates->setCurrentCell(0, 0);

    ASSERT_TRUE(own.Stop());
    Logged.clear();
    pane.MinusBtn->click();
    SavePlateDlg().Shown = [](TSavePlateDlg& d) { d.CloseBtn->click(); };
    pane.AddBtn->click();
    SavePlateDlg().Shown = nullptr;
    pane.FillUsers();
    pane.UserChange();
    EXPECT_EQ(pane.names, QStringList{"P1"});
    EXPECT_EQ(pane.User->currentText(), "Ann");
    EXPECT_EQ(pane.Experiment->currentText(), "Growth");
    // One message after "-", "+", FillUsers and UserChange together: a loss already reported is
    // not repeated.
    EXPECT_EQ(Messages, QStringList{"The database " + pane.DBLabel->text() + " cannot be reached."});

    ASSERT_TRUE(own.Start());
    // The stop also ended admin's connection, so it connects and chooses its database again.
    ASSERT_TRUE(admin.Connect(QString(), Server.Host, "root", own.Server().Password, own.Server().Port));
    admin.SetDBName("protocol");
    // Still the one row from the start: neither "-" nor "+" has changed the table.
    EXPECT_EQ(admin.Select("SELECT count(*) FROM plate"), (TMysqlResult{{"1"}}));
    // Reached again, the pane lists afresh; a later loss is told again.
    pane.ExperimentChange();
    EXPECT_EQ(pane.names, QStringList{"P1"});
    ASSERT_TRUE(own.Stop());
    pane.ExperimentChange();
    // The listing that worked in between ended the first loss, so the second stop adds a message
    // of its own.
    EXPECT_EQ(Messages.size(), 2);
}

}  // namespace
}  // namespace zentrel::test
