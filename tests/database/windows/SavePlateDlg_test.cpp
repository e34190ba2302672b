/*
 * Tests the dialog that saves a plate: the transfer between its boxes and a TPlate, the writing of
 * PLT files and database rows together with a twin for the HDR images, the buttons of each mode,
 * scanned barcodes and catalog numbers. Tests either call the dialog's methods directly or go
 * through Execute, which runs a handler inside the modal loop and returns once that has closed the
 * dialog. Results are then read from captured values, the temporary directory, the ini object or
 * SQL. The helper dialogs must exist before a test starts and the barcode source must be detached
 * before the fixture goes.
 */
#include "database/windows/USavePlateDlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "WindowsTestSupport.h"
#include "analysis/plates/Plate.h"
#include "core/services/BarcodeSource.h"
#include "database/servers/Servers.h"
#include "database/storage/MainDB.h"
#include "database/windows/Triprogress.h"
#include "database/windows/UOrganism.h"
#include "database/constants/Constants1.h"
#include "database/windows/USelectColony.h"
#include "platform/IniFile.h"

namespace zentrel::test {
namespace {

// A test sets Code, then posts WM_BARCODE; the dialog fetches the code through LastCode.
class TFixedBarcode : public TBarcodeSource {
public:
    QString Code;
    QString LastCode() const override { return Code; }
};

// One grey value fills the image, so reading a single pixel is enough to tell which image was
// stored.
QImage Grey(int size, int value) {
    QImage image(size, size, QImage::Format_Grayscale8);
    image.fill(value);
    return image;
}

// A plate of n colonies, each with an HDR image when hdr is set.
std::unique_ptr<TPlate> MakePlate(int n, bool hdr, const QString& name = QStringLiteral("P1")) {
    auto plate = std::make_unique<TPlate>();
    plate->PlateName = name;
    plate->UserName = QStringLiteral("ann");
    // The plating time lies exactly one day before the plate's own time.
    plate->DateTime = EncodeDateTime(2026, 3, 4, 5, 6, 7);
    plate->PlatingDateTime = EncodeDateTime(2026, 3, 3, 5, 6, 7);
    for (int i = 0; i < n; ++i) {
        auto s = std::make_unique<TSample>();
        s->xydr = {i, 1.0 * i, 2.0, 1.0, 0.5};
        s->SetDefaultName();
        // Colony 0 gets grey 10 here and 200 in its HDR image, so the two cannot be mixed up. The
        // remainder keeps the values inside a byte for large n: 10 to 209 here, 1 to 200 there.
        s->SetImage(TSampleBitmap::CreateBMP(Grey(32, 10 + i % 200)));
        if (hdr) s->HDRLog = TSampleBitmap::CreateBMP(Grey(32, 200 - i % 200));
        plate->Add(std::move(s));
    }
    return plate;
}

class SavePlateDlgTest : public TWindowsDbTest {
protected:
    void SetUp() override {
        TWindowsDbTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so the failure has to be
        // asked for before the database is used.
        if (HasFatalFailure()) return;
        CreateTriprogress();
        CreateSelectColonyDlg();
        CreateOrganismDlg();
        Ini = TIniFile::InMemory(Dir.filePath("zentrel.ini"));
        Dialog = std::make_unique<TSavePlateDlg>();
        SetBarcodeSource(&Scanner);
    }
    void TearDown() override {
        // Scanner is a member of the fixture, so the global source must stop pointing at it before
        // it is destroyed. GoogleTest also calls TearDown when SetUp stopped early; Dialog is then
        // null, which reset accepts.
        SetBarcodeSource(nullptr);
        Dialog.reset();
        FreeOrganismDlg();
        FreeSelectColonyDlg();
        FreeTriprogress();
        TWindowsDbTest::TearDown();
    }
    // Runs Execute; then runs inside the modal loop, which it must close.
    void Execute(TPlate* plate, TDialogMode mode, std::function<void(TSavePlateDlg&)> then) {
        Dialog->Shown = std::move(then);
        Dialog->Execute(DatabaseNick(), plate, Ini.get(), mode);
    }
    // Rows of a statement in the test's database, cells joined by "|".
    QStringList Rows(const QByteArray& query) {
        QStringList rows;
        // Rows come in the order the server returns them, so a statement expecting several has to
        // sort them itself.
        for (const TMysqlRow& row : Db->Select(query)) {
            QStringList cells;
            for (const QByteArray& cell : row) cells << QString::fromUtf8(cell);
            rows << cells.join('|');
        }
        return rows;
    }
    QString Path(const QString& name) const { return Dir.filePath(name); }

    // Declared first and so destroyed last, after the ini object and the dialog that may use paths
    // in it.
    QTemporaryDir Dir;
    std::unique_ptr<TIniFile> Ini;
    std::unique_ptr<TSavePlateDlg> Dialog;
    TFixedBarcode Scanner;
};

// A form that passes every check.
void FillValid(TSavePlateDlg& d) {
    d.Barcode->setText("B1");
    d.DishName->setText("Plate 1");
    d.DeviceID->setText("2");
    d.RobotID->setText("3");
    d.UserName->setEditText("ann");
    // Together with the minutes this makes 90, the IncubationTime expected below.
    d.incubationhours->setText("1");
    d.incubationmins->setText("30");
    d.Temperature->setText("36.5");
    d.DateAndTime->setText("2026-03-04 05:06:07");
    d.PlatingDateTime->setText("2026-03-03 05:06:07");
}

// Each case starts from a valid form and spoils or changes one box, so the box text and the
// message belong together.
TEST_F(SavePlateDlgTest, FormToPlateChecksInOrder) {
    struct Case {
        const char* what;
        // A pointer to member lets the table name a box before there is a particular dialog to
        // take it from.
        QLineEdit* TSavePlateDlg::*box;
        const char* text;
        const char* message;  // empty: passes
    };
    const Case cases[] = {
        {"empty barcode", &TSavePlateDlg::Barcode, "", ""},
        {"slash in barcode", &TSavePlateDlg::Barcode, "a/b",
         "Barcodecontains forbidden characters or is empty.\rChange Barcode please"},
        {"empty name", &TSavePlateDlg::DishName, " ",
         "Plate Name contains forbidden characters or is empty.\rRename the Plate please"},
        {"device 1a", &TSavePlateDlg::DeviceID, "1a", "Device ID must be valid positive integer number"},
        {"device -1", &TSavePlateDlg::DeviceID, "-1", "Device ID must be valid positive integer number"},
        {"robot x", &TSavePlateDlg::RobotID, "x", "Robot ID must be valid positive integer number"},
        {"empty robot", &TSavePlateDlg::RobotID, "", ""},
        {"hours x", &TSavePlateDlg::incubationhours, "x", "Duration of Incubation Format is wrong"},
        {"temperature 36,5", &TSavePlateDlg::Temperature, "36,5", "Temperature Format is wrong"},
        {"bad date", &TSavePlateDlg::DateAndTime, "32.13.2026", "Wrong time format"},
        {"bad plating date", &TSavePlateDlg::PlatingDateTime, "soon", "Wrong time format"},
        {"windows short date", &TSavePlateDlg::PlatingDateTime, "3/3/2026 5:06 AM", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FillValid(*Dialog);
        ((*Dialog).*(c.box))->setText(QString::fromUtf8(c.text));
        TPlate plate;
        // A marker that shows whether the barcode was copied before the check that failed.
        plate.Barcode = "old";
        Boxes.clear();
        const bool ok = Dialog->FormToPlate(plate);
        EXPECT_EQ(ok, *c.message == 0);
        EXPECT_EQ(Boxes, *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        // A refused barcode leaves "old" in place. Later checks fail after the copy: with device
        // "1a" the result is false, yet the plate already holds "B1". An empty barcode passes and
        // is copied as empty.
        EXPECT_EQ(plate.Barcode, QString(c.box == &TSavePlateDlg::Barcode && !ok ? "old" : Dialog->Barcode->text()));
    }
}

TEST_F(SavePlateDlgTest, FormToPlateCopiesFieldsBeforeTheFailure) {
    FillValid(*Dialog);
    Dialog->RobotID->setText("");
    TPlate plate;
    ASSERT_TRUE(Dialog->FormToPlate(plate));
    // An empty robot box is accepted and read as 0, unlike an empty plate name.
    EXPECT_EQ(plate.RobotID, 0);
    EXPECT_EQ(plate.IncubationTime, 90u);
    EXPECT_FLOAT_EQ(plate.Temperature, 36.5f);
    EXPECT_DOUBLE_EQ(plate.DateTime, EncodeDateTime(2026, 3, 4, 5, 6, 7));

    // The device is checked after barcode and name are copied but before the user name. A false
    // result can therefore leave a plate half filled, and the caller must not take it as
    // unchanged.
    Dialog->DeviceID->setText("1a");
    Dialog->DishName->setText("Second");
    TPlate partial;
    EXPECT_FALSE(Dialog->FormToPlate(partial));
    EXPECT_EQ(partial.Barcode, "B1");
    EXPECT_EQ(partial.PlateName, "Second");
    EXPECT_EQ(partial.UserName, "");

    FillValid(*Dialog);
    // Blank hours and minutes count as zero, and the zero is written back into the box.
    Dialog->incubationhours->setText("");
    Dialog->incubationmins->setText(" ");
    TPlate zero;
    ASSERT_TRUE(Dialog->FormToPlate(zero));
    EXPECT_EQ(zero.IncubationTime, 0u);
    EXPECT_EQ(Dialog->incubationhours->text(), "0");
}

TEST_F(SavePlateDlgTest, PlateToFormKeepsOrDerivesBoxes) {
    // Leftovers that must survive, since an IncubationTime of 0 makes PlateToForm keep both boxes.
    Dialog->incubationhours->setText("7");
    Dialog->incubationmins->setText("8");
    TPlate plate;
    plate.DateTime = 0;
    plate.IncubationTime = 0;
    // A negative device is replaced by a number derived from InstrumentID.
    plate.DeviceID = -1;
    const TDateTime before = Now();
    Dialog->PlateToForm(plate);
    EXPECT_EQ(Dialog->incubationhours->text(), "7");
    EXPECT_EQ(Dialog->incubationmins->text(), "8");
    EXPECT_EQ(Dialog->DeviceID->text(), "2");  // "DRUV"
    const QDateTime shown = QDateTime::fromString(Dialog->DateAndTime->text(), "yyyy-MM-dd hh:mm:ss");
    // With DateTime 0 the form shows the current time. A TDateTime counts days, so 2 / 86400
    // allows two seconds between the clock reading and the call.
    EXPECT_NEAR(ToDateTime(shown), before, 2.0 / 86400);
    const QDateTime plating = QDateTime::fromString(Dialog->PlatingDateTime->text(), "yyyy-MM-dd hh:mm:ss");
    // The plating date is derived as well, one day before the date shown.
    EXPECT_EQ(plating.addDays(1), shown);

    // InstrumentID is global, so it is put back right after the call, ahead of the checks. An
    // unknown name leaves -1 in the box, which FormToPlate then refuses.
    const QString saved = InstrumentID;
    InstrumentID = "UNKNOWNBOX";
    Dialog->PlateToForm(plate);
    InstrumentID = saved;
    EXPECT_EQ(Dialog->DeviceID->text(), "-1");
    FillValid(*Dialog);
    Dialog->DeviceID->setText("-1");
    TPlate refused;
    EXPECT_FALSE(Dialog->FormToPlate(refused));

    // Splits into 125 / 60 = 2 hours and the remaining 5 minutes.
    plate.IncubationTime = 125;
    Dialog->PlateToForm(plate);
    EXPECT_EQ(Dialog->incubationhours->text(), "2");
    EXPECT_EQ(Dialog->incubationmins->text(), "5");
}

TEST_F(SavePlateDlgTest, SaveToPltMakesFreeNames) {
    auto plate = MakePlate(2, true);
    const QString x = Path("x.plt");
    ASSERT_TRUE(Dialog->SaveToPLT(*plate, x));
    // Existing files are kept. The second save finds x.plt taken and writes x(1).plt; the third
    // finds both taken and adds to the last name tried, giving x(1)(1).plt. The HDR twins go
    // through the same steps under their own name.
    ASSERT_TRUE(Dialog->SaveToPLT(*plate, x));
    ASSERT_TRUE(Dialog->SaveToPLT(*plate, x));
    auto plain = MakePlate(1, false);
    // Without an extension the suffix goes at the very end. This plate has no HDR images, so no
    // twin is written.
    ASSERT_TRUE(Dialog->SaveToPLT(*plain, Path("noext")));
    ASSERT_TRUE(Dialog->SaveToPLT(*plain, Path("noext")));
    QStringList files = QDir(Dir.path()).entryList(QDir::Files, QDir::Name);
    files.removeAll("zentrel.ini");
    EXPECT_EQ(files, QStringList({"noext", "noext(1)", "x(1)(1).plt", "x(1).plt", "x.plt", "x_HDR(1)(1).plt",
                                  "x_HDR(1).plt", "x_HDR.plt"}));
    EXPECT_TRUE(plate->Saved);
    TPlate hdr;
    hdr.LoadFromFile(Path("x_HDR.plt"));
    ASSERT_EQ(hdr.Count(), 2);
    // The twin's ordinary image is the HDR one: grey 200, where x.plt has 10.
    EXPECT_EQ(hdr.GetSample(0)->Image()->Pixel(0, 0), 200);
}

TEST_F(SavePlateDlgTest, SaveToPltRaisesOnAWriteFailure) {
    auto plate = MakePlate(1, false);
    // The directories are not created, and the exception reaches the caller; turning it into a
    // message box is left to the Save button.
    EXPECT_ANY_THROW(Dialog->SaveToPLT(*plate, Path("missing/dir/x.plt")));
}

TEST_F(SavePlateDlgTest, SavePlateToDbAddsTheHdrTwin) {
    auto plate = MakePlate(3, true);
    // The twin is stored under a changed name, time and image, so the originals are noted here to
    // check that the plate gets them back.
    const TDateTime when = plate->DateTime;
    const int first = plate->GetSample(0)->Image()->Pixel(0, 0);
    ASSERT_TRUE(Dialog->SavePlateToDB(*plate, DatabaseNick()));
    // Gives each row's distance in seconds from P1: the twin is stored one second later.
    EXPECT_EQ(Rows("SELECT name, TIMESTAMPDIFF(SECOND, (SELECT date_time FROM plate WHERE name='P1'), date_time) "
                   "FROM plate ORDER BY id"),
              QStringList({"P1|0", "P1_HDR|1"}));
    EXPECT_EQ(plate->PlateName, "P1");
    EXPECT_DOUBLE_EQ(plate->DateTime, when);
    EXPECT_EQ(plate->GetSample(0)->Image()->Pixel(0, 0), first);
    EXPECT_TRUE(plate->Saved);
}

// Unattended saves used to go wherever another window had left MainDB.
TEST_F(SavePlateDlgTest, SavePlateToDbAlwaysConnectsTheNick) {
    const QByteArray other = ExtraDatabase("other");
    Db->MysqlQuery("CREATE DATABASE " + other);
    Servers().Add(Server.Host, Port(), Server.User, Server.Password, "", QString::fromLatin1(other));
    // Leaves the shared connection on the other database; the save has to move it to the nick it
    // is given.
    ASSERT_TRUE(MainDB().Connect(TServers::MakeNick(Server.Host, Port(), Server.User, QString::fromLatin1(other))));
    auto plate = MakePlate(1, false);
    ASSERT_TRUE(Dialog->SavePlateToDB(*plate, DatabaseNick()));
    EXPECT_EQ(Count("plate"), 1);
}

TEST_F(SavePlateDlgTest, SavePlateToDbLogsAnUnreachableNick) {
    const QString nick = TServers::MakeNick(Server.Host, "1", Server.User, "nowhere");
    // The nick is listed, so its parameters are found and it is the connection to port 1 that
    // fails.
    Servers().Add(Server.Host, "1", Server.User, Server.Password, "", "nowhere");
    auto plate = MakePlate(1, false);
    EXPECT_FALSE(Dialog->SavePlateToDB(*plate, nick));
    EXPECT_TRUE(Logged.filter("Cannon connect to " + nick).size() == 1) << Logged.join('\n').toStdString();
}

TEST_F(SavePlateDlgTest, ModesShowTheirButtons) {
    struct Case {
        TDialogMode mode;
        // Serves for the expected and the observed flags alike; the order of these members is the
        // order in which seen is filled below.
        bool save, exportBtn, toDb, plus, setInfo, experiment;
    };
    const Case cases[] = {{TDialogMode::dmNormal, true, true, true, false, false, true},
                          {TDialogMode::dmProtocol, false, false, false, true, false, false},
                          {TDialogMode::dmTest, false, false, false, false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        TPlate plate;
        Case seen{};
        Execute(&plate, c.mode, [&](TSavePlateDlg& d) {
            // Has to be read inside the loop, because isVisible is false for each button once the
            // dialog has closed.
            seen = {c.mode, d.SaveBtn->isVisible(), d.ExportBtn->isVisible(), d.SaveToDBBtn->isVisible(),
                    d.PlusBtn->isVisible(), d.SetPlateInfoBtn->isVisible(), d.Experiment->isEnabled()};
            d.CloseBtn->click();
        });
        EXPECT_EQ(std::tie(seen.save, seen.exportBtn, seen.toDb, seen.plus, seen.setInfo, seen.experiment),
                  std::tie(c.save, c.exportBtn, c.toDb, c.plus, c.setInfo, c.experiment));
    }
}

TEST_F(SavePlateDlgTest, SaveToDatabaseCallsOnSaveToDbAndCloses) {
    TPlate plate;
    int called = 0;
    Dialog->OnSaveToDB = [&](TSavePlateDlg&) { ++called; };
    // Starts as true so that a handler which never ran fails the check below.
    bool stillOpen = true;
    Execute(&plate, TDialogMode::dmNormal, [&](TSavePlateDlg& d) {
        FillValid(d);
        d.SaveToDBBtn->click();
        stillOpen = d.isVisible();
        if (stillOpen) d.CloseBtn->click();
    });
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(stillOpen);
    EXPECT_TRUE(plate.Saved);
    EXPECT_EQ(Count("plate"), 1);
    // The boxes remembered for the next plate, in the order they are written. Device, robot and
    // the plate's own date are not among them.
    EXPECT_EQ(Ini->ReadSection("PlateInfo"),
              QStringList({"Barcode", "DishName", "UserName", "platingdatetime", "incubationhours", "incubationmins",
                           "Temperature", "Media", "Source", "CatalogNumber", "Lab", "Experiment"}));
}

TEST_F(SavePlateDlgTest, PlusStaysOpenWithANewBarcode) {
    TPlate plate;
    int called = 0;
    Dialog->OnSaveToDB = [&](TSavePlateDlg&) { ++called; };
    QString first, second;
    bool open = false;
    Execute(&plate, TDialogMode::dmProtocol, [&](TSavePlateDlg& d) {
        first = d.Barcode->text();
        // The only box typed into: the others, barcode included, already hold what the dialog put
        // there, and that is enough to save.
        d.UserName->setEditText("ann");
        d.PlusBtn->click();
        // Plus must save without closing, so that the next plate can follow; the second barcode is
        // read from the same open dialog.
        open = d.isVisible();
        second = d.Barcode->text();
        d.CloseBtn->click();
    });
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(open);
    EXPECT_EQ(first.size(), 15);
    EXPECT_EQ(second.size(), 15);
    EXPECT_EQ(Count("plate"), 1);
}

TEST_F(SavePlateDlgTest, ZeroResultShowsNotConnected) {
    TPlate plate;
    Execute(&plate, TDialogMode::dmNormal, [&](TSavePlateDlg& d) {
        FillValid(d);
        // Makes the save fail while the connection itself stays up; the dialog reports this with
        // the same text as a lost connection.
        Db->MysqlQuery("RENAME TABLE plate TO plate_gone");
        d.SaveToDBBtn->click();
        d.CloseBtn->click();
    });
    EXPECT_TRUE(Boxes.contains("Not connected to Database")) << Boxes.join('\n').toStdString();
}

TEST_F(SavePlateDlgTest, SaveWritesThePlateAndItsHdrTwin) {
    struct Case {
        const char* chosen;
        bool saved;
        bool open;
        QStringList boxes;
    };
    // A good path, a directory that does not exist, and an empty name for a cancelled file dialog.
    const Case cases[] = {{"a.plt", true, false, {}},
                          {"missing/a.plt", false, true, {"Error Saving Plate"}},
                          {"", true, true, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        TFileDialogRequest asked;
        const QString chosen = *c.chosen ? Path(c.chosen) : QString();
        // Replaces the fixture's hook for one pass, so this one has to record message boxes
        // itself. Its handlers refer to locals of the loop body, which is why the previous hook
        // returns before the pass ends.
        const TDialogHook previous = SetDialogHook({[this](const TMessageBoxRequest& r) {
                                                        Boxes << r.Text;
                                                        return mrOk;
                                                    },
                                                    [&](const TFileDialogRequest& r) {
                                                        asked = r;
                                                        return chosen;
                                                    }});
        auto plate = MakePlate(1, true);
        // Set beforehand so that the outcomes differ: a failed write must clear it, a cancelled
        // one leaves it alone.
        plate->Saved = true;
        Boxes.clear();
        bool open = false;
        Execute(plate.get(), TDialogMode::dmNormal, [&](TSavePlateDlg& d) {
            FillValid(d);
            d.SaveBtn->click();
            open = d.isVisible();
            if (open) d.CloseBtn->click();
        });
        SetDialogHook(previous);
        // The proposed file name comes from the plate name in the form.
        EXPECT_TRUE(asked.FileName.endsWith("Plate 1.plt"));
        EXPECT_EQ(plate->Saved, c.saved);
        EXPECT_EQ(open, c.open);
        EXPECT_EQ(Boxes, c.boxes);
    }
    EXPECT_TRUE(QFile::exists(Path("a_HDR.plt")));
    // The directory is remembered even though writing there failed, and the cancelled pass after
    // it does not change it.
    EXPECT_EQ(Ini->ReadString("PlateInfo", "SavePlateDir", ""), Dir.path() + "/missing/");
}

TEST_F(SavePlateDlgTest, UnknownBarcodeFillsOnlyTheBarcode) {
    Dialog->DishName->setText("Keep");
    // The apostrophe checks that the code reaches both the database lookup and the box unaltered.
    Scanner.Code = "NOPE'1";
    // The message is only queued. No modal loop runs here, so sendPostedEvents delivers it before
    // the checks.
    PostMessage(Dialog->Handle(), WM_BARCODE);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Dialog->Barcode->text(), "NOPE'1");
    EXPECT_EQ(Dialog->DishName->text(), "Keep");
}

TEST_F(SavePlateDlgTest, KnownBarcodeFillsTheForm) {
    auto plate = MakePlate(1, false, "Found");
    plate->Barcode = "BC7";
    // A positive result is the sign of a stored plate; without one the scan below would find
    // nothing.
    ASSERT_GT(MainDB().SavePlate(*plate, false), 0);
    Scanner.Code = "BC7";
    PostMessage(Dialog->Handle(), WM_BARCODE);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Dialog->DishName->text(), "Found");
    EXPECT_EQ(Dialog->DeviceID->text(), "2");
}

TEST_F(SavePlateDlgTest, CatalogNumberNewAndEdit) {
    TPlate plate;
    OrganismDlg().Shown = [](TOrganismDlg& d) {
        d.CatalogNumber->setEditText("O'Brien 1");
        // One name per level from genus down, indexed by LevelCount, so a new level needs another
        // entry here.
        const char* names[] = {"Escherichia", "coli", "k12", "O157", "EHEC", "amp", "high"};
        for (int i = 0; i < TOrganismDlg::LevelCount; ++i) d.combos[i]->setEditText(names[i]);
        d.accept();
    };
    QString shown, helper;
    Execute(&plate, TDialogMode::dmNormal, [&](TSavePlateDlg& d) {
        d.NewButton->click();
        shown = d.CatalogNumber->currentText();
        helper = d.Helper->text();
        d.CloseBtn->click();
    });
    EXPECT_EQ(shown, "O'Brien 1");
    // The helper label joins the names of the first two levels.
    EXPECT_EQ(helper, "Escherichia coli");
    // Rows with id 1 are left out, so only what the dialog added is compared.
    EXPECT_EQ(Rows("SELECT catalognumber.name, genus.name, pathogenicity.name FROM catalognumber JOIN genus ON "
                   "genusid=genus.id JOIN pathogenicity ON pathogenicityid=pathogenicity.id WHERE catalognumber.id>1"),
              QStringList({"O'Brien 1|Escherichia|high"}));
    // Of the seven levels, the six below genus each get a row whose master is another new row
    // rather than row 1.
    EXPECT_EQ(Cell("SELECT count(*) FROM taxonomy WHERE `rank` BETWEEN 1 AND 6 AND master>1"), "6");

    OrganismDlg().Shown = [](TOrganismDlg& d) {
        d.CatalogNumber->setEditText("O'Brien 2");
        d.accept();
    };
    Execute(&plate, TDialogMode::dmNormal, [&](TSavePlateDlg& d) {
        // Edit has to rename the existing entry: the query below finds one row beyond id 1, so no
        // second catalog number was added.
        d.EditButton->click();
        shown = d.CatalogNumber->currentText();
        d.CloseBtn->click();
    });
    EXPECT_EQ(shown, "O'Brien 2");
    EXPECT_EQ(Rows("SELECT name FROM catalognumber WHERE id>1"), QStringList({"O'Brien 2"}));
}

}  // namespace
}  // namespace zentrel::test
