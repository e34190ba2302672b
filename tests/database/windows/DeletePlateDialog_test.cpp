#include "database/windows/DeletePlateDialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "WindowsTestSupport.h"
#include "database/connection/SafeSql.h"

namespace zentrel::test {
namespace {

QStringList Texts(const QListWidget& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i) texts << list.item(i)->text();
    return texts;
}

class DeletePlateTest : public TWindowsDbTest {
protected:
    int Plate(const QByteArray& name) {
        const int id = Insert("plate", "name,hash", "'" + name + "','" + name + "'");
        Insert("colony", "name,plateid", "'N001'," + QByteArray::number(id));
        return id;
    }
    int Class(const QByteArray& name, int plate) {
        const int id = Insert("class", "name,hash", "'" + name + "','" + name + "'");
        Insert("class_plate", "classid,plateid", QByteArray::number(id) + "," + QByteArray::number(plate));
        return id;
    }
    // A model with a feature set and a support-vector model of its own, on the classes.
    int Model(const QByteArray& name, std::initializer_list<int> classes) {
        const int fs = Insert("featureset", "name,hash", "'" + name + "','fs" + name + "'");
        const int svm = Insert("svm", "name,hash", "'" + name + "','svm" + name + "'");
        const int id = Insert("model", "name,hash,featuresetid,svmid",
                              "'" + name + "','m" + name + "'," + QByteArray::number(fs) + "," + QByteArray::number(svm));
        for (int c : classes) Insert("model_class", "classid,modelid", QByteArray::number(c) + "," + QByteArray::number(id));
        return id;
    }
    bool Exists(const QByteArray& table, int id) {
        return Cell("SELECT count(*) FROM " + table + " WHERE id=" + QByteArray::number(id)) == "1";
    }
};

enum class TPress { None, Agree, Cancel, Close };

struct TAnswerCase {
    const char* Name;
    int Answer;         // the caller's answer before
    TPress Press;       // the operator's press when the dialog shows
    bool Remember;      // "Remeber Answer" ticked
    bool Shown;         // whether the dialog shows
    bool Deleted;       // whether the plate goes
    int AnswerAfter;    // the caller's answer after
};

const TAnswerCase AnswerCases[] = {
    {"AgreeDeletes", 0, TPress::Agree, false, true, true, 0},
    {"CancelKeeps", 0, TPress::Cancel, false, true, false, 0},
    {"AnswerOneDeletesUnseen", 1, TPress::None, false, false, true, 1},
    {"AnswerTwoKeepsUnseen", 2, TPress::None, false, false, false, 2},
    {"RememberedAgreeBecomesOne", 0, TPress::Agree, true, true, true, 1},
    {"RememberedCancelBecomesTwo", 0, TPress::Cancel, true, true, false, 2},
    {"RememberedCloseKeepsAsking", 0, TPress::Close, true, true, false, 0},
};

class DeletePlateAnswerTest : public DeletePlateTest, public ::testing::WithParamInterface<TAnswerCase> {};

// Each answer on a plate in one class with one model; with the plate the
// class and the model go, and then a second plate of the same click follows
// the remembered answer.
TEST_P(DeletePlateAnswerTest, FollowsTheAnswer) {
    const TAnswerCase& t = GetParam();
    const int plate = Plate("P1"), cls = Class("C1", plate), model = Model("M1", {cls});
    const int second = Plate("P2");
    TDelPlateDlg dialog;
    bool shown = false;
    dialog.Shown = [&](TDelPlateDlg& d) {
        shown = true;
        d.RemeberAnswer->setChecked(t.Remember);
        if (t.Press == TPress::Agree) d.OkBtn->click();
        if (t.Press == TPress::Cancel) d.CancelBtn->click();
        if (t.Press == TPress::Close) d.close();
    };
    int answer = t.Answer;
    dialog.Execute(QByteArray::number(plate), "P1", answer);
    EXPECT_EQ(shown, t.Shown);
    EXPECT_EQ(!Exists("plate", plate), t.Deleted);
    EXPECT_EQ(!Exists("class", cls), t.Deleted);
    EXPECT_EQ(!Exists("model", model), t.Deleted);
    EXPECT_EQ(answer, t.AnswerAfter);
    EXPECT_TRUE(dialog.c.empty());
    EXPECT_TRUE(dialog.m.empty());

    if (answer == 0) return;
    shown = false;
    dialog.Execute(QByteArray::number(second), "P2", answer);
    EXPECT_FALSE(shown);
    EXPECT_EQ(!Exists("plate", second), answer == 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, DeletePlateAnswerTest, ::testing::ValuesIn(AnswerCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A plate in no class shows no warning and empty lists; "Agree" removes the
// plate with its colonies and purges feature sets and support-vector models
// no model uses, keeping those a model still uses.
TEST_F(DeletePlateTest, APlateInNoClassGoesWithTheOrphans) {
    const int plate = Plate("P1");
    const int other = Plate("P2"), kept = Model("Kept", {Class("C2", other)});
    const int orphanFs = Insert("featureset", "name,hash", "'o','fso'");
    const int orphanSvm = Insert("svm", "name,hash", "'o','svmo'");
    TDelPlateDlg dialog;
    QString warning = "<not shown>", title;
    QStringList classes, models;
    dialog.Shown = [&](TDelPlateDlg& d) {
        warning = d.Warning->text();
        title = d.PlateName->text();
        classes = Texts(*d.ClassList);
        models = Texts(*d.ModelList);
        d.OkBtn->click();
    };
    int answer = 0;
    dialog.Execute(QByteArray::number(plate), "P1", answer);
    EXPECT_EQ(title, "Plate \"P1\" will be deleted!");
    EXPECT_EQ(warning, "");
    EXPECT_TRUE(classes.isEmpty());
    EXPECT_TRUE(models.isEmpty());
    EXPECT_FALSE(Exists("plate", plate));
    EXPECT_EQ(Count("colony"), 1);
    EXPECT_FALSE(Exists("featureset", orphanFs));
    EXPECT_FALSE(Exists("svm", orphanSvm));
    EXPECT_TRUE(Exists("model", kept));
    EXPECT_EQ(Count("featureset"), 1);
    EXPECT_EQ(Count("svm"), 1);
}

// Two classes sharing a model list it twice; it goes once, with both
// classes and the feature set and support-vector model it alone used.
TEST_F(DeletePlateTest, AModelSharedByTwoClassesIsListedTwiceAndDeletedOnce) {
    const int plate = Plate("P1");
    const int c1 = Class("C1", plate), c2 = Class("C2", plate);
    Model("Shared", {c1, c2});
    TDelPlateDlg dialog;
    QString warning;
    QStringList classes, models;
    dialog.Shown = [&](TDelPlateDlg& d) {
        warning = d.Warning->text();
        classes = Texts(*d.ClassList);
        models = Texts(*d.ModelList);
        d.OkBtn->click();
    };
    int answer = 0;
    dialog.Execute(QByteArray::number(plate), "P1", answer);
    EXPECT_EQ(warning, "All dependent classes and models will be deleted as well!!!");
    EXPECT_EQ(classes, QStringList({"C1", "C2"}));
    EXPECT_EQ(models, QStringList({"Shared", "Shared"}));
    for (const char* table : {"plate", "class", "model", "model_class", "class_plate", "featureset", "svm"})
        EXPECT_EQ(Count(table), 0) << table;
    EXPECT_TRUE(Logged.filter("not deleted").isEmpty());
}

// Regression: a failing statement used to leave the classes and models
// gone with the plate kept. The deletion is one transaction: a refused class
// deletion leaves everything and is logged.
TEST_F(DeletePlateTest, ARefusedClassDeletionLeavesEverything) {
    const int plate = Plate("P1"), cls = Class("C1", plate), model = Model("M1", {cls});
    Exec("CREATE TRIGGER " + SqlIdentifier(DatabaseName) + ".refuse BEFORE DELETE ON " + SqlIdentifier(DatabaseName) +
         ".class FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'");
    TDelPlateDlg dialog;
    int answer = 1;
    dialog.Execute(QByteArray::number(plate), "P1", answer);
    EXPECT_TRUE(Exists("plate", plate));
    EXPECT_TRUE(Exists("class", cls));
    EXPECT_TRUE(Exists("model", model));
    EXPECT_EQ(Count("featureset"), 1);
    EXPECT_EQ(Count("colony"), 1);
    EXPECT_EQ(Logged.filter("Plate " + QString::number(plate) + " not deleted").size(), 1);
}

// A plate id that is not a whole number sends nothing.
TEST_F(DeletePlateTest, APlateIdThatIsNoNumberDeletesNothing) {
    const int plate = Plate("P1");
    TDelPlateDlg dialog;
    int answer = 1;
    dialog.Execute(QByteArray::number(plate) + " OR 1=1", "P1", answer);
    EXPECT_TRUE(Exists("plate", plate));
}

}  // namespace
}  // namespace zentrel::test
