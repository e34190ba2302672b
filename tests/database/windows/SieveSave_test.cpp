// Saving the kept plates of a series as a class, against the test server.
#include "database/windows/SieveSave.h"

#include <gtest/gtest.h>

#include "../schema/SchemaTestSupport.h"
#include "analysis/plates/Plate.h"

namespace zentrel::test {
namespace {

using SieveSaveTest = TStorageTest;

// The expected name joins the experiment and the first plate's name with an underscore: E and P
// give E_P, and the second plate Q plays no part.
TEST_F(SieveSaveTest, TheClassIsNamedAfterTheExperimentAndTheFirstPlate) {
    TPlateList plates;
    for (const char* name : {"P", "Q"}) {
        auto plate = std::make_unique<TPlate>();
        plate->PlateName = QString::fromLatin1(name);
        plate->Barcode = QString::fromLatin1(name);
        plate->Experiment = QStringLiteral("E");
        // A negative result from Add would mean that the plate was not taken.
        ASSERT_GE(plates.Add(plate), 0);
    }
    const int id = SaveSieveClass(*Moltrax, plates);
    ASSERT_GT(id, 0);
    const TMysqlResult rows = Moltrax->Select("SELECT name FROM class WHERE id = " + QByteArray::number(id));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "E_P");
    // The test sets the experiment on the plates alone, yet the list carries it by the end.
    EXPECT_EQ(plates.Experiment, QStringLiteral("E"));
}

TEST_F(SieveSaveTest, AnEmptyListSavesNothing) {
    TPlateList plates;
    EXPECT_EQ(SaveSieveClass(*Moltrax, plates), 0);
}

}  // namespace
}  // namespace zentrel::test
