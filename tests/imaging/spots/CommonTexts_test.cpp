/*
 * Checks the text forms used for export and for MySQL: a grid saved as tab-separated lines, and
 * date-times turned into text and back. The two date directions use different layouts, 14 bare
 * digits when writing and separated fields when reading, so they are tested apart and not as a
 * round trip.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include "imaging/spots/CommonClasses.h"

using namespace zentrel;

TEST(SaveGridAsText, TabsBetweenCellsAndCrLfAfterRows) {
    QStandardItemModel grid(2, 3);
    // The two UTF-8 bytes of the accented letter come out as the single byte e9, and the empty
    // cell still gets its tab.
    const char* cells[2][3] = {{"No", "X", "Caf\xc3\xa9"}, {"1", "", "2.5"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) grid.setItem(r, c, new QStandardItem(QString::fromUtf8(cells[r][c])));
    QTemporaryDir dir;
    const QString name = dir.filePath("table.txt");
    SaveGridAsText(name, grid);
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("No\tX\tCaf\xe9\r\n1\t\t2.5\r\n"));
}

TEST(SaveGridAsText, FileThatCannotBeCreatedRaises) {
    QTemporaryDir dir;
    QStandardItemModel grid(1, 1);
    EXPECT_THROW(SaveGridAsText(dir.filePath("missing/table.txt"), grid), Exception);
}

TEST(MysqlDateTime, ToText) {
    // Milliseconds are cut and not rounded: 23:59:59.999 stays in 1999.
    const std::pair<TDateTime, const char*> cases[] = {
        {EncodeDateTime(2021, 3, 5, 7, 8, 9, 750), "20210305070809"},
        {EncodeDateTime(1999, 12, 31, 23, 59, 59, 999), "19991231235959"},
        {0.0, "18991230000000"},
        // Before 1899 the days count back and the time of day forward.
        {EncodeDate(812, 1, 2) - (3 * 3600 + 4 * 60 + 5) / 86400.0, "08120102030405"},
    };
    for (auto [value, text] : cases) EXPECT_EQ(DateTimeToMysql(value), QByteArray(text)) << text;
}

TEST(MysqlDateTime, FromText) {
    // Blanks and control characters at the ends are dropped, as is the fraction, and other
    // separators are accepted. A date without a time gives 0.0, not midnight of that day.
    const std::pair<const char*, TDateTime> cases[] = {
        {" 2021-03-05 07:08:09 ", EncodeDateTime(2021, 3, 5, 7, 8, 9)},
        {"\t2021-03-05 07:08:09.123\x01", EncodeDateTime(2021, 3, 5, 7, 8, 9)},
        {"2021/03/05T07.08.09", EncodeDateTime(2021, 3, 5, 7, 8, 9)},
        {"2021-03-05", 0.0},
        {"", 0.0},
    };
    for (auto [text, value] : cases) EXPECT_EQ(MysqlToDateTime(text), value) << text;
}

TEST(MysqlDateTime, BadFieldsRaise) {
    // A field takes digits only, so -7 is refused although it is an integer. Hour 24 raises and
    // does not roll over to the next day.
    const std::pair<const char*, const char*> cases[] = {
        {"2021-0x-05 07:08:09", "'0x' is not a valid integer value"},
        {"2021-03-05 -7:08:09", "'-7' is not a valid integer value"},
        {"2021-02-30 07:08:09", "Invalid argument to date encode"},
        {"0000-01-01 00:00:00", "Invalid argument to date encode"},
        {"2021-03-05 24:00:00", "Invalid argument to time encode"},
    };
    for (auto [text, message] : cases) {
        try {
            MysqlToDateTime(text);
            ADD_FAILURE() << "no error for " << text;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), message) << text;
        }
    }
}
