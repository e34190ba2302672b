// The time-lapse state file against hand-written bytes: the layout with and
// without the default plate information, written back byte for byte; files
// cut at each field keep the fields before the cut; a damaged plate stream
// drops the plate and keeps the rest.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "analysis/plates/Plate.h"
#include "app/instrument/LapseInfo.h"
#include "core/streams/Streams.h"

namespace zentrel::test {
namespace {

// Version 1, record version 1, TestMode 1, StartTime 46000.25, StopTime
// 46001.5, Interval 10, Count 3, LastRun 2, Save 1, SaveColonies 0 and the
// presence byte.
QByteArray Header(bool withPlate) {
    return QByteArray::fromHex("01000000"
                               "01000000"
                               "01"
                               "000000000876e640"
                               "000000003076e640"
                               "0a000000"
                               "03000000"
                               "02000000"
                               "01"
                               "00") +
           QByteArray(1, withPlate ? '\1' : '\0');
}

QByteArray PlateStream(const QString& name) {
    TPlate plate;
    plate.PlateName = name;
    plate.Experiment = QStringLiteral("Lapse");
    TMemoryStream st;
    plate.SaveToStream(st, false);
    return st.Bytes();
}

class LapseFileTest : public ::testing::Test {
protected:
    QString Write(const QByteArray& bytes) {
        QFile f(File);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return File;
    }
    QByteArray Read() const {
        QFile f(File);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    QTemporaryDir Dir;
    const QString File = Dir.filePath("Device1.str");
};

TEST_F(LapseFileTest, TheLayoutReadsAndWritesBackByteForByte) {
    for (bool withPlate : {false, true}) {
        SCOPED_TRACE(withPlate);
        const QByteArray bytes = Header(withPlate) + (withPlate ? PlateStream("Default") : QByteArray());
        ASSERT_EQ(Header(withPlate).size(), 40);
        TLapseInfo info;
        QString error;
        ASSERT_TRUE(LoadLapseFile(info, Write(bytes), error)) << error.toStdString();
        EXPECT_TRUE(info.TestMode);
        EXPECT_EQ(info.StartTime, 46000.25);
        EXPECT_EQ(info.StopTime, 46001.5);
        EXPECT_EQ(info.Interval, 10);
        EXPECT_EQ(info.Count, 3);
        EXPECT_EQ(info.LastRun, 2);
        EXPECT_TRUE(info.Save);
        EXPECT_FALSE(info.SaveColonies);
        ASSERT_EQ(info.PlateInfo != nullptr, withPlate);
        if (withPlate) EXPECT_EQ(info.PlateInfo->PlateName, "Default");

        QFile::remove(File);
        SaveLapseFile(info, File);
        EXPECT_EQ(Read().toHex(), bytes.toHex());
    }
}

// Each cut keeps the fields that lie wholly before it; the others keep the
// values they had (all 7, the old plate information gone once the presence
// byte's place is reached).
TEST_F(LapseFileTest, AShortFileKeepsTheFieldsReadSoFar) {
    struct TCase {
        int Length;
        bool TestMode;
        double StartTime, StopTime;
        int Interval, LastRun;
        bool SaveColonies, OldPlateKept;
    };
    const TCase cases[] = {
        {0, false, 7, 7, 7, 7, false, true},
        {8, false, 7, 7, 7, 7, false, true},
        {9, true, 7, 7, 7, 7, false, true},
        {20, true, 46000.25, 7, 7, 7, false, true},
        {25, true, 46000.25, 46001.5, 7, 7, false, true},
        {37, true, 46000.25, 46001.5, 10, 2, false, true},
        {38, true, 46000.25, 46001.5, 10, 2, false, true},
        {39, true, 46000.25, 46001.5, 10, 2, false, false},
        {41 + 8, true, 46000.25, 46001.5, 10, 2, false, false},  // the plate stream cut
    };
    const QByteArray whole = Header(true) + PlateStream("Default");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Length);
        TLapseInfo info;
        info.StartTime = info.StopTime = 7;
        info.Interval = info.LastRun = 7;
        info.SaveColonies = false;
        info.PlateInfo = std::make_shared<TPlate>();
        QString error;
        EXPECT_FALSE(LoadLapseFile(info, Write(whole.left(c.Length)), error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(info.TestMode, c.TestMode);
        EXPECT_EQ(info.StartTime, c.StartTime);
        EXPECT_EQ(info.StopTime, c.StopTime);
        EXPECT_EQ(info.Interval, c.Interval);
        EXPECT_EQ(info.LastRun, c.LastRun);
        EXPECT_EQ(info.PlateInfo != nullptr, c.OldPlateKept);
    }
}

TEST_F(LapseFileTest, ADamagedPlateStreamIsDroppedAndAMissingFileReadsNothing) {
    TLapseInfo info;
    QString error;
    EXPECT_FALSE(LoadLapseFile(info, Write(Header(true) + QByteArray(64, '\xff')), error));
    EXPECT_EQ(info.PlateInfo, nullptr);
    EXPECT_EQ(info.Count, 3);

    TLapseInfo none;
    EXPECT_FALSE(LoadLapseFile(none, Dir.filePath("missing.str"), error));
    EXPECT_TRUE(error.contains("missing.str"));
    EXPECT_FALSE(none.TestMode);
}

}  // namespace
}  // namespace zentrel::test
