// The database browser on MainDB, offscreen, against the test server.
#include "database/windows/UOpenPlateDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <deque>

#include "../schema/SchemaTestSupport.h"
#include "WindowsTestSupport.h"
#include "analysis/plates/PlateList.h"
#include "analysis/project/ClassList.h"
#include "core/services/DefaultIniFile.h"
#include "database/connection/SafeSql.h"
#include "database/servers/Servers.h"
#include "database/storage/MainDB.h"
#include "database/windows/ConnectionEdit.h"
#include "database/windows/DeletePlateDialog.h"
#include "database/windows/SQLMenu.h"
#include "database/windows/SortStringGrid.h"
#include "database/windows/Triprogress.h"
#include "platform/DateTime.h"
#include "platform/IniFile.h"

namespace zentrel::test {
namespace {

// A plate with an image and count imaged samples.
std::unique_ptr<TPlate> MakePlate(const QString& name, int count, int seed, const QString& experiment = "exp1") {
    auto plate = std::make_unique<TPlate>();
    plate->PlateName = name;
    plate->Barcode = "B-" + name;
    plate->Experiment = experiment;
    // The remainder keeps the seconds within 0 to 59 for larger seeds: 49 gives second 49, 61
    // would give second 1.
    plate->DateTime = EncodeDateTime(2026, 3, 4, 5, 6, seed % 60);
    plate->IncubationTime = 90;
    plate->DPM = 10.0;
    plate->Image = GreyImage(96, 64, seed).convertToFormat(QImage::Format_Indexed8);
    for (int i = 0; i < count; ++i) {
        auto sample = std::make_unique<TSample>();
        // Seed 2 with three samples uses the image seeds 20, 21 and 22. Plates with different
        // seeds share no sample seed as long as count is at most 10.
        sample->SetImage(TSampleBitmap::CreateBMP(GreyImage(64, 64, seed * 10 + i)));
        sample->sName = QString::number(i);
        sample->Checked = true;
        sample->xydr = {0, 1.0 * i, 1.0, 0.5, 0.5};
        plate->Add(std::move(sample));
    }
    return plate;
}

// Runs the browser in two ways: handlers are called directly after Refresh has filled the grids,
// or Run goes through Execute with a callback acting as the operator. File and input dialogs are
// answered from Chosen, OpenFiles and Inputs, which a test sets beforehand; the questions asked
// are kept in Requests and Prompts.
class OpenPlateDlgTest : public TWindowsDbTest {
protected:
    void SetUp() override {
        TWindowsDbTest::SetUp();
        if (HasFatalFailure()) return;
        Answer = mrYes;
        // The message boxes stay with the schema test's hook; the file and
        // input dialogs are answered here.
        TDialogHook hook = SetDialogHook({});
        // Setting an empty hook handed back the one in force. Its file and input members are
        // replaced here and the whole is set again, so message boxes still end up in Boxes and are
        // answered with Answer.
        hook.FileDialog = [this](const TFileDialogRequest& r) {
            Requests << r.Caption;
            return Chosen;
        };
        hook.OpenFiles = [this](const TFileDialogRequest&) { return OpenFiles; };
        hook.InputQuery = [this](TInputRequest& r) {
            // Recorded before the value is overwritten, so the last part is the text the dialog
            // proposed.
            Prompts << r.Caption + "|" + r.Prompt + "|" + r.Value;
            // No input left counts as a cancelled query.
            if (Inputs.empty()) return false;
            r.Value = Inputs.front();
            Inputs.pop_front();
            return true;
        };
        SetDialogHook(hook);
        CreateTriprogress();
        Dlg = std::make_unique<TOpenPlateDlg>();
    }
    void TearDown() override {
        // The browser goes first, while the progress window and the database it works with still
        // exist.
        Dlg.reset();
        FreeTriprogress();
        TWindowsDbTest::TearDown();
    }

    // Returns the id of the stored plate, which the tests use to select its row.
    int Save(std::unique_ptr<TPlate> plate) { return MainDB().SavePlate(*plate, true); }
    int Experiment(const QByteArray& name) { return Insert("experiment", "name", "'" + name + "'"); }
    // A plate row without colonies.
    int Row(const QByteArray& name, int experiment = 1, const QByteArray& incubation = "0",
            const QByteArray& exposure = "1") {
        // The hash is "h" plus the name, so names must differ within a test. Incubation and
        // exposure go into the statement unquoted and must be numbers.
        return Insert("plate", "name,hash,experimentid,incubation_time,exposure",
                      "'" + name + "','h" + name + "'," + QByteArray::number(experiment) + "," + incubation + "," +
                          exposure);
    }
    // An empty plate list gives a class without plates, enough for renaming and deleting.
    int ClassOf(const QByteArray& name, std::initializer_list<int> plates) {
        const int id = Insert("class", "name,hash", "'" + name + "','c" + name + "'");
        for (int p : plates) Insert("class_plate", "classid,plateid", QByteArray::number(id) + "," + QByteArray::number(p));
        return id;
    }
    // Loads the three grids as they stand in the database, then runs the event loop so that work
    // the dialog has queued is done before a test looks at the result.
    void Refresh() {
        Dlg->GetModelList();
        Dlg->GetClassList();
        Dlg->GetPlateList();
        QApplication::processEvents();
    }
    // The plate names listed, in row order.
    QByteArrayList Names(const TSortStringGrid& grid, int column = 2) {
        QByteArrayList names;
        // Counts only rows that pass the name filter. Column 0 holds the id in each grid; the name
        // is in column 2 for plates and in column 1 for classes.
        for (int r = 0; r < grid.EnabledCount; ++r) names << grid.GetEnabledCells(r, column);
        return names;
    }
    // Selects the rows whose column 0 is one of ids.
    void Select(TSortStringGrid& grid, std::initializer_list<int> ids) {
        // Clears the old selection first, so each call replaces it and an empty id list selects
        // nothing. Ids not listed in the grid are passed over.
        grid.SelectAll(false);
        for (int r = 0; r < grid.EnabledCount; ++r)
            for (int id : ids)
                if (grid.GetEnabledCells(r, 0) == QByteArray::number(id)) grid.SetSelected(r, true);
        // Selecting rows from code does not by itself update SelectedIDs and the counter; for
        // plates this call does.
        if (&grid == Dlg->PlateGrid) Dlg->CollectSelection();
    }
    // Creates a second database on the test server, registers it with the server list and returns
    // the nick under which a connection can be opened. The lock covers only the creation.
    QString DestinationNick(const QByteArray& suffix) {
        const QByteArray name = ExtraDatabase(suffix);
        {
            TServiceDatabaseLock lock(*Admin);
            Moltrax->CreateDB(name);
        }
        Servers().Add(Server.Host, Port(), Server.User, Server.Password, "", QString::fromLatin1(name));
        return TServers::MakeNick(Server.Host, Port(), Server.User, QString::fromLatin1(name));
    }
    QByteArray DstCell(const QString& nick, const QByteArray& query) {
        TMysqlMoltrax dst;
        EXPECT_TRUE(dst.Connect(nick));
        const TMysqlResult rows = dst.Select(query);
        return rows.empty() || rows[0].empty() ? QByteArray("<none>") : rows[0][0];
    }
    // Execute on the test's database; act runs once the grids are filled.
    bool Run(TPlate* plate, TPlateList* list, const std::function<void(TOpenPlateDlg&)>& act) {
        // The callback must be in place before Execute, which shows the dialog. A null plate or
        // list tells the browser that the caller does not want that kind of result.
        Dlg->Shown = act;
        return Dlg->Execute(DatabaseNick(), plate, list, nullptr, -2);
    }

    std::unique_ptr<TOpenPlateDlg> Dlg;
    QString Chosen;
    QStringList OpenFiles, Requests, Prompts;
    std::deque<QString> Inputs;
};

// --- cells, counter and filters -------------------------------------------------

TEST(OpenPlateCells, IncubationAndExposureFormats) {
    // Minutes are split by 60: 90 gives 1 hour and 30 minutes. A part that is zero is dropped, as
    // in "2 h", except that zero itself shows as "0 m". Text that is no number is only trimmed.
    const std::pair<const char*, const char*> incubation[] = {
        {"90", "1 h 30 m"}, {"120", "2 h"}, {"45", "45 m"}, {"0", "0 m"}, {"", ""}, {" x ", "x"}};
    for (const auto& [cell, shown] : incubation) EXPECT_EQ(FormatIncubationCell(cell), shown) << cell;
    // Rounded to five decimals with trailing zeros dropped: 0.123456789 becomes 0.12346 and
    // 0.000004 becomes 0. Text that is no number passes unchanged.
    const std::pair<const char*, const char*> exposure[] = {
        {"0.123456789", "0.12346"}, {"12.5", "12.5"}, {"3", "3"}, {"0.000004", "0"}, {"", ""}, {"n/a", "n/a"}};
    for (const auto& [cell, shown] : exposure) EXPECT_EQ(FormatExposureCell(cell), shown) << cell;
}

TEST_F(OpenPlateDlgTest, IdsThatAreNoIntegersAreLeftOut) {
    TSortStringGrid grid;
    grid.Add({{"5", "a"}, {"1) OR (1=1", "b"}, {" 7", "c"}, {"", "d"}});
    grid.SelectAll(true);
    // " 7" counts as an integer once trimmed. The text with the condition and the empty cell are
    // dropped, so the list consists of integers only.
    EXPECT_EQ(SelectedIdList(grid), "5,7");
    // A class row whose id is no integer filters by nothing else.
    const int p = Row("P");
    Refresh();
    Dlg->ClassGrid->Add({QByteArray("0 OR 1=1"), QByteArray("evil")});
    Dlg->ClassGrid->SelectAll(true);
    Dlg->ClassCheck->setChecked(true);
    Dlg->GetPlateList();
    // With its only selected id dropped, the class filter has nothing to filter by, and the plate
    // is listed although it is in no class.
    EXPECT_EQ(Names(*Dlg->PlateGrid, 0), QByteArrayList{QByteArray::number(p)});
    EXPECT_EQ(LoggedFailures("0 OR 1=1"), 0);
}

TEST_F(OpenPlateDlgTest, TheCounterSaysHowManyAreSelected) {
    std::vector<int> ids;
    for (int i = 0; i < 10; ++i) ids.push_back(Row("P" + QByteArray::number(i)));
    Refresh();
    Select(*Dlg->PlateGrid, {ids[0], ids[3], ids[7]});
    EXPECT_EQ(Dlg->Counter->text(), "3 of 10 are selected");
    // The ids are kept as text, in the order of the rows.
    EXPECT_EQ(Dlg->SelectedIDs,
              (std::vector<QByteArray>{QByteArray::number(ids[0]), QByteArray::number(ids[3]), QByteArray::number(ids[7])}));
    Select(*Dlg->PlateGrid, {ids[5]});
    EXPECT_EQ(Dlg->Counter->text(), "1 of 10 is selected");
}

TEST_F(OpenPlateDlgTest, PlatesAreSortedByExperimentNameAndIncubation) {
    // B is created before A, so sorting by experiment id instead of name would put "y" first and
    // fail the check below.
    const int b = Experiment("B"), a = Experiment("A");
    Row("z", a, "120", "0.123456789");
    Row("y", b, "45");
    Row("y1", a, "90");
    Row("z2", a, "30");
    Refresh();
    // The three plates of A come first, ordered by name although their incubation times are 90,
    // 120 and 30; the plate of B follows.
    EXPECT_EQ(Names(*Dlg->PlateGrid), (QByteArrayList{"y1", "z", "z2", "y"}));
    // The grid keeps the raw database text in its cells; formatting happens through the column's
    // function.
    EXPECT_EQ(Dlg->PlateGrid->Fields[3].FormatFunc("90"), "1 h 30 m");
    EXPECT_EQ(Dlg->PlateGrid->Fields[6].FormatFunc("0.123456789"), "0.12346");
}

TEST_F(OpenPlateDlgTest, ExperimentAndClassFilters) {
    const int e1 = Experiment("E1"), e2 = Experiment("E2");
    const int p1 = Row("p1", e1), p2 = Row("p2", e2), p3 = Row("p3", e1);
    const int c = ClassOf("C", {p1, p2});
    // The combo box must hold the experiments before findText can find one.
    Dlg->FillExperiments();
    Refresh();
    // Changing the index reloads the plates by itself and stores the choice in the settings.
    Dlg->Experiment->setCurrentIndex(Dlg->Experiment->findText("E1"));
    EXPECT_EQ(Names(*Dlg->PlateGrid), (QByteArrayList{"p1", "p3"}));
    EXPECT_EQ(MainIniFile().ReadString("Main", "ExperimentFilter", ""), "E1");
    // "Class" ticked without a selected class: the experiment alone.
    Dlg->ClassCheck->click();
    EXPECT_EQ(Names(*Dlg->PlateGrid), (QByteArrayList{"p1", "p3"}));
    // With the class: its plates of the experiment.
    Select(*Dlg->ClassGrid, {c});
    // Selecting a class row through the helper does not reload the plates, so the list is fetched
    // again here.
    Dlg->GetPlateList();
    EXPECT_EQ(Names(*Dlg->PlateGrid), QByteArrayList{"p1"});
    // Index 0 is "All". The class filter stays on, so both plates of the class appear, from either
    // experiment, while p3 remains out.
    Dlg->Experiment->setCurrentIndex(0);
    EXPECT_EQ(Names(*Dlg->PlateGrid, 0), (QByteArrayList{QByteArray::number(p1), QByteArray::number(p2)}));
    (void)p3;
}

TEST_F(OpenPlateDlgTest, NoPlateLeavesTheGridEmptyAndTheCounterAsItWas) {
    const int e = Experiment("E");
    Row("p", e);
    Refresh();
    Select(*Dlg->PlateGrid, {});
    // A marker text that the dialog would never write itself; it shows whether an empty result
    // touches the counter.
    Dlg->Counter->setText("before");
    Exec("DELETE FROM " + SqlIdentifier(DatabaseName) + ".plate");
    Dlg->GetPlateList();
    QApplication::processEvents();
    EXPECT_EQ(Dlg->PlateGrid->EnabledCount, 0);
    EXPECT_EQ(Dlg->Counter->text(), "before");
}

TEST_F(OpenPlateDlgTest, FiveQuickKeystrokesFilterOnceWithTheWholeText) {
    for (const char* name : {"alpha", "ALPHABET", "beta", "alp"}) Row(name);
    Refresh();
    const int before = Dlg->NameFilterRuns;
    QString text;
    // The text grows from "a" to "alpha" without the event loop running in between, so the five
    // changes are still waiting when processEvents is called and must end in one filter run.
    for (const char c : QByteArray("alpha")) Dlg->NameFilter->setText(text += QLatin1Char(c));
    QApplication::processEvents();
    EXPECT_EQ(Dlg->NameFilterRuns, before + 1);
    // The match ignores case and needs the whole typed text: "alp" is too short and drops out.
    EXPECT_EQ(Names(*Dlg->PlateGrid), (QByteArrayList{"ALPHABET", "alpha"}));
    EXPECT_EQ(Dlg->Counter->text(), "0 of 2 is selected");
    Dlg->NameFilter->clear();
    QApplication::processEvents();
    EXPECT_EQ(Dlg->PlateGrid->EnabledCount, 4);
}

TEST_F(OpenPlateDlgTest, ARefreshSelectsTheSamePlatesAgain) {
    const int a = Row("a"), b = Row("b");
    Row("c");
    Refresh();
    Select(*Dlg->PlateGrid, {a, b});
    // The reload fills the grid anew; the selection must be restored from the plate ids, and the
    // counter with it.
    Dlg->GetPlateList();
    QApplication::processEvents();
    EXPECT_EQ(Dlg->PlateGrid->SelectedCount, 2);
    EXPECT_EQ(Dlg->Counter->text(), "2 of 3 are selected");
}

// --- Execute and opening ---------------------------------------------------------

TEST_F(OpenPlateDlgTest, AVanishedExperimentSelectsAll) {
    Experiment("Kept");
    // The settings name an experiment the database does not have. Execute must fall back to "All"
    // and also write that back, or the missing name would be looked up again the next time.
    MainIniFile().WriteString("Main", "ExperimentFilter", "Gone");
    QString shown;
    EXPECT_FALSE(Run(nullptr, nullptr, [&](TOpenPlateDlg& d) {
        shown = d.Experiment->currentText();
        d.CancelBtn->click();
    }));
    EXPECT_EQ(shown, "All");
    EXPECT_EQ(MainIniFile().ReadString("Main", "ExperimentFilter", ""), "All");
}

TEST_F(OpenPlateDlgTest, AnUnreachableSourceIsReported) {
    TPlate plate;
    // No callback is set to close the dialog, so the call has to return by itself after reporting
    // the nick.
    EXPECT_FALSE(Dlg->Execute("/nowhere:1/x/y", &plate, nullptr, nullptr, -2));
    EXPECT_EQ(Boxes, QStringList{"Not connected to /nowhere:1/x/y"});
}

TEST_F(OpenPlateDlgTest, OpenLoadsTheFirstSelectedPlate) {
    const int id = Save(MakePlate("first", 3, 1));
    Save(MakePlate("second", 2, 2));
    TPlate plate;
    EXPECT_TRUE(Run(&plate, nullptr, [&](TOpenPlateDlg& d) {
        Select(*d.PlateGrid, {id});
        d.OpenPlateBtn->click();
    }));
    EXPECT_EQ(plate.PlateName, "first");
    EXPECT_EQ(plate.Count(), 3);
    EXPECT_FALSE(Dlg->isVisible());
}

// Mend: without a selected plate "Open" answers False and the caller's plate stays.
TEST_F(OpenPlateDlgTest, OpenWithoutSelectionAnswersFalse) {
    Save(MakePlate("stored", 1, 1));
    TPlate plate;
    plate.PlateName = "mine";
    plate.Add(std::make_unique<TSample>());
    // The stored plate also has one sample, so the name is what tells whether the caller's plate
    // was replaced.
    EXPECT_FALSE(Run(&plate, nullptr, [](TOpenPlateDlg& d) { d.OpenPlateBtn->click(); }));
    EXPECT_EQ(plate.PlateName, "mine");
    EXPECT_EQ(plate.Count(), 1);
}

TEST_F(OpenPlateDlgTest, ButtonsFollowWhatWasAskedFor) {
    TPlate plate;
    TPlateList list;
    // Each flag starts as the opposite of what is expected, so the checks also fail when the
    // callback never runs.
    bool plateOpen = false, classOpen = true, modelOpen = true;
    Run(&plate, nullptr, [&](TOpenPlateDlg& d) {
        plateOpen = d.OpenPlateBtn->isEnabled();
        classOpen = d.OpenClassBtn->isEnabled();
        modelOpen = d.OpenModelBtn->isEnabled();
        d.CancelBtn->click();
    });
    EXPECT_TRUE(plateOpen);
    EXPECT_FALSE(classOpen);
    EXPECT_FALSE(modelOpen);
    Run(nullptr, &list, [&](TOpenPlateDlg& d) {
        classOpen = d.OpenClassBtn->isEnabled();
        d.CancelBtn->click();
    });
    EXPECT_TRUE(classOpen);
}

TEST_F(OpenPlateDlgTest, AClassDoubleClickWithOnlyAPlateAskedForDoesNothing) {
    const int p = Save(MakePlate("p", 1, 1));
    const int c = ClassOf("C", {p});
    TPlate plate;
    bool stillOpen = false;
    EXPECT_FALSE(Run(&plate, nullptr, [&](TOpenPlateDlg& d) {
        Select(*d.ClassGrid, {c});
        // The caller passed no list to take a class, so the handler must neither close the dialog
        // nor load anything. The state is read before Cancel closes it.
        d.ClassGridDblClick();
        stillOpen = d.isVisible();
        d.CancelBtn->click();
    }));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(plate.Count(), 0);
}

TEST_F(OpenPlateDlgTest, PlatesAndClassesOpenIntoTheList) {
    const int a = Save(MakePlate("a", 2, 1)), b = Save(MakePlate("b", 3, 2)), c = Save(MakePlate("c", 1, 3));
    const int cls = ClassOf("C", {b, c});
    TPlateList list;
    Dlg->fClassN = 4;
    EXPECT_TRUE(Run(nullptr, &list, [&](TOpenPlateDlg& d) {
        // Set while the dialog shows, so that 4 is the class number in force when "Open" is
        // pressed; the loaded samples carry it.
        d.fClassN = 4;
        Select(*d.PlateGrid, {a, b});
        d.OpenPlateBtn->click();
    }));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetList(0)->PlateName, "a");
    EXPECT_EQ(list.GetList(0)->GetSample(0)->ClassN, 4);
    // Opening the class adds only the plate not yet in the list.
    EXPECT_TRUE(Run(nullptr, &list, [&](TOpenPlateDlg& d) {
        Select(*d.ClassGrid, {cls});
        d.OpenClassBtn->click();
    }));
    // The class holds b and c. Since b came in with the first call, only c is added: 2 + 1 = 3.
    EXPECT_EQ(list.Count(), 3);
}

// --- classes and models -------------------------------------------------------------

TEST_F(OpenPlateDlgTest, NewClassOfTheSelectedPlates) {
    const int a = Save(MakePlate("a", 1, 1)), b = Save(MakePlate("b", 1, 2));
    Refresh();
    Dlg->SaveasclassClick();
    EXPECT_EQ(Boxes, QStringList{"Select one or more plates please"});
    Select(*Dlg->PlateGrid, {b, a});
    Inputs = {"MyClass"};
    Dlg->SaveasclassClick();
    // There is one prompt only, so the press without a selection did not ask. The proposed name is
    // that of the first selected row, "a", whatever the order of the ids passed to Select.
    EXPECT_EQ(Prompts, QStringList{"Class Name|Enter Class Name|a"});
    EXPECT_EQ(Names(*Dlg->ClassGrid, 1), QByteArrayList{"MyClass"});
    EXPECT_EQ(Cell("SELECT count(*) FROM class_plate"), "2");
}

// Mend: the cell shows the new name only when the database took it.
TEST_F(OpenPlateDlgTest, RenameChangesTheCellOnlyWhenStored) {
    const int c1 = ClassOf("one", {}), c2 = ClassOf("two", {});
    Refresh();
    Select(*Dlg->ClassGrid, {c1, c2});
    Inputs = {"uno", QString(100, 'x')};  // the second is longer than a name may be
    Dlg->RenameClassBtnClick();
    // The second name is refused by the database, yet the first stays renamed: each class is
    // stored on its own.
    EXPECT_EQ(Names(*Dlg->ClassGrid, 1), (QByteArrayList{"uno", "two"}));
    EXPECT_EQ(Cell("SELECT group_concat(name ORDER BY id) FROM class"), "uno,two");
    EXPECT_EQ(Prompts, (QStringList{"Rename CLass|Class|one", "Rename CLass|Class|two"}));
}

TEST_F(OpenPlateDlgTest, RenamingPlatesOnlyAsks) {
    const int a = Row("a"), b = Row("b");
    Refresh();
    Select(*Dlg->PlateGrid, {a, b});
    Inputs = {"new"};
    Dlg->RenameBtnClick();
    // One question covers both plates and proposes the name of the first; the names in the
    // database stay as they were.
    EXPECT_EQ(Prompts, QStringList{"Rename Plate(s)|You are about to rename 2 plates\nEnter New Name|a"});
    EXPECT_EQ(Cell("SELECT group_concat(name ORDER BY id) FROM plate"), "a,b");
}

TEST_F(OpenPlateDlgTest, DeletingClassesAndModelsAsksFirst) {
    const int c = ClassOf("C", {});
    // The model row refers to a feature set, so that row is inserted first to supply the id.
    const int fs = Insert("featureset", "name,hash", "'f','f'");
    const int m = Insert("model", "name,hash,featuresetid", "'M','m'," + QByteArray::number(fs));
    Refresh();
    Select(*Dlg->ClassGrid, {c});
    Select(*Dlg->ModelGrid, {m});
    // "No" must leave both rows and also the selection, since the second round deletes without
    // selecting again.
    Answer = mrNo;
    Dlg->DeleteClassBtnClick();
    Dlg->DeleteModelBtnClick();
    EXPECT_EQ(Count("class"), 1);
    EXPECT_EQ(Count("model"), 1);
    Answer = mrYes;
    Dlg->DeleteClassBtnClick();
    Dlg->DeleteModelBtnClick();
    EXPECT_EQ(Count("class"), 0);
    EXPECT_EQ(Count("model"), 0);
    // The grids are checked without a Refresh, so the delete handlers must update them.
    EXPECT_EQ(Dlg->ClassGrid->EnabledCount, 0);
    EXPECT_EQ(Dlg->ModelGrid->EnabledCount, 0);
}

// Shown is the number of dialogs expected for three plates: 3 when each asks, 1 when the first
// answer is remembered and applied to the other two.
struct TDeleteCase {
    const char* Name;
    bool Remember;
    int Shown;
};

class OpenPlateDeleteTest : public OpenPlateDlgTest, public ::testing::WithParamInterface<TDeleteCase> {};

TEST_P(OpenPlateDeleteTest, ThreePlatesAskThreeTimesOrOnce) {
    const int a = Row("a"), b = Row("b"), c = Row("c");
    Refresh();
    Select(*Dlg->PlateGrid, {a, b, c});
    int shown = 0;
    // Runs for each delete dialog that shows, which makes the counter a count of questions asked.
    Dlg->DeleteDialogShown = [&](TDelPlateDlg& d) {
        ++shown;
        d.RemeberAnswer->setChecked(GetParam().Remember);
        d.OkBtn->click();
    };
    Dlg->DeleteBtnClick();
    EXPECT_EQ(shown, GetParam().Shown);
    EXPECT_EQ(Count("plate"), 0);
    EXPECT_EQ(Dlg->PlateGrid->EnabledCount, 0);
}

// The case name becomes the end of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Answers, OpenPlateDeleteTest,
                         ::testing::Values(TDeleteCase{"EachAsks", false, 3}, TDeleteCase{"Remembered", true, 1}),
                         [](const auto& info) { return std::string(info.param.Name); });

// --- copies to the destination ------------------------------------------------------

TEST_F(OpenPlateDlgTest, PlatesClassesAndModelsCopyToTheDestination) {
    const int a = Save(MakePlate("a", 2, 1)), b = Save(MakePlate("b", 1, 2));
    Save(MakePlate("c", 1, 3));
    auto model = std::make_unique<TClassList>();
    model->LastName = "M";
    for (const char* name : {"k1", "k2"}) {
        auto cls = std::make_unique<TPlateList>();
        cls->cname = name;
        // The second character's code serves as the seed, 49 for "k1" and 50 for "k2", so these
        // plates differ from each other and from those saved above with seeds 1 to 3.
        auto plate = MakePlate(QString(name) + "p", 2, name[1]);
        cls->Add(plate);
        model->Add(std::move(cls));
    }
    const int m = MainDB().SaveModel(*model, true);
    ASSERT_GT(m, 0);
    const QString dst = DestinationNick("dst");
    Refresh();
    // The copy handlers take the destination nick from the text of this label.
    Dlg->DBLabel->setText(dst);

    Select(*Dlg->PlateGrid, {a, b});
    Dlg->CopyToButtonClick();
    EXPECT_EQ(DstCell(dst, "SELECT group_concat(name ORDER BY name) FROM plate"), "a,b");
    // A finished copy clears the selection.
    EXPECT_EQ(Dlg->PlateGrid->SelectedCount, 0);

    // Saving the model stored its classes too, so k1 can be selected by the id looked up here.
    Select(*Dlg->ClassGrid, {Cell("SELECT id FROM class WHERE name='k1'").toInt()});
    Dlg->CopyClassBtnClick();
    EXPECT_EQ(DstCell(dst, "SELECT group_concat(name) FROM class"), "k1");

    Select(*Dlg->ModelGrid, {m});
    Dlg->CopyModelBtnClick();
    EXPECT_EQ(DstCell(dst, "SELECT group_concat(name) FROM model"), "M");
    // k1 was copied on its own before, so the model brings only k2 as a new class; a count of 3
    // would mean k1 had been stored twice.
    EXPECT_EQ(DstCell(dst, "SELECT count(*) FROM class"), "2");
    // The destination connection is open only during a copy.
    EXPECT_FALSE(Dlg->SaveDB->Connected());
}

TEST_F(OpenPlateDlgTest, StopEndsAPlateCopy) {
    const int a = Save(MakePlate("a", 1, 1)), b = Save(MakePlate("b", 1, 2)), c = Save(MakePlate("c", 1, 3));
    const QString dst = DestinationNick("dst");
    Refresh();
    Dlg->DBLabel->setText(dst);
    Select(*Dlg->PlateGrid, {a, b, c});
    // A timer of zero fires the next time events are processed, which happens inside the copy, so
    // the stop arrives while it is running.
    QTimer::singleShot(0, [] { Triprogress().Button1Click(); });
    Dlg->CopyToButtonClick();
    // How many plates are through by then is left open; it is enough that not all three are.
    EXPECT_LT(DstCell(dst, "SELECT count(*) FROM plate").toInt(), 3);
    EXPECT_FALSE(Triprogress().isVisible());
}

TEST_F(OpenPlateDlgTest, TheDestinationIsChosenInTheConnectionChooser) {
    const QString dst = DestinationNick("dst");
    CreateConnectionEditor();
    CreateSQLMenuForm();
    // The chooser is also the place where servers are selected for use. The selection is noted
    // here because choosing a destination must leave it unchanged.
    const QString selected = Servers().Selected();
    SQLMenuForm().Shown = [&](TSQLMenuForm& f) {
        f.SelectNick(dst);
        f.OkBtn->click();
    };
    EXPECT_EQ(Dlg->DBLabel->text(), "Click to select database");
    Dlg->DBLabelClick();
    EXPECT_EQ(Dlg->DBLabel->text(), dst);
    EXPECT_EQ(MainIniFile().ReadString("Main", "SaveDBConnection", ""), dst);
    EXPECT_EQ(Servers().Selected(), selected);
    FreeSQLMenuForm();
    FreeConnectionEditor();
}

TEST_F(OpenPlateDlgTest, AnUnreachableDestinationCopiesNothing) {
    const int a = Row("a");
    Refresh();
    Select(*Dlg->PlateGrid, {a});
    Dlg->CopyToButtonClick();
    // The label was never set to a destination. The selection stays, unlike after a finished copy,
    // so the operator can try again.
    EXPECT_EQ(Dlg->PlateGrid->SelectedCount, 1);
    EXPECT_FALSE(Triprogress().isVisible());
}

// --- files ------------------------------------------------------------------------

TEST_F(OpenPlateDlgTest, ExportPutsEachPlateIntoItsOwnFolder) {
    QTemporaryDir dir;
    const int a = Save(MakePlate("a:b", 2, 1));
    Row("empty");
    Refresh();
    Select(*Dlg->PlateGrid, {a, Cell("SELECT id FROM plate WHERE name='empty'").toInt()});
    Chosen = dir.path();
    Dlg->ExportBtnClick();
    // The id is padded to six digits and a character not fit for a file name is replaced by its
    // decimal code: id 1 with "a:b" gives "000001_a58b".
    const QString folder = QStringLiteral("%1_a58b").arg(a, 6, 10, QLatin1Char('0'));
    // Only one folder is expected: the plate row without image and samples leaves none behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{folder});
    EXPECT_FALSE(QDir(dir.filePath(folder)).isEmpty());
    EXPECT_EQ(MainIniFile().ReadString("Main", "PlateExportDir", ""), dir.path());
    EXPECT_EQ(Requests, QStringList{"Select Directory"});
}

TEST_F(OpenPlateDlgTest, ExportWithOneDirKeepsEveryImageInTheFolder) {
    QTemporaryDir dir;
    const int a = Save(MakePlate("a", 2, 1)), b = Save(MakePlate("b", 3, 2));
    Refresh();
    Select(*Dlg->PlateGrid, {a, b});
    Dlg->OneDir->setChecked(true);
    Chosen = dir.path();
    Dlg->ExportBtnClick();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    // 2 + 3 samples give 5 files, so images of different plates must not overwrite each other in
    // the shared folder.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.png"}, QDir::Files).size(), 5);
}

// Mend: a class named with a path separator exports into the chosen folder.
TEST_F(OpenPlateDlgTest, ClassExportFolderStaysInTheChosenFolder) {
    QTemporaryDir dir;
    const int p = Save(MakePlate("p", 2, 1));
    const int c = ClassOf("../out", {p});
    Refresh();
    Select(*Dlg->ClassGrid, {c});
    Dlg->ClassCheck->setChecked(true);
    // The chosen folder lies one level below the temporary one, so a class name taken literally as
    // "../out" would create a folder where the next check can see it.
    Chosen = dir.filePath("in");
    QDir().mkpath(Chosen);
    Dlg->ExportBtnClick();
    EXPECT_FALSE(QDir(dir.filePath("out")).exists());
    EXPECT_EQ(QDir(Chosen).entryList({"*.png"}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).size(), 0);
    // The slash becomes its code 47, so "../out" turns into the plain folder name "..47out", which
    // holds the plate's two images.
    EXPECT_EQ(QDir(Chosen + "/..47out").entryList({"*.png"}, QDir::Files).size(), 2);
}

TEST_F(OpenPlateDlgTest, SaveAsPltNamesTheFileByIdAndName) {
    QTemporaryDir dir;
    // Fixes the next ids at 12 and 13, so the file names below can be written out in full.
    Exec("ALTER TABLE " + SqlIdentifier(DatabaseName) + ".plate AUTO_INCREMENT=12");
    ASSERT_EQ(Save(MakePlate("a", 2, 1)), 12);
    ASSERT_EQ(Save(MakePlate("x/../y", 1, 2)), 13);
    Refresh();
    Select(*Dlg->PlateGrid, {12, 13});
    Chosen = dir.path();
    Dlg->SavePltClick();
    // Each slash becomes 47, so "x/../y" gives "x47..47y". Unlike in the export folders, the id is
    // not padded.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"12_a.plt", "13_x47..47y.plt"}));
    TPlate plate;
    plate.LoadFromFile(dir.filePath("12_a.plt"));
    EXPECT_EQ(plate.Count(), 2);
    EXPECT_EQ(Dlg->PlateGrid->SelectedCount, 0);
}

TEST_F(OpenPlateDlgTest, ImportSkipsAStoredPlateAndGoesOn) {
    QTemporaryDir dir;
    MakePlate("stored", 1, 1)->SaveToFile(dir.filePath("stored.plt"), false);
    MakePlate("new", 2, 2)->SaveToFile(dir.filePath("new.plt"), false);
    OpenFiles = {dir.filePath("stored.plt")};
    Dlg->ImportpltBtnClick();
    EXPECT_EQ(Count("plate"), 1);
    // The plate already stored comes first, so the new one is reached only if the import goes on
    // after skipping it. Skipping shows no message box.
    OpenFiles = {dir.filePath("stored.plt"), dir.filePath("new.plt")};
    Dlg->ImportpltBtnClick();
    EXPECT_EQ(Cell("SELECT group_concat(name ORDER BY id) FROM plate"), "stored,new");
    EXPECT_EQ(Dlg->PlateGrid->EnabledCount, 2);
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_FALSE(Triprogress().isVisible());
}

TEST_F(OpenPlateDlgTest, ImportIntoALostConnectionStops) {
    QTemporaryDir dir;
    MakePlate("a", 1, 1)->SaveToFile(dir.filePath("a.plt"), false);
    MakePlate("b", 1, 2)->SaveToFile(dir.filePath("b.plt"), false);
    OpenFiles = {dir.filePath("a.plt"), dir.filePath("b.plt")};
    // Closes the connection the import writes through; the row count below still reads the table.
    MainDB().D_isconnect();
    Dlg->ImportpltBtnClick();
    // Two files but a single message: the import ends at the first and does not report each file.
    EXPECT_EQ(Boxes, QStringList{"Not connected to Database"});
    EXPECT_EQ(Count("plate"), 0);
    EXPECT_FALSE(Triprogress().isVisible());
}

TEST_F(OpenPlateDlgTest, CsvHoldsTheSelectedRows) {
    QTemporaryDir dir;
    const int a = Row("a");
    Row("b");
    Refresh();
    Select(*Dlg->PlateGrid, {a});
    Chosen = dir.filePath("list");
    Dlg->ExportAsCSVClick();
    // The extension is added to a chosen name that has none.
    QFile file(dir.filePath("list.CSV"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith(QByteArray::number(a) + ",NA,a,")) << lines[1].constData();
    // Header, one row and the empty piece after the last line break make 3, so the unselected
    // plate is not in the file.
    EXPECT_EQ(lines.size(), 3);
}

// --- experiments, thumbnails, sieve ------------------------------------------------

TEST_F(OpenPlateDlgTest, PurgeExperimentReloadsTheListWithAll) {
    const int used = Experiment("used");
    Experiment("unused");
    // A plate in the experiment is what keeps it from being purged.
    Row("p", used);
    Dlg->FillExperiments();
    Dlg->CleanExperimentClick();
    QStringList items;
    for (int i = 0; i < Dlg->Experiment->count(); ++i) items << Dlg->Experiment->itemText(i);
    EXPECT_EQ(items.first(), "All");
    EXPECT_TRUE(items.contains("used"));
    EXPECT_FALSE(items.contains("unused"));
    EXPECT_EQ(Dlg->Experiment->currentIndex(), 0);
}

TEST_F(OpenPlateDlgTest, ThumbnailsOfThePlateClicked) {
    const int a = Save(MakePlate("a", 3, 1));
    Refresh();
    Dlg->ShowThumbs(QByteArray::number(a));
    ASSERT_EQ(Dlg->Thumbs.size(), 3u);
    EXPECT_TRUE(Dlg->Thumbs[0] != nullptr);
    EXPECT_EQ(Dlg->ThumbGrid->rowCount(), 3);
    // Loading the plate list drops the thumbnails, as they belong to a plate row of the old list.
    Dlg->GetPlateList();
    EXPECT_TRUE(Dlg->Thumbs.empty());
    Dlg->ShowThumbs(QByteArray::number(a));
    Dlg->ShowThumbs("999999");
    EXPECT_TRUE(Dlg->Thumbs.empty());
    // An id without a plate leaves no thumbnails from the plate before, but the table keeps one
    // row.
    EXPECT_EQ(Dlg->ThumbGrid->rowCount(), 1);
}

// A press on a plate row selects it, counts the selection and shows its
// thumbnails; a barcode reaching the window changes nothing.
TEST_F(OpenPlateDlgTest, APressOnAPlateRowShowsItsThumbnails) {
    Row("empty");
    const int a = Save(MakePlate("a", 2, 1));
    Refresh();
    // The window is sized and shown so that the cell has a real position inside the viewport for
    // the mouse press.
    Dlg->resize(1400, 800);
    Dlg->show();
    QApplication::processEvents();
    int row = 0;
    while (Dlg->PlateGrid->GetEnabledCells(row, 0) != QByteArray::number(a)) ++row;
    // The table's row 0 is the header, so the plate at index 0 of the grid's own counting is row 1
    // in the model.
    const QRect cell = Dlg->PlateGrid->visualRect(Dlg->PlateGrid->model()->index(row + 1, 2));
    QTest::mouseClick(Dlg->PlateGrid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(Dlg->Counter->text(), "1 of 2 is selected");
    EXPECT_EQ(Dlg->Thumbs.size(), 2u);
    EXPECT_EQ(SendMessage(Dlg->Handle(), WM_BARCODE), 0);
    EXPECT_EQ(Dlg->Thumbs.size(), 2u);
    EXPECT_EQ(Dlg->PlateGrid->SelectedCount, 1);
    // Hiding the window drops the thumbnails as well.
    Dlg->hide();
    EXPECT_TRUE(Dlg->Thumbs.empty());
}

TEST_F(OpenPlateDlgTest, ThePlateSieveGetsTheSelectedPlates) {
    const int a = Save(MakePlate("a", 1, 1)), b = Save(MakePlate("b", 1, 2));
    Refresh();
    Select(*Dlg->PlateGrid, {a, b});
    Dlg->OpenPlateSieveBtnClick();
    // With no PlateSieve function set, the press ends in this message.
    EXPECT_EQ(Boxes, QStringList{"Unknown Error"});
    QStringList seen;
    Dlg->PlateSieve = [&](TPlateList& list) {
        // The names are copied out because the list is only lent to the function for the call.
        for (int i = 0; i < list.Count(); ++i) seen << list.GetList(i)->PlateName;
    };
    Dlg->OpenPlateSieveBtnClick();
    EXPECT_EQ(seen, (QStringList{"a", "b"}));
}

}  // namespace
}  // namespace zentrel::test
