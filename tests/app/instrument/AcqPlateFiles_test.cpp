// The instrument window's plate files against the test database: opening a
// plate from the database browser (Cancel, the safety check's Cancel and
// Yes, the finding controls from the plate, a plate that does not read),
// the plate's metadata by a scanned barcode, the server administration and
// the analysis program; and a scanned plate of the simulated instrument
// saved from SaveBtn (rows read back with the mariadb client) and opened
// again from OpenBtn.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <pwd.h>
#include <unistd.h>

#include "AcqScanSupport.h"
#include "core/services/BarcodeSource.h"
#include "core/services/DefaultIniFile.h"
#include "database/admin/UManager.h"
#include "database/constants/Constants1.h"
#include "database/storage/MainDB.h"
#include "database/windows/SortStringGrid.h"
#include "database/windows/UOpenPlateDlg.h"
#include "database/windows/UOrganism.h"
#include "database/windows/USelectColony.h"
#include "platform/MessageNumbers.h"

namespace zentrel::test {
namespace {

// A barcode source that reports whatever code the test has put into it.
class TScannedCode : public TBarcodeSource {
public:
    QString LastCode() const override { return Code; }
    QString Code;
};

// The mariadb client's rows of a statement on the test's database, tab-separated.
QStringList ClientRows(const TTestServer& server, const QByteArray& database, const QString& statement) {
    // Reads the database through a separate process, so what the program stored is checked without
    // the program's own database code.
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The client takes the password from this variable, which keeps it off the command line.
    environment.insert("MYSQL_PWD", server.Password);
    client.setProcessEnvironment(environment);
    client.start("mariadb", {"--host=" + server.Host, "--port=" + QString::number(server.Port), "--user=" + server.User,
                             "--batch", "--skip-column-names", "--database=" + QString::fromLatin1(database),
                             "--execute=" + statement});
    // The EXPECTs do not stop the function. If the client fails, the caller gets whatever rows
    // were printed, so it should check their number before using them.
    EXPECT_TRUE(client.waitForFinished(60000)) << "the mariadb client did not end";
    EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    return QString::fromUtf8(client.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Name of the effective user. It needs an entry in the password database, because the record is
// read without a check.
QString LoginName() { return QString::fromLocal8Bit(getpwuid(geteuid())->pw_name); }

// The window with the browser, the server administration and a scanner.
template <class Base>
class TPlateFilesFixture : public Base {
protected:
    // The dialogs are global objects that the window's buttons use, so they are created here,
    // before a test opens its window. They come after the base SetUp and are skipped if that
    // failed.
    void SetUp() override {
        Base::SetUp();
        if (this->HasFatalFailure()) return;
        CreateSelectColonyDlg();
        CreateOrganismDlg();
        CreateOpenPlateDlg();
        CreateManager();
        SetBarcodeSource(&Scanner);
    }
    // The window goes first because it uses the dialogs and the scanner. The barcode source is
    // cleared while Scanner still exists, the dialogs are freed in the reverse order of their
    // creation, and the base fixture comes last.
    void TearDown() override {
        delete this->Window;
        this->Window = nullptr;
        SetBarcodeSource(nullptr);
        OpenPlateDlg().Shown = nullptr;
        FreeManager();
        FreeOpenPlateDlg();
        FreeOrganismDlg();
        FreeSelectColonyDlg();
        Base::TearDown();
    }
    // OpenBtn, and in the browser the plate of the id opened.
    void OpenFromBrowser(int id) {
        // The callback acts as the user once the browser appears: it clears the selection, selects
        // the row whose first column is the id, and presses Open. The id is captured by value
        // because the callback stays stored after this function returns.
        OpenPlateDlg().Shown = [id](TOpenPlateDlg& d) {
            TSortStringGrid& grid = *d.PlateGrid;
            grid.SelectAll(false);
            for (int r = 0; r < grid.EnabledCount; ++r)
                if (grid.GetEnabledCells(r, 0) == QByteArray::number(id)) grid.SetSelected(r, true);
            // Takes over the selection made by program before the button acts on it.
            d.CollectSelection();
            d.OpenPlateBtn->click();
        };
        this->Window->OpenBtn->click();
    }

    // Registered by address in SetUp, so it has to live until TearDown has cleared the source.
    TScannedCode Scanner;
};

class AcqPlateFilesTest : public TPlateFilesFixture<AcqColonyScanTest> {
protected:
    // A stored plate of three discs with its detection parameters.
    int Store(const QString& name, int halfFilterWidth, const QString& barcode = {}) {
        // The plate is a local object; what remains after the call is its row in the database,
        // reached through the returned id.
        TPlate plate;
        plate.PlateName = name;
        plate.Barcode = barcode;
        plate.Experiment = "exp-" + name;
        plate.DateTime = EncodeDateTime(2026, 3, 4, 5, 6, 7);
        plate.DPM = 10.0;
        // Three discs for three samples, so the finding on the opened image should give as many
        // spots as the plate has colonies.
        plate.Image = DiscImage({{60, 60}, {150, 150}, {230, 90}}).convertToFormat(QImage::Format_Grayscale8);
        // The tests look for these values in the window's controls: threshold 80, diameters 0.6 to
        // 4.2, roundness 0.3, and the half filter width, where 0 means no filter.
        plate.Parameters = {80, 0.6, 4.2, 0.3, false, halfFilterWidth, 0};
        for (int i = 0; i < 3; ++i) AddScannedSample(plate, QStringLiteral("S%1").arg(i));
        return MainDB().SavePlate(plate, true);
    }
};

TEST_F(AcqPlateFilesTest, CancelInTheBrowserChangesNothing) {
    TAcqForm& w = OpenWithPlate("Mine", 2);
    Store("Stored", 0);
    // The address is kept as well as the contents, so a plate replaced by an equal one would be
    // noticed.
    const TPlate* before = &w.Plate();
    OpenPlateDlg().Shown = [](TOpenPlateDlg& d) { d.CancelBtn->click(); };
    w.OpenBtn->click();
    EXPECT_EQ(&w.Plate(), before);
    EXPECT_EQ(w.Plate().PlateName, "Mine");
    EXPECT_EQ(w.Plate().Count(), 2);
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join('|').toStdString();
}

// Mend: Cancel in the safety check keeps the current plate (and drops the
// opened one); Yes saves it and then the opened plate takes its place.
TEST_F(AcqPlateFilesTest, AnUnsavedPlateStaysOnCancelAndIsSavedAndReplacedOnYes) {
    // Opens the same stored plate twice over an unsaved one, answering the question first with
    // Cancel and then with Yes.
    TAcqForm& w = OpenWithPlate("Mine", 2);
    const int id = Store("Stored", 0);
    // A plate row without user and instrument.
    Exec("UPDATE `" + DatabaseName + "`.plate SET userid=0, deviceid=0");
    const TPlate* before = &w.Plate();
    // Has to be set before the browser opens the plate, because the question comes up during that
    // call.
    Answer = mrCancel;
    OpenFromBrowser(id);
    EXPECT_EQ(Boxes, QStringList{"Plate \"Mine\" is not saved. Would you like to save it?"});
    EXPECT_EQ(&w.Plate(), before);
    EXPECT_EQ(w.Plate().PlateName, "Mine");
    EXPECT_EQ(w.Plate().Count(), 2);
    EXPECT_FALSE(w.Plate().Saved);

    Answer = mrYes;
    // Yes leads into the save dialog, which this callback fills in and saves.
    SavePlateDlg().Shown = [](TSavePlateDlg& d) {
        d.DishName->setText("Mine");
        d.UserName->setEditText("ann");
        d.incubationhours->setText("1");
        d.incubationmins->setText("0");
        d.Temperature->setText("37");
        d.SaveToDBBtn->click();
        // Closes the dialog if saving left it open, so that the test can go on.
        if (d.isVisible()) d.CloseBtn->click();
    };
    OpenFromBrowser(id);
    EXPECT_EQ(Cell("SELECT count(*) FROM plate WHERE name='Mine'"), "1") << "Yes saved the plate first";
    const TPlate& plate = w.Plate();
    EXPECT_EQ(plate.PlateName, "Stored");
    EXPECT_EQ(plate.Count(), 3);
    EXPECT_EQ(w.PlateNameLBL->text(), "Stored");
    EXPECT_EQ(w.ThumbView->count(), 3);
    EXPECT_EQ(plate.SpotList->Count(), 3) << "the colonies are found on the opened image";
    EXPECT_EQ(w.Threshold->value(), 80);
    EXPECT_EQ(w.MinDiameter->text(), "0.6");
    EXPECT_EQ(w.Maxdiameter->text(), "4.2");
    EXPECT_EQ(w.Roundness->text(), "0.3");
    EXPECT_FALSE(w.Filter->isChecked()) << "HalfFilterWidth 0 leaves the filter off";
    // The row was stripped of its user and instrument above, so the opened plate falls back on the
    // login name and the model of this instrument.
    EXPECT_EQ(plate.UserName, LoginName());
    EXPECT_EQ(plate.DeviceID, StrToGizmoModel(InstrumentID));
}

// The counterpart of the width 0 in the test above: 7 goes into the width box and also ticks the
// filter, which was switched off first.
TEST_F(AcqPlateFilesTest, AFilterWidthOfThePlateChecksTheFilter) {
    TAcqForm& w = Open();
    w.Filter->setChecked(false);
    OpenFromBrowser(Store("Filtered", 7));
    EXPECT_EQ(w.Plate().PlateName, "Filtered");
    EXPECT_EQ(w.FilterWidth->value(), 7);
    EXPECT_TRUE(w.Filter->isChecked());
    EXPECT_TRUE(Boxes.isEmpty()) << "an empty plate needs no question";
}

// Mend: a plate that does not read shows its cause once, and the current
// plate stays.
TEST_F(AcqPlateFilesTest, APlateThatDoesNotReadShowsItsCauseOnceAndKeepsThePlate) {
    TAcqForm& w = OpenWithPlate("Mine", 2);
    const int id = Store("Broken", 0);
    // The plate's own row stays, so the browser still lists it, but reading its colonies fails.
    Exec("RENAME TABLE `" + DatabaseName + "`.colony TO `" + DatabaseName + "`.colony_gone");
    const TPlate* before = &w.Plate();
    OpenFromBrowser(id);
    // The current plate is unsaved, yet the failure is the single box. The plate is therefore read
    // before the question about saving is asked.
    ASSERT_EQ(Boxes.size(), 1) << Boxes.join('|').toStdString();
    EXPECT_TRUE(Boxes[0].startsWith("The plate could not be opened: ")) << Boxes[0].toStdString();
    EXPECT_TRUE(Boxes[0].contains("colony")) << Boxes[0].toStdString();
    EXPECT_EQ(&w.Plate(), before);
    EXPECT_EQ(w.Plate().PlateName, "Mine");
    EXPECT_EQ(w.Plate().Count(), 2);
}

// A known barcode replaces the name, barcode and experiment of the current plate but leaves its
// colonies; an unknown one just writes to the log.
TEST_F(AcqPlateFilesTest, AScannedBarcodeLoadsThePlatesProjectDataAndAnUnknownOneKeepsThePlate) {
    TAcqForm& w = OpenWithPlate("Mine", 2);
    Store("Coded", 0, "BC-7");
    QStringList order;
    // Notes the plate's name at the moment the handler runs. "Mine" shows that the barcode's data
    // had not been loaded yet.
    w.OnProtocolBarcode = [&] { order << "protocol:" + w.Plate().PlateName; };
    Scanner.Code = "BC-7";
    // SendMessage returns after the window has handled the message, so the results can be checked
    // at once.
    SendMessage(w.Handle(), WM_BARCODE);
    EXPECT_EQ(order, QStringList{"protocol:Mine"}) << "the protocol pane's handler runs first";
    EXPECT_EQ(w.Plate().PlateName, "Coded");
    EXPECT_EQ(w.Plate().Barcode, "BC-7");
    EXPECT_EQ(w.Plate().Experiment, "exp-Coded");
    // The stored plate has three samples, so a count of 2 shows that the current colonies were
    // kept.
    EXPECT_EQ(w.Plate().Count(), 2) << "only the project data";
    EXPECT_EQ(w.PlateNameLBL->text(), "Coded");

    Scanner.Code = "unknown";
    SendMessage(w.Handle(), WM_BARCODE);
    EXPECT_TRUE(LogText().contains("Cannot load plate data : barcode = unknown")) << LogText().toStdString();
    EXPECT_EQ(w.Plate().PlateName, "Coded");
    EXPECT_EQ(w.Plate().Barcode, "BC-7");
    EXPECT_EQ(w.PlateNameLBL->text(), "Coded");
}

TEST_F(AcqPlateFilesTest, TheAnalystIsChosenAndStoredAtOnceAndTheDatabaseOptionsOpen) {
    TAcqForm& w = Open();
    EXPECT_EQ(w.Analyst->text(), ExePath() + "Ferrux");
    QString chosen = "/opt/ferrux/Ferrux";
    QStringList filters;
    // The empty hook serves to fetch the current one; the copy replaces just the file dialog.
    TDialogHook hook = SetDialogHook({});
    TDialogHook files = hook;
    // Returns the present value of chosen, captured by reference. Clearing that string later makes
    // the same hook act as a cancelled dialog.
    files.FileDialog = [&](const TFileDialogRequest& r) {
        filters << r.Filter;
        return chosen;
    };
    SetDialogHook(files);
    w.SetAnalyst->click();
    EXPECT_EQ(w.Analyst->text(), chosen);
    EXPECT_EQ(TIniFile(IniName()).ReadString("Main", "Analyst", ""), chosen);
    chosen.clear();
    w.SetAnalyst->click();
    EXPECT_EQ(w.Analyst->text(), "/opt/ferrux/Ferrux") << "a cancelled dialog keeps the program";
    // The hook refers to local variables, so it is taken out before they go out of scope.
    SetDialogHook(hook);
    ASSERT_EQ(filters.size(), 2);
    EXPECT_TRUE(filters[0].contains("(Ferrux)")) << filters[0].toStdString();

    int shown = 0;
    // The window closes itself as soon as it is shown, so the click can return, and the counter
    // proves that it appeared once.
    Manager().Shown = [&](TManager& m) {
        ++shown;
        m.CloseBtnClick();
    };
    w.ConnectDBBtn->click();
    EXPECT_EQ(shown, 1);
}

// A scanned plate of the simulated instrument, saved from SaveBtn through
// the plate-information dialog and opened again from OpenBtn.
class AcqSavedScanTest : public TPlateFilesFixture<AcqWorldScanTest> {};

// Takes one plate through the whole round: scan, save, a look at the rows with the database
// client, clearing the window and opening the plate again.
TEST_F(AcqSavedScanTest, SaveBtnStoresTheScannedPlateAndOpenBtnBringsItBack) {
    TAcqForm& w = OpenWithPlate("World", 0);
    Colonies(w, {{-5, 4, 1.2}, {6, -3, 1.0}});
    w.GetColoniesBtn->click();
    WaitForScanEnd(w, 300s);
    ASSERT_EQ(w.Plate().Count(), 2) << LogText().toStdString();
    // The names in scan order, compared later with the database rows and with the plate that was
    // opened again.
    QStringList scanned;
    for (int i = 0; i < w.Plate().Count(); ++i) scanned << w.Plate().GetSample(i)->sName;

    SavePlateDlg().Shown = [](TSavePlateDlg& d) {
        d.DishName->setText("Scanned 1");
        d.Barcode->setText("SC-1");
        d.UserName->setEditText("ann");
        d.incubationhours->setText("20");
        d.incubationmins->setText("0");
        d.Temperature->setText("36.5");
        const QString folder = qEnvironmentVariable("ZENTREL_SCREENSHOTS");
        if (!folder.isEmpty()) {
            QApplication::processEvents();
            EXPECT_TRUE(d.grab().save(QDir(folder).filePath("plate-info-dialog.png")));
        }
        d.SaveToDBBtn->click();
        // Closes the dialog if saving left it open.
        if (d.isVisible()) d.CloseBtn->click();
    };
    w.SaveBtn->click();
    EXPECT_TRUE(w.Plate().Saved);
    EXPECT_EQ(w.PlateNameLBL->text(), "Scanned 1");

    const QStringList plates = ClientRows(Server, DatabaseName, "SELECT id, name, barcode FROM plate");
    // Stops here unless there is exactly one row, because the id taken from it is used below.
    ASSERT_EQ(plates.size(), 1) << plates.join('\n').toStdString();
    const QStringList row = plates[0].split('\t');
    ASSERT_EQ(row.size(), 3);
    EXPECT_EQ(row[1], "Scanned 1");
    EXPECT_EQ(row[2], "SC-1");
    // Ordered by number, so the list can be compared with the scan order directly.
    QStringList colonies =
        ClientRows(Server, DatabaseName, "SELECT name FROM colony WHERE plateid=" + row[0] + " ORDER BY number");
    EXPECT_EQ(colonies, scanned);

    // Empties the window first, so that the two colonies found afterwards must have come from the
    // database.
    w.ClearAllbtn->click();
    ASSERT_EQ(w.Plate().Count(), 0);
    OpenFromBrowser(row[0].toInt());
    EXPECT_EQ(w.Plate().PlateName, "Scanned 1");
    EXPECT_EQ(w.Plate().Barcode, "SC-1");
    ASSERT_EQ(w.Plate().Count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(w.Plate().GetSample(i)->sName, scanned[i]);
        // The measured data has to come back with the colony, not just its name.
        EXPECT_FALSE(w.Plate().GetSample(i)->Fingerprint.empty()) << i;
    }
    EXPECT_EQ(w.ThumbView->count(), 2);
    EXPECT_EQ(w.PlateNameLBL->text(), "Scanned 1");
    Screenshot(w, "instrument-opened-plate.png");
}

TEST_F(AcqSavedScanTest, RegressionOpenDuringAScanLeavesTheScannedPlateToTheScan) {
    TAcqForm& w = OpenWithPlate("Busy", 0);
    Colonies(w, {{-5, 4, 1.2}, {6, -3, 1.0}});
    const TPlate* scanned = &w.Plate();
    w.GetColoniesBtn->click();
    // Waits for the first colony or the end of the scan. The next check then makes sure the scan
    // is still running, so the click on Open falls in the middle of it.
    ASSERT_TRUE(ProcessEventsUntil([&] { return w.Plate().Count() > 0 || !w.ScanRunning(); }, 120s));
    ASSERT_TRUE(w.ScanRunning());
    bool browserShown = false;
    // Should the browser open after all, it cancels itself, so the test fails at the check below
    // instead of hanging.
    OpenPlateDlg().Shown = [&browserShown](TOpenPlateDlg& d) {
        browserShown = true;
        d.CancelBtn->click();
    };
    w.OpenBtn->click();
    EXPECT_FALSE(browserShown);
    WaitForScanEnd(w, 300s);
    // The scan must finish on the plate it started with, and both colonies must be on it.
    EXPECT_EQ(&w.Plate(), scanned);
    EXPECT_EQ(w.Plate().Count(), 2) << LogText().toStdString();
}

}  // namespace
}  // namespace zentrel::test
