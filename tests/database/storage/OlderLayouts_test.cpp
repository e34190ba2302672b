// Older colony and plate layouts brought up to date on the test server: each
// layout lacks some of the columns the schema updates add. The update must
// apply in one go, keep the stored rows, and leave plates loadable.

#include <gtest/gtest.h>

#include "../schema/SchemaTestSupport.h"
#include "analysis/plates/Plate.h"
#include "database/connection/SafeSql.h"
#include "database/updates/SchemaUpdates.h"

namespace zentrel::test {
namespace {

// Both samples carry an image, because saving a plate skips samples without one. Their names and X
// values, 10 and 20, tell the rows apart after loading.
std::unique_ptr<TPlate> TwoColonyPlate() {
    auto plate = std::make_unique<TPlate>();
    plate->PlateName = QStringLiteral("old layout");
    plate->Barcode = QStringLiteral("B-77");
    plate->DeviceID = 5;
    plate->Image = GreyImage(48, 32, 2).convertToFormat(QImage::Format_Indexed8);
    for (int i = 1; i <= 2; ++i) {
        auto sample = std::make_unique<TSample>();
        sample->SetImage(TSampleBitmap::CreateBMP(GreyImage(64, 64, i)));
        sample->sName = "colony " + QString::number(i);
        sample->xydr = {i, 10.0 * i, 20.0, 3.0, 0.75};
        plate->Add(std::move(sample));
    }
    return plate;
}

class OlderLayoutsTest : public TStorageTest {};

TEST_F(OlderLayoutsTest, EveryOlderLayoutIsUpdatedWithItsDataKept) {
    // The dropped columns are comma-separated lists, and an empty list leaves that table complete.
    struct TCase {
        const char* layout;
        QByteArray colonyDropped;
        QByteArray plateDropped;
    };
    const TCase cases[] = {
        {"oldest colony", "color,chain,checked,exposure", ""},
        {"colony without exposure, chain and color", "color,chain,exposure", ""},
        {"colony without chain and color", "color,chain", ""},
        {"colony without color", "color", ""},
        {"colony without checked", "checked", ""},
        {"oldest plate", "",
         "agarcompensation,colonycount,camera_serial,update_time,exposure,barcode,temperature,robotid,csr"},
        {"plate without robotid and csr", "", "robotid,csr"},
        {"plate without csr", "", "csr"},
        {"oldest colony and plate", "color,chain,checked,exposure",
         "agarcompensation,colonycount,camera_serial,update_time,exposure,barcode,temperature,robotid,csr"},
    };
    // The plate is saved once in the current layout, and each case copies these rows into a
    // database of its own.
    const int id = Moltrax->SavePlate(*TwoColonyPlate(), true);
    ASSERT_GT(id, 0);
    const QByteArray current = Moltrax->DBName();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.layout);
        const QByteArray database = ExtraDatabase("layout");
        {
            TServiceDatabaseLock lock(*Admin);
            Moltrax->CreateDB(database);
        }
        // SELECT * matches columns by position, so the rows are copied while the new tables still
        // have all their columns. The copy keeps the ids, so the plate is later loaded by its
        // original id.
        for (const QByteArray table : {"plate", "colony"}) {
            Exec("INSERT INTO " + SqlIdentifier(database) + "." + table + " SELECT * FROM " +
                 SqlIdentifier(current) + "." + table);
        }
        for (const auto& [table, dropped] : {std::pair{"colony", c.colonyDropped}, std::pair{"plate", c.plateDropped}}) {
            for (const QByteArray& column : dropped.split(',')) {
                // Splitting an empty list yields one empty name, which must not reach ALTER TABLE.
                if (!column.isEmpty())
                    Exec("ALTER TABLE " + SqlIdentifier(database) + "." + table + " DROP COLUMN " + column);
            }
        }
        Moltrax->SetDBName(database);
        ASSERT_TRUE(Moltrax->ConnectedToDB());
        for (const TUpdateRow& row : BuildUpdateStatements(*Moltrax)) {
            // Statements for other tables are passed over, since only these two were changed here.
            if (row.Table != "plate" && row.Table != "colony") continue;
            EXPECT_TRUE(Moltrax->MysqlQuery(UpdateStatement(row))) << Moltrax->LastErrorStr.toStdString();
        }
        Moltrax->SetDBName({});
        Moltrax->SetDBName(database);
        // After the database is closed and opened again, a second build must ask for nothing more
        // on the two tables. This shows that one pass was enough and that no statement depended on
        // an earlier one having run.
        for (const TUpdateRow& row : BuildUpdateStatements(*Moltrax))
            EXPECT_TRUE(row.Table != "plate" && row.Table != "colony") << row.Clauses.constData();

        TPlate loaded;
        ASSERT_TRUE(Moltrax->LoadPlate(QByteArray::number(id), loaded, true));
        EXPECT_EQ(loaded.PlateName, QStringLiteral("old layout"));
        EXPECT_EQ(loaded.DeviceID, 5);
        ASSERT_EQ(loaded.Count(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(loaded.GetSample(i)->sName, "colony " + QString::number(i + 1));
            EXPECT_DOUBLE_EQ(loaded.GetSample(i)->xydr.X, 10.0 * (i + 1));
            EXPECT_NE(loaded.GetSample(i)->Image(), nullptr);
        }
        // The connection goes back to the first database before the scratch one is dropped, so it
        // never stays on a database that is gone.
        Moltrax->SetDBName(current);
        Exec("DROP DATABASE " + SqlIdentifier(database));
    }
}

}  // namespace
}  // namespace zentrel::test
