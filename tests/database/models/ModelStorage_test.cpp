// Classes, models and plate information in the application database,
// against the test server: saving, loading, copying between two databases,
// deleting, renaming, and the replace questions.

#include <gtest/gtest.h>

#include "../schema/SchemaTestSupport.h"
#include "analysis/plates/PlateList.h"
#include "analysis/project/ClassList.h"
#include "core/streams/Streams.h"
#include "core/streams/Streamtools.h"
#include "database/connection/SafeSql.h"
#include "database/windows/Triprogress.h"
#include "database/windows/UUpdatePlate.h"
#include "imaging/spots/CommonClasses.h"

namespace zentrel::test {
namespace {

// A plate of count imaged samples; those listed in checked are checked.
std::unique_ptr<TPlate> MakePlate(const QString& name, int count, std::initializer_list<int> checked, int seed = 0) {
    // The seed goes into GreyImage for the plate image, and seed * 10 + i for sample i. With seed
    // 1 the samples use 10, 11, 12 and with seed 2 they use 20, 21, 22, so plates with different
    // seeds do not reuse sample numbers while they hold at most ten samples.
    auto plate = std::make_unique<TPlate>();
    plate->PlateName = name;
    plate->Barcode = "B-" + name;
    plate->UserName = QStringLiteral("ann");
    plate->Experiment = QStringLiteral("exp1");
    plate->DateTime = EncodeDateTime(2026, 3, 4, 5, 6, 7);
    plate->Image = GreyImage(32, 32, seed).convertToFormat(QImage::Format_Indexed8);
    for (int i = 0; i < count; ++i) {
        auto sample = std::make_unique<TSample>();
        sample->SetImage(TSampleBitmap::CreateBMP(GreyImage(32, 32, seed * 10 + i)));
        sample->sName = QString::number(i);
        // The list holds indexes, not flags: {0, 2} on a plate of three checks the first and last
        // sample. An index at or above count matches nothing and is silently ignored.
        sample->Checked = std::find(checked.begin(), checked.end(), i) != checked.end();
        plate->Add(std::move(sample));
    }
    return plate;
}

// One plate per class, named after the class with a "p" appended, with samples 0 and 2 of three
// checked. Later tests rely on both: the plate name "alphap" and a selection count of 2.
std::unique_ptr<TPlateList> MakeClass(const QString& name, int seed) {
    auto list = std::make_unique<TPlateList>();
    list->cname = name;
    list->Experiment = QStringLiteral("exp1");
    auto plate = MakePlate(name + "p", 3, {0, 2}, seed);
    list->Add(plate);
    return list;
}

// A model uses up two seeds, seed and seed + 1, one per class. Tests that want models with
// different content therefore step by two (1, 3, 5, 7), while the same seed gives classes with the
// same names and images again.
std::unique_ptr<TClassList> MakeModel(const QString& name, int seed) {
    auto model = std::make_unique<TClassList>();
    model->LastName = name;
    model->Add(MakeClass("c" + QString::number(seed), seed));
    model->Add(MakeClass("d" + QString::number(seed), seed + 1));
    return model;
}

class ModelStorageTest : public TStorageTest {
protected:
    // Questions are answered No unless a test sets Answer to mrYes, so a replacement has to be
    // asked for explicitly.
    ModelStorageTest() { Answer = mrNo; }
    bool LoggedText(const QString& text) const { return Logged.join('\n').contains(text); }

    // A second application database on the server, connected.
    std::unique_ptr<TMysqlMoltrax> Destination() {
        const QByteArray name = ExtraDatabase("dst");
        {
            // The lock lives only in this block, so it is released again before the new connection
            // is opened below.
            TServiceDatabaseLock lock(*Admin);
            Moltrax->CreateDB(name);
        }
        // The new entry copies the login of "test" and changes only the database name. It has to
        // be in place before Connect, which is given nothing but the nick.
        Nicks.Nicks["dst"] = Nicks.Nicks["test"];
        Nicks.Nicks["dst"].Database = QString::fromLatin1(name);
        auto dst = std::make_unique<TMysqlMoltrax>();
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
        // compile in a function that returns one.
        EXPECT_TRUE(dst->Connect("dst"));
        return dst;
    }

    // Refuses inserts into (or deletions from) a table of the test database.
    void Refuse(const QByteArray& event, const QByteArray& table) {
        // SIGNAL in a BEFORE trigger makes the whole statement fail on the server. The trigger
        // name is fixed and must be unique within the database, so a second call needs the first
        // trigger dropped beforehand.
        Exec("CREATE TRIGGER " + SqlIdentifier(DatabaseName) + ".refuse BEFORE " + event + " ON " +
             SqlIdentifier(DatabaseName) + "." + table +
             " FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'");
    }
};

// --- classes --------------------------------------------------------------

TEST_F(ModelStorageTest, SavingAClassTwiceGivesOneIdAndWritesOnce) {
    auto list = MakeClass("alpha", 1);
    const int id = Moltrax->SaveClass(*list);
    ASSERT_GT(id, 0);
    EXPECT_EQ(list->DBId, id);
    // The second save has to find the stored class and return its id. The counts below show that
    // neither the class, its membership nor its plate was written again.
    EXPECT_EQ(Moltrax->SaveClass(*list), id);
    EXPECT_EQ(Count("class"), 1);
    EXPECT_EQ(Count("class_plate"), 1);
    EXPECT_EQ(Count("plate"), 1);
    EXPECT_EQ(Cell("SELECT name FROM class"), "alpha");
    EXPECT_FALSE(Triprogress().isVisible());
}

TEST_F(ModelStorageTest, CheckedIndexesAreStoredAndOverrideTheColonyChecks) {
    TPlateList list;
    list.cname = QStringLiteral("k");
    auto plate = MakePlate("p", 5, {1, 3});
    list.Add(plate);
    const int id = Moltrax->SaveClass(list);
    ASSERT_GT(id, 0);
    // Three little-endian 32-bit integers: 02000000 is the number of checked samples, then
    // 01000000 and 03000000 are their indexes.
    EXPECT_EQ(Cell("SELECT hex(colonies) FROM class_plate"), "020000000100000003000000");
    // The colony rows say otherwise; the stream decides.
    Exec("UPDATE " + SqlIdentifier(DatabaseName) + ".colony SET checked=1");
    TPlateList loaded;
    ASSERT_TRUE(Moltrax->LoadClass(QByteArray::number(id), loaded, false));
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(loaded.cname, "k");
    EXPECT_EQ(loaded.DBId, id);
    const TPlate& p = *loaded.GetList(0);
    ASSERT_EQ(p.Count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p.GetSample(i)->Checked, i == 1 || i == 3) << i;
}

// The plate is saved with samples 1 and 3 checked, so the colony rows hold that answer throughout.
// An empty stream falls back to them, while a stream with an index is obeyed even if the index
// fits no sample.
TEST_F(ModelStorageTest, ColoniesStreamCases) {
    struct Case {
        const char* name;
        QByteArray colonies;
        std::vector<bool> checked;
    };
    TMemoryStream nine;
    // Valid indexes on a plate of five run from 0 to 4, so 9 selects nothing. It must neither fail
    // the load nor bring back the checks of the colony rows.
    WriteInt32Array(nine, {9});
    const Case cases[] = {
        {"empty stream keeps the rows' checks", QByteArray(), {false, true, false, true, false}},
        {"index beyond the plate checks nothing", nine.Bytes(), {false, false, false, false, false}},
    };
    TPlateList list;
    auto plate = MakePlate("p", 5, {1, 3});
    list.Add(plate);
    const int id = Moltrax->SaveClass(list);
    for (const Case& c : cases) {
        // Each pass overwrites the same membership row, so one saved class serves both cases. The
        // list is loaded into a fresh object each time, so no checks carry over.
        Exec("UPDATE " + SqlIdentifier(DatabaseName) + ".class_plate SET colonies=" + SqlLiteral(*Admin, c.colonies));
        TPlateList loaded;
        ASSERT_TRUE(Moltrax->LoadClass(QByteArray::number(id), loaded, false));
        ASSERT_EQ(loaded.Count(), 1);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(loaded.GetList(0)->GetSample(i)->Checked, c.checked[i]) << c.name << i;
    }
}

TEST_F(ModelStorageTest, APlateThatDoesNotLoadIsLeftOut) {
    TPlateList list;
    auto a = MakePlate("a", 2, {0}, 1);
    auto b = MakePlate("b", 2, {1}, 2);
    list.Add(a);
    list.Add(b);
    const int id = Moltrax->SaveClass(list);
    // The foreign key from class_plate to plate would refuse the id 999 below. The setting belongs
    // to the session, so both statements have to run on the same connection.
    Exec("SET FOREIGN_KEY_CHECKS=0");
    // Number 0 is plate "a", the first one added. Only "b" can still be loaded, and the load as a
    // whole counts as successful.
    Exec("UPDATE " + SqlIdentifier(DatabaseName) + ".class_plate SET plateid=999 WHERE number=0");
    TPlateList loaded;
    ASSERT_TRUE(Moltrax->LoadClass(QByteArray::number(id), loaded, false));
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(loaded.GetList(0)->PlateName, "b");
    // The id arrives as text and has to be a plain number; anything else is refused and not passed
    // on as a condition.
    EXPECT_FALSE(Moltrax->LoadClass("1 OR 1=1", loaded, false));
}

TEST_F(ModelStorageTest, RefusedMembershipLeavesNoClass) {
    Refuse("INSERT", "class_plate");
    auto list = MakeClass("alpha", 1);
    // class_plate refers to class, so the class row has to exist before its membership can be
    // inserted. A count of zero shows that it does not outlive the refused membership.
    EXPECT_EQ(Moltrax->SaveClass(*list), 0);
    EXPECT_EQ(Count("class"), 0);
    EXPECT_FALSE(Triprogress().isVisible());
}

// --- models ---------------------------------------------------------------

// A model whose class cannot be saved is reported and not kept: no model
// row, no memberships, no id given back. Both ways a class fails: the server
// refuses it, or its name cannot be stored.
TEST_F(ModelStorageTest, APartialSaveIsReportedAndRolledBack) {
    struct TCase {
        const char* what;
        bool refuseClassRows;
        QString secondClassName;
    } cases[] = {{"server refuses the class rows", true, QStringLiteral("d2")},
                 {"class name outside the code page", false, QString::fromUtf8("日本")}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is emptied for each case, otherwise the message of the first pass would satisfy
        // the check in the second.
        Logged.clear();
        // The trigger of the first case would still be active in the second, which has to fail
        // because of its name alone. On the first pass there is nothing to drop, hence IF EXISTS.
        Admin->MysqlQuery("DROP TRIGGER IF EXISTS " + SqlIdentifier(DatabaseName) + ".refuse");
        if (c.refuseClassRows) Refuse("INSERT", "class");
        auto model = MakeModel("partial", 2);
        // Seed 2 already names the second class "d2", so the first case changes nothing here. In
        // the second case the first class keeps its valid name, and the failure comes only once
        // the second class is reached.
        model->GetPlateList(1)->cname = c.secondClassName;
        EXPECT_EQ(Moltrax->SaveModel(*model, true), 0);
        EXPECT_EQ(model->DBId, 0);
        EXPECT_TRUE(LoggedText("Model partial not saved: its class")) << Logged.join('\n').toStdString();
        EXPECT_EQ(Count("model"), 0);
        EXPECT_EQ(Count("model_class"), 0);
    }
}

TEST_F(ModelStorageTest, StoredHashWithIgnoreAsksNothingWithoutItAsksToReplace) {
    auto model = MakeModel("a", 1);
    const int id = Moltrax->SaveModel(*model, false);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(Boxes.isEmpty());
    // Databases of old formats hold one hash more than once.
    const QByteArray db = SqlIdentifier(DatabaseName);
    Exec("ALTER TABLE " + db + ".model DROP INDEX hash");
    // The copy has the same hash under another name, which the unique index just dropped would
    // have refused.
    Exec("INSERT INTO " + db + ".model (name,hash,featuresetid) SELECT 'b',hash,featuresetid FROM " + db + ".model");
    auto again = MakeModel("a", 1);
    // With the second argument true, a stored hash settles the matter: the id of the first row
    // comes back without a question, and the model and its classes receive their stored ids.
    EXPECT_EQ(Moltrax->SaveModel(*again, true), id);
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_EQ(again->DBId, id);
    EXPECT_EQ(again->GetPlateList(1)->DBId, model->GetPlateList(1)->DBId);
    Answer = mrNo;
    // No keeps what is stored and returns its id. This differs from a match by name alone, where
    // No adds another model.
    EXPECT_EQ(Moltrax->SaveModel(*again, false), id);
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_EQ(Boxes[0], "Model already exists with name(s): a,b! Replace?");
    EXPECT_EQ(Captions[0], "Replace Model");
    EXPECT_EQ(Count("model"), 2);
    Answer = mrYes;
    // Yes leaves one model where two had the same hash, under an id above the old one, so the
    // model was stored anew and not merely found.
    const int replaced = Moltrax->SaveModel(*again, false);
    EXPECT_GT(replaced, id);
    EXPECT_EQ(Count("model"), 1);
}

TEST_F(ModelStorageTest, SameNameAsksAndNoStoresAnother) {
    auto first = MakeModel("m", 1);
    ASSERT_GT(Moltrax->SaveModel(*first, false), 0);
    // Seed 3 gives other classes than seed 1, so the hash differs and only the name matches. That
    // leads to a different question from the one for equal content.
    auto second = MakeModel("m", 3);
    Answer = mrNo;
    ASSERT_GT(Moltrax->SaveModel(*second, false), 0);
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_EQ(Boxes[0], "Model : m exists! Replace?");
    EXPECT_EQ(Captions[0], "Delete Model");
    EXPECT_EQ(Count("model"), 2);
    auto third = MakeModel("m", 5);
    ASSERT_GT(Moltrax->SaveModel(*third, false), 0);
    // Boxes keeps growing, so the question for the third save is at index 1. With two models of
    // the name already stored, the wording changes to the plural and gives their number.
    EXPECT_EQ(Boxes[1], "2 models : m exist! Replace All?");
    EXPECT_EQ(Captions[1], "Delete Models");
    EXPECT_EQ(Count("model"), 3);
    // Yes removes all three models named "m" and not just one of them: a single row remains, and
    // it carries the id just returned.
    Answer = mrYes;
    auto fourth = MakeModel("m", 7);
    const int id = Moltrax->SaveModel(*fourth, false);
    EXPECT_EQ(Count("model"), 1);
    EXPECT_EQ(Cell("SELECT id FROM model").toInt(), id);
}

TEST_F(ModelStorageTest, ModelsShareAFeatureSetUntilBothAreDeleted) {
    auto a = MakeModel("a", 1);
    auto b = MakeModel("b", 3);
    const int ida = Moltrax->SaveModel(*a, false);
    const int idb = Moltrax->SaveModel(*b, false);
    // Both models are built with the same default features, so they share one row, which the
    // unique hash allows only once.
    EXPECT_EQ(Count("featureset"), 1);
    EXPECT_EQ(Cell("SELECT hash FROM featureset").size(), 32);
    EXPECT_EQ(Moltrax->ModelExists(*a), ida);
    // Any class and any colony will do here, since only the model id matters: the row has to
    // disappear together with the first model.
    Exec("INSERT INTO " + SqlIdentifier(DatabaseName) + ".colony_class SET classid=" +
         Cell("SELECT classid FROM model_class LIMIT 1") + ",colonyid=" + Cell("SELECT id FROM colony LIMIT 1") +
         ",modelid=" + QByteArray::number(ida));
    EXPECT_TRUE(Moltrax->DeleteModel(ida));
    // The shared row must survive the first deletion. Since model refers to featureset with a
    // cascading delete, removing it now would take model "b" along.
    EXPECT_EQ(Count("featureset"), 1);
    EXPECT_EQ(Count("colony_class"), 0);
    // Each model has two memberships, so two of the four remain. The four classes stay through
    // both deletions, as a class can exist without a model.
    EXPECT_EQ(Count("model_class"), 2);
    EXPECT_EQ(Count("class"), 4);
    EXPECT_TRUE(Moltrax->DeleteModel(QByteArray::number(idb)));
    EXPECT_EQ(Count("featureset"), 0);
    EXPECT_EQ(Count("model_class"), 0);
    EXPECT_EQ(Count("class"), 4);
    EXPECT_FALSE(Moltrax->DeleteModel("1; DROP TABLE model"));
}

TEST_F(ModelStorageTest, LoadModelRebuildsTheProject) {
    auto model = MakeModel("m", 1);
    model->SVM = std::make_unique<TSVMmodel>();
    const int id = Moltrax->SaveModel(*model, false);
    ASSERT_GT(id, 0);
    TClassList loaded;
    ASSERT_TRUE(Moltrax->LoadModel(QByteArray::number(id), loaded, false));
    EXPECT_EQ(loaded.LastName, "m");
    EXPECT_EQ(loaded.DBId, id);
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded.GetPlateList(0)->cname, "c1");
    EXPECT_EQ(loaded.GetPlateList(1)->cname, "d1");
    // MakeClass checks samples 0 and 2, so a count of 2 shows that the checks come back through
    // the model as well as through a class loaded alone.
    EXPECT_EQ(loaded.GetPlateList(1)->GetList(0)->SelCount(), 2);
    EXPECT_FALSE(Triprogress().isVisible());
}

TEST_F(ModelStorageTest, ModelPartsThatCannotBeRead) {
    auto model = MakeModel("m", 1);
    model->SVM = std::make_unique<TSVMmodel>();
    // The model is stored with 17, while the stream written below carries 5. Finding 5 after the
    // load shows that the value was taken from that stream.
    model->ClassifierPars.PCACount = 17;
    const int id = Moltrax->SaveModel(*model, false);
    ASSERT_GT(Count("svm"), 0);
    const QByteArray db = SqlIdentifier(DatabaseName);

    // A feature set of list version 9: its own parameters, no filter set.
    TMemoryStream v9;
    // The fields are read back in order with no names, so the types and their sequence must match
    // exactly. Up to the final byte and zero they take 46 bytes, and the filter set that has to be
    // ignored starts after that.
    WriteInt32(v9, 9);
    WriteInt32(v9, 1);
    WriteInt32(v9, 5);
    WriteDouble(v9, 0.5);
    WriteByte(v9, 0);
    WriteDouble(v9, 0.5);
    WriteDouble(v9, 0.9);
    WriteInt32(v9, 0);
    WriteByte(v9, 1);
    WriteInt32(v9, 0);
    WriteInt32(v9, 11);  // a filter set that must not be read
    WriteInt32(v9, 0);
    Exec("UPDATE " + db + ".featureset SET data=" + SqlLiteral(*Admin, v9.Bytes()));
    TClassList loaded;
    // An entry placed here beforehand shows that loading empties the filter set even when the
    // stream has none to offer.
    loaded.FilterSet.Add(std::make_unique<TFeatureData>());
    ASSERT_TRUE(Moltrax->LoadModel(QByteArray::number(id), loaded, false));
    EXPECT_EQ(loaded.FeatureSetNew.VersionOld, 9);
    EXPECT_EQ(loaded.FilterSet.Count(), 0);
    EXPECT_EQ(loaded.ClassifierPars.PCACount, 5);

    // An unreadable SVM does not stop the load: it is logged, and the model comes back without one
    // and not trained. An unreadable feature set, tried next, makes the load fail.
    Exec("UPDATE " + db + ".svm SET data='garbage'");
    Logged.clear();
    EXPECT_TRUE(Moltrax->LoadModel(QByteArray::number(id), loaded, false));
    EXPECT_TRUE(LoggedText("Error loading SVM data!"));
    EXPECT_FALSE(loaded.SVM);
    EXPECT_FALSE(loaded.Trained);

    Exec("UPDATE " + db + ".featureset SET data=''");
    EXPECT_FALSE(Moltrax->LoadModel(QByteArray::number(id), loaded, false));
    EXPECT_EQ(Boxes.last(), "Model does not contain a feature set");
}

TEST_F(ModelStorageTest, RefusedDeletionEndsAfterOnePass) {
    auto a = MakeModel("m", 1);
    ASSERT_GT(Moltrax->SaveModel(*a, false), 0);
    Refuse("DELETE", "model");
    // The model is still there after the refused deletion, so a loop that runs until the name is
    // gone would never end. The call has to give up, log it and leave the two memberships in
    // place.
    Moltrax->DeleteModelsByName(QStringLiteral("m"));
    EXPECT_EQ(Count("model"), 1);
    EXPECT_EQ(Count("model_class"), 2);
    EXPECT_TRUE(LoggedText("could not be deleted"));
    Answer = mrYes;
    auto same = MakeModel("m", 1);
    // The answer Yes asks for a replacement, but the old row cannot be removed. The count stays at
    // 1, so no second copy is stored beside it.
    Moltrax->SaveModel(*same, false);
    EXPECT_EQ(Count("model"), 1);
}

// --- copies ---------------------------------------------------------------

TEST_F(ModelStorageTest, CopiesClassesAndModelsOnce) {
    auto dst = Destination();
    auto model = MakeModel("m", 1);
    const int id = Moltrax->SaveModel(*model, false);
    const QByteArray classid = Cell("SELECT classid FROM model_class ORDER BY number LIMIT 1");
    const int copiedClass = Moltrax->CopyClass(*dst, classid);
    ASSERT_GT(copiedClass, 0);
    // Copying again finds the class in the destination and returns the same id. The time and the
    // checked indexes compared below are taken over unchanged from the source.
    EXPECT_EQ(Moltrax->CopyClass(*dst, classid), copiedClass);
    EXPECT_EQ(Cell(*dst, "SELECT count(*) FROM class"), "1");
    EXPECT_EQ(Cell(*dst, "SELECT update_time FROM class"), Cell("SELECT update_time FROM class WHERE id=" + classid));
    EXPECT_EQ(Cell(*dst, "SELECT hex(colonies) FROM class_plate"),
              Cell("SELECT hex(colonies) FROM class_plate WHERE classid=" + classid));

    // One of the two classes was copied above, so the model adds just the other: the destination
    // ends with 2 classes and not 3.
    const int copied = Moltrax->CopyModel(*dst, QByteArray::number(id));
    ASSERT_GT(copied, 0);
    EXPECT_EQ(Moltrax->CopyModel(*dst, QByteArray::number(id)), copied);
    EXPECT_EQ(Cell(*dst, "SELECT count(*) FROM class"), "2");
    EXPECT_EQ(Cell(*dst, "SELECT count(*) FROM model"), "1");
    EXPECT_EQ(Cell(*dst, "SELECT count(*) FROM featureset"), "1");
    EXPECT_EQ(Cell(*dst, "SELECT group_concat(number ORDER BY number) FROM model_class"), "0,1");
    EXPECT_EQ(Cell(*dst, "SELECT update_time FROM model"), Cell("SELECT update_time FROM model"));
    TClassList loaded;
    ASSERT_TRUE(dst->LoadModel(QByteArray::number(copied), loaded, false));
    EXPECT_EQ(loaded.Count(), 2);

    // The classes are there already: only the model's own rows are copied.
    Exec("DELETE FROM " + SqlIdentifier(dst->DBName()) + ".model");
    // The DELETE above removed the model and, through the foreign key, its memberships, but left
    // classes and plates. The new copy has to link to those, so the counts stay at 2.
    EXPECT_GT(Moltrax->CopyModel(*dst, QByteArray::number(id)), 0);
    EXPECT_EQ(Cell(*dst, "SELECT count(*) FROM class"), "2");
    EXPECT_EQ(Cell(*dst, "SELECT count(*) FROM plate"), "2");
}

TEST_F(ModelStorageTest, AnUncopyablePlateRaises) {
    auto dst = Destination();
    auto list = MakeClass("alpha", 1);
    const int id = Moltrax->SaveClass(*list);
    // With the checks off, the membership can point to plate 999, which does not exist, so the
    // copy has nothing to read.
    Exec("SET FOREIGN_KEY_CHECKS=0");
    Exec("UPDATE " + SqlIdentifier(DatabaseName) + ".class_plate SET plateid=999");
    Answer = mrYes;
    try {
        Moltrax->CopyClass(*dst, QByteArray::number(id));
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Error copying plate");
    }
    // The progress window has to be closed on the way out through the exception too, not only
    // after a successful copy.
    EXPECT_FALSE(Triprogress().isVisible());
}

// --- renaming and plate information ----------------------------------------

TEST_F(ModelStorageTest, RenameTakesClassAndModelOnly) {
    auto list = MakeClass("alpha", 1);
    const QByteArray id = QByteArray::number(Moltrax->SaveClass(*list));
    // The apostrophe would end the SQL string early if the name were not escaped.
    EXPECT_TRUE(Moltrax->Rename("class", id, "it's"));
    EXPECT_EQ(Cell("SELECT name FROM class"), "it's");
    // The table name is checked against what may be renamed, so an existing table such as plate is
    // still refused.
    EXPECT_FALSE(Moltrax->Rename("plate", id, "x"));
    EXPECT_FALSE(Moltrax->Rename("class", "1 OR 1=1", "x"));
    EXPECT_EQ(Cell("SELECT name FROM plate"), "alphap");
}

TEST_F(ModelStorageTest, LoadProjectDataTakesTheNewestRow) {
    auto older = MakePlate("n1", 1, {0}, 1);
    older->Barcode = QStringLiteral("BC\"1'");
    older->Media = QStringLiteral("agar");
    older->DateTime = EncodeDateTime(2026, 1, 1, 0, 0, 0);
    auto newer = MakePlate("n2", 1, {0}, 2);
    newer->Barcode = older->Barcode;
    newer->Media = QStringLiteral("broth");
    newer->Temperature = 36.5f;
    newer->DateTime = EncodeDateTime(2026, 2, 1, 0, 0, 0);
    // The newer plate is saved first and so gets the lower id. Choosing by the highest id would
    // return "n1"; only the plate's own date, 1 February against 1 January, gives "n2".
    ASSERT_GT(Moltrax->SavePlate(*newer, true), 0);
    ASSERT_GT(Moltrax->SavePlate(*older, true), 0);
    TPlate plate;
    EXPECT_TRUE(Moltrax->LoadProjectData(older->Barcode, QString(), plate));
    EXPECT_EQ(plate.PlateName, "n2");
    EXPECT_EQ(plate.Media, "broth");
    // The temperature column is an integer, so getting 36.5 back shows that the fraction survives
    // storing and loading.
    EXPECT_FLOAT_EQ(plate.Temperature, 36.5f);

    TPlate byName;
    // The barcode matches nothing, so the search falls back to the plate name.
    EXPECT_TRUE(Moltrax->LoadProjectData(QStringLiteral("unknown"), QStringLiteral("n1"), byName));
    EXPECT_EQ(byName.Media, "agar");

    TPlate none;
    Logged.clear();
    // With neither barcode nor name to go by, the call fails but still leaves the requested
    // barcode in the plate. The failure goes to the log and opens no box.
    EXPECT_FALSE(Moltrax->LoadProjectData(QStringLiteral("unknown"), QString(), none));
    EXPECT_EQ(none.Barcode, "unknown");
    EXPECT_TRUE(none.PlateName.isEmpty());
    EXPECT_TRUE(LoggedText("Cannot load plate data : barcode = unknown Name: "));
    EXPECT_TRUE(Boxes.isEmpty());
}

}  // namespace
}  // namespace zentrel::test
