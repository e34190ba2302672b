// The test series' files: the stamps of the bitmaps' names, the sweep's
// lines, the grey bitmaps read back by Qt's own BMP reader, the stack's FCS
// file read back by our reader and by the npm package "fcs" (bench/fcs_io,
// through tests/fcs/peer/fcs_dump.js), and errors that name their file.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "app/testseries/StackCorrelation.h"
#include "app/testseries/TestSeriesFiles.h"
#include "core/streams/Streams.h"
#include "fcs/FcsStream.h"

namespace zentrel::test {
namespace {

// A stack result of three kept pixels whose lag j holds 255 - p - j / 4.
TStackCorrelation ThreeKeptPixels() {
    TStackCorrelation stack;
    // The three pixels lie below 256, and quarter steps are exact in a float, so the readers'
    // values can be compared for equality. Pixel 8 at lag 3 holds 255 - 8 - 0.75 = 246.25. Rows
    // are appended pixel by pixel, so KeptLags stays parallel to KeptPixels.
    for (int64_t p : {3, 8, 40}) {
        stack.KeptPixels.push_back(p);
        for (int j = 0; j < StackFcsLags; ++j) stack.KeptLags.push_back(float(255 - p - j / 4.0));
    }
    return stack;
}

// What the npm package reads from the file: {header, text, data}.
QJsonObject PeerRead(const QString& file) {
    QProcess node;
    node.start(QStringLiteral("node"),
               {QStringLiteral(ZENTREL_FCS_DUMP_SCRIPT), QStringLiteral(ZENTREL_FCS_PEER_DIR), file});
    // A node that cannot start also ends here: stderr is then empty and errorString gives the
    // reason. The empty object returned leads to an empty event array, which stops the caller at
    // its size assertion.
    if (!node.waitForFinished(120000) || node.exitStatus() != QProcess::NormalExit || node.exitCode() != 0) {
        ADD_FAILURE() << "node could not read " << file.toStdString() << ": "
                      << node.readAllStandardError().toStdString() << node.errorString().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(node.readAllStandardOutput()).object();
}

TEST(TestSeriesFiles, StampsAndLinesHaveTheirFixedForms) {
    // The stamp is padded with zeros to twelve digits, so names sort as text in the order of their
    // numbers.
    EXPECT_EQ(StackStamp(0), "000000000000");
    EXPECT_EQ(StackStamp(1234567), "000001234567");
    EXPECT_EQ(StackStamp(999999999999), "999999999999");
    // The leading comma leaves the first column unnamed; in each line that column holds the first
    // argument of MagicNumbersLine.
    EXPECT_EQ(MagicNumbersHeader({"Median", "Average In Red Circle"}), ",Median,Average In Red Circle");
    // A number that is not negative has a space where the minus would stand, so -3 follows its
    // comma directly while 12 follows it with a space.
    EXPECT_EQ(MagicNumbersLine(0.001, {12, -3}),
              " 1.00000000000000E-0003, 1.20000000000000E+0001,-3.00000000000000E+0000");
    EXPECT_EQ(RealList({0, 255, 127.5}), " 0.00000000000000E+0000, 2.55000000000000E+0002, 1.27500000000000E+0002");
}

TEST(TestSeriesFiles, AGreyBitmapReadsBackWithItsValues) {
    QTemporaryDir dir;
    QImage grey(5, 3, QImage::Format_Grayscale8);  // rows of 5 bytes are padded to 8 in the file
    // Each position has a value of its own, from 0 to 4 * 50 + 2 = 202, so flipped rows or shifted
    // columns would show.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) grey.scanLine(y)[x] = uint8_t(x * 50 + y);
    const QString name = dir.filePath("000000000000.bmp");
    SaveGreyBitmap(name, grey);
    // File header, info header, 256 palette entries of four bytes and three padded rows: 54 + 1024
    // + 24 = 1102 bytes.
    EXPECT_EQ(QFileInfo(name).size(), 14 + 40 + 256 * 4 + 3 * 8);
    QImage read;
    ASSERT_TRUE(read.load(name, "BMP"));
    ASSERT_EQ(read.size(), grey.size());
    EXPECT_EQ(read.depth(), 8);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(qGray(read.pixel(x, y)), x * 50 + y) << x << "," << y;
}

TEST(TestSeriesFiles, TheStacksFcsFileDeclaresSixtyFiveLagsAndHoldsOneEventPerKeptPixel) {
    QTemporaryDir dir;
    const QString name = dir.filePath("CF.fcs");
    const TStackCorrelation stack = ThreeKeptPixels();
    WriteStackFcs(name, stack);

    TFCStream ours(name);
    ASSERT_FALSE(ours.badfile);
    // The data set is taken by reference from index 0 below, so the count must hold first.
    ASSERT_EQ(ours.Count(), 1);
    const TDataSet& set = *ours.dataset[0];
    EXPECT_EQ(ours.Version(0), "3.2");
    ASSERT_EQ(ours.ParCount(), StackFcsLags);
    for (int n = 0; n < StackFcsLags; ++n) EXPECT_EQ(ours.ParName(n), QStringLiteral("CF%1").arg(n));
    // Parameters count from 1 and lags from 0: lag 64 is parameter 65, named CF64.
    const std::pair<const char*, const char*> keywords[] = {
        {"$DATATYPE", "F"}, {"$PAR", "65"}, {"$MODE", "L"}, {"$BYTEORD", "1,2,3,4"}, {"$TOT", "3"},
        {"$NEXTDATA", "0"}, {"$P1B", "32"}, {"$P1R", "255"}, {"$P1E", "0,0"}, {"$P65N", "CF64"}, {"$P65R", "255"}};
    for (const auto& [key, value] : keywords) EXPECT_EQ(set.Text->GetValue(key), value) << key;
    ASSERT_EQ(set.EventCount(), 3);
    // KeptLags is one flat array, row after row: event 2 at lag 3 is element 2 * 65 + 3 = 133.
    for (int e = 0; e < 3; ++e)
        for (int n = 0; n < StackFcsLags; ++n)
            EXPECT_EQ(set.GetRow(e)[size_t(n)], stack.KeptLags[size_t(e) * StackFcsLags + size_t(n)]) << e << "," << n;

    // A second, independent reader catches a mistake that our writer and reader might share.
    const QJsonObject peer = PeerRead(name);
    const QJsonObject text = peer["text"].toObject();
    EXPECT_EQ(text["$PAR"].toString(), "65");
    EXPECT_EQ(text["$P1N"].toString(), "CF0");
    EXPECT_EQ(text["$P65N"].toString(), "CF64");
    const QJsonArray events = peer["data"].toArray();
    ASSERT_EQ(events.size(), 3);
    for (int e = 0; e < 3; ++e) {
        const QJsonArray values = events[e].toArray();
        ASSERT_EQ(values.size(), StackFcsLags);
        // JSON carries doubles; narrowing to float returns to the type the lags are kept in before
        // the exact comparison.
        for (int n = 0; n < StackFcsLags; ++n)
            EXPECT_EQ(float(values[n].toDouble()), stack.KeptLags[size_t(e) * StackFcsLags + size_t(n)]);
    }
}

TEST(TestSeriesFiles, AFileThatCannotBeWrittenIsNamedInTheError) {
    QTemporaryDir dir;
    const QString taken = dir.filePath("CF.csv");
    ASSERT_TRUE(QDir().mkpath(taken));  // a folder has the file's name
    // The folder "gone" is never made, so this path fails for want of a parent, unlike the taken
    // name.
    const QString missing = dir.filePath("gone/CF.fcs");
    // Each write is wrapped in a function so that it runs, and throws, inside the loop's try
    // block. For the text lines the constructor alone must throw.
    const std::pair<const char*, std::function<void()>> writes[] = {
        {"whole file", [&] { WriteWholeFile(taken, "1\r\n"); }},
        {"bitmap", [&] { SaveGreyBitmap(taken, QImage(2, 2, QImage::Format_Grayscale8)); }},
        {"lines", [&] { TTextLines lines(taken); }},
        {"fcs", [&] { WriteStackFcs(missing, ThreeKeptPixels()); }},
    };
    for (const auto& [what, write] : writes) {
        SCOPED_TRACE(what);
        try {
            write();
            // Reached only when the write returned normally; the failure is recorded and the
            // remaining writers are still tried.
            ADD_FAILURE() << "no error";
        } catch (const EStreamError& e) {
            // Converting to QString compares the label's text, where == on two char pointers would
            // compare addresses.
            const QString name = QString::fromLatin1(what) == "fcs" ? missing : taken;
            EXPECT_TRUE(e.Message().contains(QDir::toNativeSeparators(name))) << e.what();
        }
    }
}

}  // namespace
}  // namespace zentrel::test
