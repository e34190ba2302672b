// The model save and load dialogs on MainDB, offscreen.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "WindowsTestSupport.h"
#include "analysis/project/ClassList.h"
#include "core/services/DefaultIniFile.h"
#include "database/connection/SafeSql.h"
#include "database/storage/MainDB.h"
#include "database/windows/Triprogress.h"
#include "database/windows/UDBLoadModel.h"
#include "database/windows/UDBSaveModelDlg.h"
#include "database/windows/UUpdatePlate.h"

namespace zentrel::test {
namespace {

// The warning text as the dialog shows it; the comparison is exact.
const QString Stored = QStringLiteral("Warning! Model with that name already exists!");

class ModelDialogsTest : public TWindowsDbTest {
protected:
    void SetUp() override {
        TWindowsDbTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it is checked here
        // before dialogs are created on a database that is not there.
        if (HasFatalFailure()) return;
        Answer = mrNo;
        CreateTriprogress();
        CreateUpdatePlateDlg();
        CreateDBSaveModel();
        CreateDBLoadModel();
    }
    // Frees the dialogs in the reverse order of their creation, and all of them before the base
    // class takes the database down.
    void TearDown() override {
        FreeDBLoadModel();
        FreeDBSaveModel();
        FreeUpdatePlateDlg();
        FreeTriprogress();
        TWindowsDbTest::TearDown();
    }
    // Inserts a model without classes. The hashes are derived from the name, so "Alpha" gives
    // "fsAlpha" for the feature set and "mAlpha" for the model; names must differ within a test to
    // keep the hashes distinct.
    int Model(const QByteArray& name) {
        const int fs = Insert("featureset", "name,hash", "'" + name + "','fs" + name + "'");
        return Insert("model", "name,hash,featuresetid", "'" + name + "','m" + name + "'," + QByteArray::number(fs));
    }
    // Saves a project through the dialog, typing name and pressing OK.
    bool SaveAs(TClassList& project, const QString& name) {
        // The name is captured by value, so the stored callback does not depend on the argument
        // living on after this call.
        DBSaveModel().Shown = [name](TDBSaveModel& d) {
            d.Model->setEditText(name);
            d.Button1->click();
        };
        return DBSaveModel().Execute(project);
    }
};

TEST_F(ModelDialogsTest, StoredNameInOtherCaseOrWithBlanksWarns) {
    Model("Alpha");
    TClassList project;
    project.LastName = QStringLiteral("beta");
    DBSaveModel().Shown = [](TDBSaveModel& d) {
        EXPECT_EQ(d.Model->count(), 1);
        EXPECT_TRUE(d.Warning->text().isEmpty());
        // The comparison ignores case and surrounding blanks: "  alpha " matches the stored
        // "Alpha". A mere prefix such as "alph" does not, and a blank name gives no warning.
        const struct {
            const char* text;
            bool warns;
        } cases[] = {{"Alpha", true}, {"ALPHA", true}, {"  alpha ", true}, {"alph", false}, {"  ", false}};
        for (const auto& c : cases) {
            d.Model->setEditText(QString::fromLatin1(c.text));
            EXPECT_EQ(d.Warning->text(), c.warns ? Stored : QString()) << c.text;
        }
        d.Button2->click();
    };
    EXPECT_FALSE(DBSaveModel().Execute(project));
    EXPECT_EQ(Count("model"), 1);
}

TEST_F(ModelDialogsTest, BlankNameSavesAsNA) {
    TClassList project;
    EXPECT_TRUE(SaveAs(project, QStringLiteral("   ")));
    // The fallback name goes both into the stored row and back into the project.
    EXPECT_EQ(project.LastName, "NA");
    EXPECT_EQ(Cell("SELECT name FROM model"), "NA");
    EXPECT_TRUE(Boxes.isEmpty());
}

TEST_F(ModelDialogsTest, FailedSaveAndNoDatabaseGiveFalse) {
    // The trigger makes the server refuse the insert while the connection stays up, so this is a
    // failed save and not a lost database.
    Exec("CREATE TRIGGER " + SqlIdentifier(DatabaseName) + ".refuse BEFORE INSERT ON " + SqlIdentifier(DatabaseName) +
         ".model FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'");
    TClassList project;
    EXPECT_FALSE(SaveAs(project, QStringLiteral("m")));
    EXPECT_EQ(Boxes.last(), "The model was not saved.");
    EXPECT_FALSE(DBSaveModel().isVisible());

    // Without a connection Execute must return before the dialog shows, so the callback's flag
    // stays false. The click on Button2 closes the dialog should it show after all.
    MainDB().D_isconnect();
    bool shown = false;
    DBSaveModel().Shown = [&shown](TDBSaveModel& d) {
        shown = true;
        d.Button2->click();
    };
    EXPECT_FALSE(DBSaveModel().Execute(project));
    EXPECT_FALSE(shown);
}

TEST_F(ModelDialogsTest, LoadListsModelsClassesAndPlates) {
    TClassList project;
    auto list = std::make_unique<TPlateList>();
    list->cname = QStringLiteral("cls");
    // The project has one class without plates. The plate is linked to it below by SQL, and the
    // lookup of the class id relies on this being the only class.
    project.Add(std::move(list));
    ASSERT_TRUE(SaveAs(project, QStringLiteral("m")));
    const int plate = Insert("plate", "name,hash", "'pl','h1'");
    Insert("class_plate", "classid,plateid", Cell("SELECT id FROM class") + "," + QByteArray::number(plate));
    Model("other");

    DBLoadModel().Shown = [](TDBLoadModel& d) {
        ASSERT_EQ(d.Model->count(), 2);
        EXPECT_EQ(d.Model->item(0)->text(), "m");
        d.Button1->click();
    };
    EXPECT_FALSE(DBLoadModel().Execute());  // nothing selected

    DBLoadModel().Shown = [](TDBLoadModel& d) {
        // Each list depends on the row chosen in the one before: the model fills the classes, the
        // class fills the plates. The row must be current before its click handler is called. The
        // double click then accepts the dialog.
        d.Model->setCurrentRow(0);
        d.ModelClick();
        ASSERT_EQ(d.ClassList->count(), 1);
        EXPECT_EQ(d.ClassList->item(0)->text(), "cls");
        d.ClassList->setCurrentRow(0);
        d.ClassListClick();
        ASSERT_EQ(d.Plate->count(), 1);
        EXPECT_EQ(d.Plate->item(0)->text(), "pl");
        d.ModelDblClick();
    };
    ASSERT_TRUE(DBLoadModel().Execute());
    // Saving wrote the new row's id into the project, which gives the expected value here.
    EXPECT_EQ(DBLoadModel().ModelId, QByteArray::number(project.DBId));

    DBLoadModel().Shown = [](TDBLoadModel& d) { d.Button2->click(); };
    EXPECT_FALSE(DBLoadModel().Execute());
}

TEST_F(ModelDialogsTest, LoadImagesSurvivesARestart) {
    EXPECT_FALSE(DBLoadModel().LoadImages->isChecked());
    DBLoadModel().LoadImages->click();
    // The dialog and the settings file are both taken down and started again on the same folder,
    // so the tick can only come from what was written to disk, not from memory. The dialog is
    // created last because it reads its setting from that file.
    FreeDBLoadModel();
    const QString folder = Profile.ProgramFolder();
    StopDefaultIniFile();
    StartDefaultIniFile({folder + "zentrel", folder + "../roaming", QString(), folder + "../docs", QString()});
    CreateDBLoadModel();
    EXPECT_TRUE(DBLoadModel().LoadImages->isChecked());
    EXPECT_EQ(DBLoadModel().LoadImages->toolTip(), "You do not need them unless you are going to train a classifier");
}

}  // namespace
}  // namespace zentrel::test
