/*
 * Checks the colony dialog against a test database that holds two plates and two colonies, both
 * colonies on plate P1. Execute shows the dialog and runs its Shown hook, so each test puts its
 * clicks into that hook and reads colonyid and colonyname once Execute has returned. Picking a
 * plate has to come first, because that fills the colony list. Other tests stop MainDB to see what
 * the dialog does without a connection.
 */
#include "database/windows/USelectColony.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

#include "WindowsTestSupport.h"
#include "database/servers/Servers.h"
#include "database/storage/MainDB.h"

namespace zentrel::test {
namespace {

class SelectColonyTest : public TWindowsDbTest {
protected:
    void SetUp() override {
        TWindowsDbTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the inserts would still run.
        if (HasFatalFailure()) return;
        const int p1 = Insert("plate", "name,hash", "'P1','h1'");
        // P0 goes in after P1, so the order P0, P1 expected in the plate list cannot come from the
        // order of insertion.
        Insert("plate", "name,hash", "'P0','h0'");
        Colony = Insert("colony", "name,plateid", "'N001'," + QByteArray::number(p1));
        Insert("colony", "name,plateid", "'N002'," + QByteArray::number(p1));
        Logged.clear();
    }
    // Clicks the list's line with that text.
    static void Click(QListWidget& list, const QString& text) {
        const QList<QListWidgetItem*> found = list.findItems(text, Qt::MatchExactly);
        // ASSERT_EQ leaves only Click, not the calling hook, which then carries on with its next
        // click.
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        list.setCurrentItem(found.first());
    }
    int Colony = 0;
    TSelectColonyDlg Dialog;
};

TEST_F(SelectColonyTest, GetNameJoinsPlateAndColony) {
    EXPECT_EQ(Dialog.GetName(Colony), "P1 N001");
    EXPECT_EQ(Dialog.GetName(Colony + 100), "");
}

// GetName(0) answers before it reaches MainDB: it works with none.
TEST_F(SelectColonyTest, GetNameOfZeroSendsNothing) {
    StopMainDB();
    EXPECT_EQ(Dialog.GetName(0), "");
    StartMainDB();
}

TEST_F(SelectColonyTest, OkTakesTheSelectedColony) {
    QStringList plates, colonies;
    Dialog.Shown = [&](TSelectColonyDlg& d) {
        for (int i = 0; i < d.Plate->count(); ++i) plates << d.Plate->item(i)->text();
        Click(*d.Plate, "P1");
        for (int i = 0; i < d.colony->count(); ++i) colonies << d.colony->item(i)->text();
        Click(*d.colony, "N001");
        d.OkBtn->click();
    };
    EXPECT_TRUE(Dialog.Execute());
    EXPECT_EQ(plates, QStringList({"P0", "P1"}));
    EXPECT_EQ(colonies, QStringList({"N001", "N002"}));
    EXPECT_EQ(Dialog.colonyid, Colony);
    EXPECT_EQ(Dialog.colonyname, "P1 N001");
}

struct TButtonCase {
    const char* Name;
    // A pointer to member lets the table name a button before any dialog exists; the test applies
    // it to the dialog it gets in Shown.
    QPushButton* TSelectColonyDlg::*Button;
    bool SelectColony;
    bool Result;
    bool Changes;  // whether colonyid and colonyname are set to 0 and ""
};

const TButtonCase ButtonCases[] = {
    {"OkWithoutColony", &TSelectColonyDlg::OkBtn, false, true, true},
    {"Clear", &TSelectColonyDlg::Button1, true, true, true},
    {"NotOk", &TSelectColonyDlg::Button2, true, false, false},
};

class SelectColonyButtonTest : public SelectColonyTest, public ::testing::WithParamInterface<TButtonCase> {};

TEST_P(SelectColonyButtonTest, LeavesNoColonyUnlessKept) {
    const TButtonCase& t = GetParam();
    // Values no button would set, so a reset to 0 and an untouched 77 can be told apart.
    Dialog.colonyid = 77;
    Dialog.colonyname = "old";
    Dialog.Shown = [&](TSelectColonyDlg& d) {
        Click(*d.Plate, "P1");
        if (t.SelectColony) Click(*d.colony, "N002");
        (d.*t.Button)->click();
    };
    EXPECT_EQ(Dialog.Execute(), t.Result);
    EXPECT_EQ(Dialog.colonyid, t.Changes ? 0 : 77);
    EXPECT_EQ(Dialog.colonyname, t.Changes ? QByteArray() : QByteArray("old"));
}

INSTANTIATE_TEST_SUITE_P(Buttons, SelectColonyButtonTest, ::testing::ValuesIn(ButtonCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SelectColonyTest, WithoutADatabaseReportsAndGivesFalse) {
    // The selection is emptied before the restart, so MainDB comes up again with no database
    // chosen.
    Servers().SetSelected(QString());
    StopMainDB();
    StartMainDB();
    bool shown = false;
    Dialog.Shown = [&](TSelectColonyDlg&) { shown = true; };
    EXPECT_FALSE(Dialog.Execute());
    EXPECT_FALSE(shown);
    ASSERT_NE(PendingErrors(), nullptr);
    EXPECT_TRUE(PendingErrors()->GetText().contains("Not connected to a database"));
    EXPECT_EQ(Dialog.GetName(Colony), "");
}

}  // namespace
}  // namespace zentrel::test
