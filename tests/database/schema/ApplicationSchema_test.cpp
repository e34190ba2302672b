// A new application database read back through information_schema and
// compared with the schema written out here column by column.

#include "SchemaTestSupport.h"
#include "database/connection/SafeSql.h"

namespace zentrel::test {
namespace {

class ApplicationSchemaTest : public TSchemaTest {
protected:
    // Each query needs a %1, which becomes the quoted name of the test database; without it the
    // result would cover every schema on the server. A row comes back as one string with its
    // columns joined by "|".
    QStringList Read(const QString& query) {
        return Rows(query.arg(QString::fromLatin1(SqlLiteral(*Admin, DatabaseName))).toLatin1());
    }
};

// "table|column|type|null|default|key"; "-" stands for no default at all.
QStringList ExpectedColumns() {
    // The texts follow the way MariaDB reports defaults: the word NULL for a nullable column and
    // string literals with their quotes. The closing "|" leaves the key empty, so "csr|" + intNull
    // gives "csr|int(11)|YES|NULL|".
    const QString intNull = "int(11)|YES|NULL|";
    // The order matters, as the rows are compared by position in the table. UNI on hash is the
    // unique index that keeps the same plate from being stored twice.
    QStringList plate{"id|int(11)|NO|-|PRI", "barcode|char(80)|YES|NULL|", "name|char(80)|YES|NULL|",
                      "host|char(80)|YES|NULL|", "dbname|char(80)|YES|NULL|", "hash|char(32)|YES|NULL|UNI",
                      "experimentid|" + intNull, "update_time|datetime|YES|NULL|", "date_time|datetime|YES|NULL|",
                      "incubation_date_time|datetime|YES|NULL|", "incubation_time|" + intNull,
                      "temperature|" + intNull, "colonycount|" + intNull, "mediaid|" + intNull,
                      "sourceid|" + intNull, "colonyid|" + intNull, "catalognumberid|" + intNull,
                      "labid|" + intNull, "userid|" + intNull, "deviceid|" + intNull, "robotid|" + intNull,
                      "csr|" + intNull, "camera_serial|int(10) unsigned|YES|NULL|", "dpm|double|YES|NULL|",
                      "agarcompensation|double|YES|NULL|", "threshold|" + intNull, "filterwidth|" + intNull,
                      "roundness|double|YES|NULL|", "mindiameter|double|YES|NULL|", "maxdiameter|double|YES|NULL|",
                      "exposure|double|YES|NULL|", "thumb|blob|YES|NULL|", "imageformat|char(4)|YES|'BMP'|",
                      "image|longblob|YES|NULL|"};
    QStringList colony{"id|int(11)|NO|-|PRI", "name|char(8)|YES|NULL|", "checked|" + intNull, "number|" + intNull,
                       "plateid|int(11)|YES|NULL|MUL", "x|double|YES|NULL|", "y|double|YES|NULL|",
                       "diameter|double|YES|NULL|", "roundness|double|YES|NULL|", "exposure|double|YES|NULL|",
                       "chain|" + intNull, "color|" + intNull, "thumb|blob|YES|NULL|",
                       "imageformat|char(4)|YES|'BMP'|", "image|longblob|YES|NULL|"};
    // This table has no primary key. The server shows PRI because colonyid has a unique index and
    // cannot be null, which is why the index test lists "colonyid" for it and no PRIMARY.
    QStringList appendix{"colonyid|int(11)|NO|-|PRI", "hdrminexposure|float|YES|NULL|",
                         "hdrmaxexposure|float|YES|NULL|", "hdrdecades|float|YES|NULL|", "zoom|" + intNull,
                         "mygoodness|float|YES|NULL|", "algorithm|" + intNull, "features|blob|YES|NULL|"};
    // The shape shared by the plain name lists: a numbered row and a name that is required and
    // unique. Neither column has a default, hence the "-".
    const QStringList list{"id|int(11)|NO|-|PRI", "name|char(80)|NO|-|UNI"};
    QStringList catalognumber = list;
    for (const char* id : {"genusid", "speciesid", "subspeciesid", "serotypeid", "pathotypeid", "resistanceid",
                           "pathogenicityid"}) {
        // The default 1 is the id of the "NA" row that each of these lists starts with, so a
        // catalog number added without details points to "NA" and not to nothing.
        catalognumber << QString(id) + "|int(11)|YES|1|";
    }
    // The shape of featureset and svm, and the first four columns of model. Content is recognised
    // by its hash, which may be null but not repeated.
    const QStringList hash{"id|int(11)|NO|-|PRI", "name|char(80)|YES|NULL|", "hash|char(32)|YES|NULL|UNI",
                           "data|longblob|YES|NULL|"};
    QStringList model = hash;
    // Only featuresetid has an index, which its foreign key needs. svmid has neither, so the
    // server does not check that the SVM it names exists.
    model << "update_time|datetime|YES|NULL|" << "featuresetid|int(11)|YES|NULL|MUL" << "svmid|" + intNull;

    // The tables must stay in alphabetical order, because the query sorts by table name and the
    // two lists are compared entry by entry. A new table goes in at its sorted place, not at the
    // end.
    const std::vector<std::pair<QString, QStringList>> tables{
        {"appendix", appendix},
        {"catalognumber", catalognumber},
        {"class", {"id|int(11)|NO|-|PRI", "name|char(80)|YES|NULL|", "experimentid|" + intNull,
                   "update_time|datetime|YES|NULL|", "hash|char(32)|YES|NULL|UNI"}},
        {"class_plate", {"classid|int(11)|YES|NULL|MUL", "plateid|int(11)|YES|NULL|MUL", "number|" + intNull,
                         "colonies|longblob|YES|NULL|"}},
        {"colony", colony},
        {"colony_class", {"classid|int(11)|YES|NULL|MUL", "colonyid|int(11)|YES|NULL|MUL",
                          "modelid|int(11)|YES|NULL|MUL", "probability|double|YES|NULL|"}},
        {"experiment", list}, {"featureset", hash}, {"genus", list}, {"lab", list}, {"media", list},
        {"model", model},
        {"model_class", {"classid|int(11)|YES|NULL|MUL", "modelid|int(11)|YES|NULL|MUL", "number|" + intNull}},
        {"pathogenicity", list}, {"pathotype", list}, {"plate", plate}, {"resistance", list},
        {"serotype", list}, {"source", list}, {"species", list}, {"subspecies", list}, {"svm", hash},
        {"taxonomy", {"rank|int(11)|NO|-|PRI", "master|int(11)|NO|-|PRI", "slave|int(11)|NO|-|PRI"}},
        {"user", list}};
    QStringList rows;
    for (const auto& [table, columns] : tables) {
        // The table name is put in front here, so the first column of genus becomes
        // "genus|id|int(11)|NO|-|PRI", just as the query returns it.
        for (const QString& column : columns) rows << table + "|" + column;
    }
    return rows;
}

TEST_F(ApplicationSchemaTest, NewDatabaseHasTheSchemaColumnByColumn) {
    CreateApplicationDatabase();
    // The view organism is left out because information_schema.columns lists the columns of views
    // as well. IFNULL turns a missing default into "-", which keeps it apart from the text NULL.
    EXPECT_EQ(Read("SELECT table_name,column_name,column_type,is_nullable,IFNULL(column_default,'-'),column_key "
                   "FROM information_schema.columns WHERE table_schema=%1 AND table_name<>'organism' "
                   "ORDER BY table_name,ordinal_position"),
              ExpectedColumns());
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join('\n').toStdString();
}

TEST_F(ApplicationSchemaTest, NewDatabaseHasTheIndexesAndForeignKeys) {
    CreateApplicationDatabase();
    // table|index|non-unique|columns
    const QStringList indexes{
        "appendix|colonyid|0|colonyid",
        "catalognumber|name|0|name", "catalognumber|PRIMARY|0|id",
        "class|hash|0|hash", "class|PRIMARY|0|id",
        "class_plate|classid|0|classid,plateid", "class_plate|classind|1|classid", "class_plate|plateind|1|plateid",
        "colony|plateind|1|plateid", "colony|PRIMARY|0|id",
        "colony_class|classid|0|classid,colonyid,modelid", "colony_class|classind|1|classid",
        "colony_class|colonyind|1|colonyid", "colony_class|modelind|1|modelid",
        "experiment|name|0|name", "experiment|PRIMARY|0|id",
        "featureset|hash|0|hash", "featureset|PRIMARY|0|id",
        "genus|name|0|name", "genus|PRIMARY|0|id", "lab|name|0|name", "lab|PRIMARY|0|id",
        "media|name|0|name", "media|PRIMARY|0|id",
        "model|featuresetid|1|featuresetid", "model|hash|0|hash", "model|PRIMARY|0|id",
        "model_class|classid|0|classid,modelid", "model_class|classind|1|classid", "model_class|modelind|1|modelid",
        "pathogenicity|name|0|name", "pathogenicity|PRIMARY|0|id", "pathotype|name|0|name", "pathotype|PRIMARY|0|id",
        "plate|hash|0|hash", "plate|PRIMARY|0|id",
        "resistance|name|0|name", "resistance|PRIMARY|0|id", "serotype|name|0|name", "serotype|PRIMARY|0|id",
        "source|name|0|name", "source|PRIMARY|0|id", "species|name|0|name", "species|PRIMARY|0|id",
        "subspecies|name|0|name", "subspecies|PRIMARY|0|id", "svm|hash|0|hash", "svm|PRIMARY|0|id",
        "taxonomy|PRIMARY|0|rank,master,slave", "user|name|0|name", "user|PRIMARY|0|id"};
    // Columns are joined in index order, so a unique "classid,plateid" means a plate can be in a
    // class only once. A 0 stands for unique. The sorting ignores case, which is why "name" comes
    // before "PRIMARY" in the list above.
    EXPECT_EQ(Read("SELECT table_name,index_name,non_unique,GROUP_CONCAT(column_name ORDER BY seq_in_index) "
                   "FROM information_schema.statistics WHERE table_schema=%1 "
                   "GROUP BY table_name,index_name,non_unique ORDER BY table_name,index_name"),
              indexes);
    // table|column|referenced table|referenced column|delete rule
    const QStringList foreignKeys{
        "appendix|colonyid|colony|id|CASCADE",     "class_plate|classid|class|id|CASCADE",
        "class_plate|plateid|plate|id|CASCADE",    "colony|plateid|plate|id|CASCADE",
        "colony_class|classid|class|id|CASCADE",   "colony_class|colonyid|colony|id|CASCADE",
        "colony_class|modelid|model|id|CASCADE",   "model|featuresetid|featureset|id|CASCADE",
        "model_class|classid|class|id|CASCADE",    "model_class|modelid|model|id|CASCADE"};
    // key_column_usage also lists primary and unique keys; the join with referential_constraints
    // leaves only foreign keys. Every rule is CASCADE, so deleting a plate takes its colonies
    // along, and with them their appendix rows.
    EXPECT_EQ(Read("SELECT k.table_name,k.column_name,k.referenced_table_name,k.referenced_column_name,r.delete_rule "
                   "FROM information_schema.key_column_usage k JOIN information_schema.referential_constraints r "
                   "ON r.constraint_schema=k.constraint_schema AND r.constraint_name=k.constraint_name "
                   "AND r.table_name=k.table_name WHERE k.table_schema=%1 ORDER BY k.table_name,k.column_name"),
              foreignKeys);
}

TEST_F(ApplicationSchemaTest, EnginesViewAndSeedRows) {
    CreateApplicationDatabase();
    // The server is asked for its default because taxonomy is expected to follow it, whatever it
    // is. The other tables must be InnoDB on any server, since their foreign keys and cascades
    // depend on it.
    const QString defaultEngine = Rows("SELECT @@default_storage_engine").value(0);
    const QStringList engines = Read("SELECT table_name,engine FROM information_schema.tables "
                                     "WHERE table_schema=%1 AND table_type='BASE TABLE' ORDER BY table_name");
    // This is the number of tables in ExpectedColumns. A table added there has to be counted here
    // too; the view is not included, being no BASE TABLE.
    ASSERT_EQ(engines.size(), 24);
    for (const QString& row : engines) {
        const QString expected = row.startsWith("taxonomy|") ? defaultEngine : QStringLiteral("InnoDB");
        // Field 0 is the table name, so "genus|InnoDB" gives "InnoDB".
        EXPECT_EQ(row.section('|', 1), expected) << row.toStdString();
    }
    EXPECT_EQ(Read("SELECT table_name FROM information_schema.views WHERE table_schema=%1"), QStringList{"organism"});
    EXPECT_EQ(Read("SELECT column_name FROM information_schema.columns WHERE table_schema=%1 "
                   "AND table_name='organism' ORDER BY ordinal_position"),
              (QStringList{"id", "name"}));
    for (const char* list : {"user", "experiment", "lab", "media", "source", "catalognumber", "genus", "species",
                             "subspecies", "serotype", "pathotype", "resistance", "pathogenicity"}) {
        // The row "NA" must have the id 1 in every list, because the defaults of catalognumber
        // refer to that number and not to the name.
        EXPECT_EQ(Rows("SELECT id,name FROM " + SqlIdentifier(DatabaseName) + "." + list), QStringList{"1|NA"})
            << list;
    }
    // The catalog number "NA" is filled in the taxonomy as the six pairs of "NA".
    EXPECT_EQ(Rows("SELECT `rank`,master,slave FROM " + SqlIdentifier(DatabaseName) + ".taxonomy"),
              (QStringList{"1|1|1", "2|1|1", "3|1|1", "4|1|1", "5|1|1", "6|1|1"}));
    // The organism of a catalog number is its genus and species names.
    Exec("INSERT INTO " + SqlIdentifier(DatabaseName) + ".genus SET name='Escherichia'");
    // "Escherichia" gets the id 2, after "NA". No species has the id 5, and the insert still
    // succeeds because catalognumber has no foreign keys. The view has to keep such a row and show
    // the genus alone, without a trailing space.
    Exec("INSERT INTO " + SqlIdentifier(DatabaseName) + ".catalognumber SET name='ATCC 1',genusid=2,speciesid=5");
    EXPECT_EQ(Rows("SELECT id,name FROM " + SqlIdentifier(DatabaseName) + ".organism ORDER BY id"),
              (QStringList{"1|NA NA", "2|Escherichia"}));
}

}  // namespace
}  // namespace zentrel::test
