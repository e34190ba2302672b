/*
 * Checks the pylon binding from the outside in: the pixel type table and its lookups, the two-call
 * text fetch, the search for library files, and what LoadPylon leaves behind when nothing can be
 * loaded. The text cases share FakeText, which has to be filled before FakeTextCall plays it back.
 * The binding cases first lay out folders and LD_LIBRARY_PATH, then either list the files found or
 * call LoadPylon and look at the path, the entry points and the dialog texts.
 */
#include "cameras/drivers/BaslerAPI.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "PylonTestSupport.h"
#include "ScriptedDialogs.h"

namespace zentrel {
namespace {

using test::TScopedEnv;
using test::TScriptedDialogs;

const QString InstallHint = QStringLiteral(
    "Basler pylon C API could not be loaded. Install the Basler pylon Software Suite with the USB camera driver.");

TEST(PixelTypes, TableOfFiftySixDistinctNamesAndCodes) {
    std::set<std::string> names;
    std::set<int32_t> codes;
    // A name or code used twice would collapse in its set, so the sizes checked below also prove
    // that there are no duplicates.
    for (const TPixelTypeEntry& entry : PixelTypes) {
        names.insert(entry.Name);
        codes.insert(entry.Code);
        EXPECT_EQ(PixelTypeName(entry.Code), entry.Name);
    }
    EXPECT_EQ(names.size(), 56u);
    EXPECT_EQ(codes.size(), 56u);
    EXPECT_STREQ(PixelTypes.front().Name, "Mono1packed");
    EXPECT_STREQ(PixelTypes.back().Name, "RGB12V1packed");
}

TEST(PixelTypes, NamesFoundAnywhereInTheTextFirstEntryWins) {
    // The lookup is case-sensitive and takes the first table name contained in the text. "Mono12p"
    // therefore yields Mono12, because the shorter name is also part of the text and stands
    // earlier in the table. The way back from code to name is exact, so the Mono12p code still
    // gives "Mono12p".
    const std::pair<const char*, int32_t> cases[] = {
        {"PixelFormat_Mono10packed", PylonPixelType_Mono10},
        {"EnumEntry_PixelFormat_Mono8", PylonPixelType_Mono8},
        {"Mono12p", PylonPixelType_Mono12},
        {"BayerRG12Packed", PylonPixelType_BayerRG12},
        {"YUV422_YUYV_Packed", PylonPixelType_YUV422_YUYV_Packed},
        {"RGB12V1packed", PylonPixelType_RGB12V1packed},
        {"mono8", -1},
        {"xyz", -1},
        {"", -1},
    };
    for (const auto& [text, code] : cases) EXPECT_EQ(PixelTypeFromName(text), code) << text;
    EXPECT_EQ(PixelTypeName(PylonPixelType_Mono12p), "Mono12p");
    EXPECT_EQ(PixelTypeName(12345), "PixelType_Undefined");
    EXPECT_EQ(PixelTypeName(PylonPixelType_Undefined), "PixelType_Undefined");
}

// What a fake library call reports: the length asked for first, then the
// bytes it writes (at most the length it is given), the length it reports
// back and the result of each call.
struct TFakeText {
    size_t firstLength = 0;
    PYLONC_RESULT firstResult = PYLONC_E_OK;
    QByteArray bytes;
    size_t reported = 0;
    PYLONC_RESULT secondResult = PYLONC_E_OK;
};
TFakeText FakeText;

PYLONC_RESULT FakeTextCall(char* buffer, size_t* length) {
    if (!buffer) {
        *length = FakeText.firstLength;
        return FakeText.firstResult;
    }
    // The copy is bounded by the length passed in and by the bytes on hand, so the fake overruns
    // neither. The length reported afterwards is free to lie, as in the case that gives 3 and
    // reports 1000.
    std::memcpy(buffer, FakeText.bytes.constData(), std::min<size_t>(*length, FakeText.bytes.size()));
    *length = FakeText.reported;
    return FakeText.secondResult;
}

TEST(FetchPylonText, NeverReadsPastWhatTheLibraryWasGiven) {
    struct Case {
        const char* name;
        TFakeText fake;
        QString expected;
    };
    // The explicit lengths keep the zero bytes inside the QByteArray. In LengthBeyondText 40 bytes
    // are asked for, 7 are written, and the text must end at the zero after "Hi". In Latin1 the
    // fake writes 3 of 4 bytes, so the last one must not show up as text. Byte 0x80 read as the
    // euro sign is Windows-1252; in strict Latin-1 it would be a control character.
    const Case cases[] = {
        {"Whole", {6, PYLONC_E_OK, QByteArray("Hello", 6), 6}, "Hello"},
        {"NoZero", {5, PYLONC_E_OK, "Hello", 5}, "Hello"},
        {"LengthBeyondText", {40, PYLONC_E_OK, QByteArray("Hi\0junk", 7), 40}, "Hi"},
        {"ReportedBeyondBuffer", {3, PYLONC_E_OK, "Hello", 1000}, "Hel"},
        {"ReportedShorter", {6, PYLONC_E_OK, QByteArray("Hello", 6), 2}, "He"},
        {"NoLength", {0, PYLONC_E_OK, "Hello", 6}, ""},
        {"NoneReportedBack", {6, PYLONC_E_OK, "Hello", 0}, ""},
        {"FirstCallFails", {6, PYLONC_E_FAIL, "Hello", 6}, ""},
        {"SecondCallFails", {6, PYLONC_E_OK, "Hello", 6, PYLONC_E_BUFFER_TOO_SMALL}, ""},
        {"Latin1", {4, PYLONC_E_OK, "\xB5m\x80", 4}, QString::fromUtf8("µm€")},
    };
    for (const Case& c : cases) {
        FakeText = c.fake;
        EXPECT_EQ(FetchPylonText(&FakeTextCall), c.expected) << c.name;
    }
    // Both lengths are as large as size_t allows, and 70000 bytes are more than the cap, so a
    // result of exactly 65536 characters shows that the cap decides and not the library's numbers.
    FakeText = {SIZE_MAX, PYLONC_E_OK, QByteArray(70000, 'x'), SIZE_MAX};
    EXPECT_EQ(FetchPylonText(&FakeTextCall).size(), 64 * 1024);
    EXPECT_EQ(FetchPylonText(nullptr), "");
}

class PylonBindingTest : public test::TPylonBindingTest {
protected:
    QStringList Paths(const std::vector<TPylonLibraryFile>& files) {
        QStringList paths;
        // Cuts off the temporary folder and the slash after it, so this works only for files below
        // Dir.
        for (const TPylonLibraryFile& f : files) paths << f.Path.mid(Dir.path().size() + 1);
        return paths;
    }

};

TEST_F(PylonBindingTest, LibrariesFromProgramFolderAndSearchPathNewestFirst) {
    const QString a = Folder("a");
    const QString b = Folder("b");
    for (const char* name :
         {"libPylonC_v6_2.so", "libPylonC_v7_4.so", "libPylonC_vX.so", "libPylonC_v7_4.so.1", "libPylonC.so"})
        Damaged(a, name);
    Damaged(b, "libPylonC_v7_10.so");
    Damaged(b, "libPylonC_v7_4.so");
    Damaged(ExePath(), "libPylonC_v6_2.so");
    // Besides the two real folders the value holds a missing one, blanks before an entry, a
    // trailing slash and a blank last entry. None of these may cost a hit or add one.
    qputenv("LD_LIBRARY_PATH", (a + ":" + Dir.path() + "/missing:  " + b + "/  :").toLocal8Bit());
    const auto files = FindPylonLibraries();
    // Versions compare as numbers, so 7.10 comes before 7.4, which a text comparison would
    // reverse. Equal versions keep the search order: a before b, and the program folder before the
    // search path. "vX" has no version and goes last, while "libPylonC_v7_4.so.1" and
    // "libPylonC.so" do not match at all.
    EXPECT_EQ(Paths(files), QStringList({"b/libPylonC_v7_10.so", "a/libPylonC_v7_4.so", "b/libPylonC_v7_4.so",
                                         "program/libPylonC_v6_2.so", "a/libPylonC_v6_2.so", "a/libPylonC_vX.so"}));
    ASSERT_EQ(files.size(), 6u);
    EXPECT_EQ(files[0].Version, QVersionNumber(7, 10));
    EXPECT_TRUE(files[5].Version.isNull());
}

TEST_F(PylonBindingTest, AFolderWrittenTwoWaysIsSearchedOnce) {
    const QString x = Folder("x");
    Damaged(x, "libPylonC_v7_4.so");
    qputenv("LD_LIBRARY_PATH", (x + ":" + x + "/:" + x + "//").toLocal8Bit());
    EXPECT_EQ(Paths(FindPylonLibraries()), QStringList({"x/libPylonC_v7_4.so"}));
}

TEST_F(PylonBindingTest, VariablesInSearchPathEntriesAreExpanded) {
    Damaged(Folder("sim/lib"), "libPylonC_v7_4.so");
    Damaged(Folder("sim/lib2"), "libPylonC_v7_5.so");
    TScopedEnv simlib("SIMLIB", (Dir.path() + "/sim").toLocal8Bit());
    // Both spellings, with and without braces, must expand. The entry with the unset variable must
    // add nothing.
    qputenv("LD_LIBRARY_PATH", "$SIMLIB/lib:${SIMLIB}/lib2:$ZENTREL_NO_SUCH_VARIABLE/lib");
    EXPECT_EQ(Paths(FindPylonLibraries()), QStringList({"sim/lib2/libPylonC_v7_5.so", "sim/lib/libPylonC_v7_4.so"}));
}

TEST_F(PylonBindingTest, NoLibraryShowsTheInstallHint) {
    // The scripted answer has to be in place before LoadPylon runs, because an unexpected message
    // box fails the test.
    TScriptedDialogs dialogs({mrOk});
    LoadPylon();
    EXPECT_EQ(dialogs.Texts(), QStringList({InstallHint + "\r\nPylonC_v*.dll not found"}));
    EXPECT_EQ(Pylon().PylonInitialize, nullptr);
    EXPECT_EQ(PylonLibraryPath(), "");
}

TEST_F(PylonBindingTest, EveryFileThatFailsToLoadAddsItsLine) {
    const QString newer = Damaged(Folder("lib"), "libPylonC_v8_0.so");
    const QString older = Damaged(Folder("lib"), "libPylonC_v7_0.so");
    qputenv("LD_LIBRARY_PATH", (Dir.path() + "/lib").toLocal8Bit());
    TScriptedDialogs dialogs({mrOk});
    LoadPylon();
    ASSERT_EQ(dialogs.Texts().size(), 1);
    // One dialog covers all failures: the hint first, then a line for each file in the order
    // tried, here 8.0 before 7.0.
    const QStringList lines = dialogs.Texts()[0].split("\r\n");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], InstallHint);
    EXPECT_TRUE(lines[1].startsWith(newer + ": ")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(older + ": ")) << lines[2].toStdString();
    EXPECT_GT(lines[2].size(), older.size() + 2);  // the loader's reason follows
    EXPECT_EQ(Pylon().GenApiGetLastErrorMessage, nullptr);
}

TEST_F(PylonBindingTest, NoDeviceModeLoadsNothing) {
    // The file is there to be found, so a search that ignored the mode would try it and raise a
    // message box.
    Damaged(ExePath(), "libPylonC_v7_4.so");
    NoGizmoMode = true;
    LoadPylon();  // the test main's hook fails the test on any message box
    EXPECT_EQ(PylonLibraryPath(), "");
}

TEST_F(PylonBindingTest, CheckPylonPassesSuccessAndReportsFailure) {
    EXPECT_TRUE(CheckPylon(PYLONC_E_OK));
    EXPECT_EQ(PendingErrors()->Count(), 0);
    EXPECT_FALSE(CheckPylon(PYLONC_E_FAIL));
    ASSERT_EQ(PendingErrors()->Count(), 1);
    // This case loads no library, so both places for the library's error texts stay blank.
    EXPECT_TRUE(PendingErrors()->GetString(0).endsWith("Basler error :  : "))
        << PendingErrors()->GetString(0).toStdString();
}

}  // namespace
}  // namespace zentrel
