/*
 * Checks how TIniFile reads settings and changes them, comparing the file's raw bytes where the
 * layout or encoding matters. A test typically puts bytes into Scan.ini in its own temporary
 * folder, works on them through a TIniFile and then looks at the values or at the file. Outside a
 * batch the object goes back to the file for its reads, so tests may replace the file while the
 * object lives. A batch holds its writes back until the outermost one ends, and an in-memory
 * object leaves the disk alone.
 */
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/Exceptions.h"

using namespace zentrel;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    // Must stay declared before path, whose initialiser uses it: members are built in the order of
    // declaration. The test framework builds a new fixture for each test, so no test sees
    // another's file, and the folder is removed with the fixture.
    QTemporaryDir dir;
    QString path = dir.filePath("Scan.ini");

    // Opening with WriteOnly empties an existing file, so the file ends up with just these bytes.
    // The QFile closes on return, which flushes them before a TIniFile reads the path.
    void Put(const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A missing file and an empty one both give an empty array, so a test that must tell them
    // apart asks QFile::exists.
    QByteArray Contents() {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

}  // namespace

TEST_F(IniFileTest, MissingFileGivesDefaultsAndIsCreatedByTheFirstWrite) {
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("Main", "Nick", "none"), "none");
    EXPECT_EQ(ini.ReadInteger("Main", "Count", 7), 7);
    EXPECT_TRUE(ini.ReadBool("Main", "NoGizmoMode", true));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Main", "Goodness", 0.25), 0.25);
    EXPECT_FALSE(ini.SectionExists("Main"));
    ini.DeleteKey("Main", "Nick");
    ini.EraseSection("Main");
    EXPECT_FALSE(QFile::exists(path)) << "reading or deleting must not create the file";

    ini.WriteString("Main", "Nick", "lab/db");
    EXPECT_EQ(Contents(), QByteArray("[Main]\r\nNick=lab/db\r\n"));
}

TEST_F(IniFileTest, AWriteIsSeenByASecondObjectOnTheSameFile) {
    // Both objects are opened before the file exists, so what either reads later cannot come from
    // its construction.
    TIniFile writer(path), reader(path);
    EXPECT_EQ(reader.ReadString("Gizmo", "Model", ""), "");
    writer.WriteString("Gizmo", "Model", "Duo");
    EXPECT_EQ(reader.ReadString("Gizmo", "Model", ""), "Duo");
    // A write based on the empty state that reader was opened with would drop Model; the last
    // check shows that it is kept.
    reader.WriteInteger("Gizmo", "Robot", 3);
    EXPECT_EQ(writer.ReadInteger("Gizmo", "Robot", 0), 3);
    EXPECT_EQ(writer.ReadString("Gizmo", "Model", ""), "Duo");
}

TEST_F(IniFileTest, SectionsAndKeysMatchWhateverTheirCaseAndKeepTheirCase) {
    TIniFile ini(path);
    ini.WriteString("Main", "NoGizmoMode", "1");
    // The names match the first write without regard to case, so its value is replaced in place
    // and its spelling stays.
    ini.WriteString("MAIN", "nogizmomode", "0");
    ini.WriteString("main", "Extra", "x");
    EXPECT_EQ(ini.ReadString("mAiN", "NOGIZMOMODE", ""), "0");
    EXPECT_TRUE(ini.SectionExists("MAIN"));
    EXPECT_TRUE(ini.ValueExists("main", "EXTRA"));
    EXPECT_EQ(ini.ReadSection("MAIN"), QStringList({"NoGizmoMode", "Extra"}));
    EXPECT_EQ(Contents(), QByteArray("[Main]\r\nNoGizmoMode=0\r\nExtra=x\r\n"));
}

TEST_F(IniFileTest, BooleansAreOneAndZeroAndAnyNonZeroIntegerReadsTrue) {
    TIniFile ini(path);
    ini.WriteBool("Main", "On", true);
    ini.WriteBool("Main", "Off", false);
    EXPECT_EQ(Contents(), QByteArray("[Main]\r\nOn=1\r\nOff=0\r\n"));

    // Text that is no integer, such as "true" or an empty value, gives the default, which is why
    // "true" appears with both defaults. "$10" is hexadecimal 16 and so true, and the blanks
    // around " 0 " are ignored.
    const std::tuple<const char*, bool, bool> cases[] = {
        // stored, default, expected
        {"1", false, true},     {"0", true, false},    {"-7", false, true},
        {"42", false, true},    {"true", false, false}, {"true", true, true},
        {"", true, true},       {"$10", false, true},  {" 0 ", true, false},
    };
    for (auto [stored, fallback, expected] : cases) {
        Put(QByteArray("[Main]\r\nFlag=") + stored + "\r\n");
        EXPECT_EQ(ini.ReadBool("Main", "Flag", fallback), expected) << stored;
    }
}

TEST_F(IniFileTest, NumbersAreDecimalWithAPoint) {
    TIniFile ini(path);
    ini.WriteInteger("N", "Int", -123);
    ini.WriteFloat("N", "Float", 0.1);
    ini.WriteFloat("N", "Big", 1.5e20);
    EXPECT_EQ(ini.ReadString("N", "Int", ""), "-123");
    EXPECT_EQ(ini.ReadString("N", "Float", ""), "0.1");
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "Big", 0), 1.5e20);

    // The two reads differ: "0x1F" is a number just for the integer read, while "1.5" and "2e3"
    // are numbers just for the float read. 99999999999 is beyond 32 bits, so the integer read
    // gives its default. A decimal comma is refused by both.
    const std::tuple<const char*, int, double> cases[] = {
        // stored, integer read (default -1), float read (default -1)
        {"12", 12, 12.0},      {"1.5", -1, 1.5},     {"1,5", -1, -1.0},
        {"abc", -1, -1.0},     {"0x1F", 31, -1.0},   {"99999999999", -1, 99999999999.0},
        {"-0.25", -1, -0.25},  {"2e3", -1, 2000.0},
    };
    for (auto [stored, integer, real] : cases) {
        Put(QByteArray("[N]\r\nV=") + stored + "\r\n");
        EXPECT_EQ(ini.ReadInteger("N", "V", -1), integer) << stored;
        EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "V", -1), real) << stored;
    }
}

TEST_F(IniFileTest, ReadsAFileWrittenByHandAndKeepsItsOtherLines) {
    const QByteArray original =
        "; made by hand\r\n"
        "[Main]\r\n"
        "  Nick  =  lab/db  \r\n"
        "Quoted=\"a b\"\r\n"
        "no equals sign\r\n"
        "\r\n"
        "[Motors]\n"
        "Port=/dev/ttyUSB0\n";
    Put(original);
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("Main", "Nick", ""), "lab/db");
    EXPECT_EQ(ini.ReadString("Main", "Quoted", ""), "\"a b\"") << "values are not unquoted";
    EXPECT_EQ(ini.ReadSections(), QStringList({"Main", "Motors"}));

    ini.WriteString("Main", "Added", "1");
    ini.WriteString("Printer", "Height", "12");
    // The new key goes right behind the section's last key, so ahead of the line without an equals
    // sign. The new section goes to the end after a blank line. Added lines end in CRLF even
    // though the lines of [Motors] end in LF.
    EXPECT_EQ(Contents(), QByteArray("; made by hand\r\n"
                                     "[Main]\r\n"
                                     "  Nick  =  lab/db  \r\n"
                                     "Quoted=\"a b\"\r\n"
                                     "Added=1\r\n"
                                     "no equals sign\r\n"
                                     "\r\n"
                                     "[Motors]\n"
                                     "Port=/dev/ttyUSB0\n"
                                     "\r\n"
                                     "[Printer]\r\n"
                                     "Height=12\r\n"));
}

TEST_F(IniFileTest, DeletesKeysAndSections) {
    Put("[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n[a]\r\nw=4\r\n");
    TIniFile ini(path);
    ini.DeleteKey("a", "X");
    EXPECT_FALSE(ini.ValueExists("A", "x"));
    EXPECT_EQ(ini.ReadString("A", "y", ""), "2");
    // The file has two blocks with this name, [A] and [a]. Both must go: if the second stayed,
    // SectionExists would still find it through w=4.
    ini.EraseSection("A");
    EXPECT_FALSE(ini.SectionExists("a"));
    EXPECT_EQ(ini.ReadSections(), QStringList({"B"}));
}

TEST_F(IniFileTest, EachWriteReplacesTheFileWholeLeavingNoTemporaryFile) {
    TIniFile ini(path);
    for (int i = 0; i < 20; ++i) ini.WriteInteger("Loop", QString("K%1").arg(i), i);
    // Hidden files are listed too, so a leftover temporary file whose name starts with a dot would
    // also fail the test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"Scan.ini"}));
    EXPECT_EQ(ini.ReadSection("Loop").size(), 20);
}

TEST_F(IniFileTest, AWriteTheFileSystemRefusesRaises) {
    TIniFile missingFolder(dir.filePath("no/such/folder/Scan.ini"));
    // A missing folder reads like a missing file and gives the default; the write below is what
    // raises.
    EXPECT_EQ(missingFolder.ReadString("A", "b", "d"), "d");
    EXPECT_THROW(missingFolder.WriteString("A", "b", "c"), Exception);
}

TEST_F(IniFileTest, AFileThatCannotBeReadCannotBeOpened) {
    // A folder with the file's name makes the path exist but not open as a file. Unlike a missing
    // file, which counts as empty, this must raise.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Scan.ini"));
    EXPECT_THROW(TIniFile ini(path), Exception);
    EXPECT_THROW(TIniFile ini(""), Exception);
}

TEST_F(IniFileTest, OlderFilesInWindows1252AndUtf8FilesReadTheSame) {
    // The byte e9 followed by a blank is not valid UTF-8, so the line is taken as Windows-1252,
    // where 80 is the euro sign.
    Put("[Main]\r\nName=Caf\xe9 \x80\r\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("Main", "Name", ""), QString::fromUtf8("Caf\u00e9 \u20ac"));
    Put("\xEF\xBB\xBF[Main]\r\nName=Caf\xc3\xa9\r\n");
    EXPECT_EQ(ini.ReadString("MAIN", "name", ""), QString::fromUtf8("Caf\u00e9"));
    ini.WriteString("Main", "Other", QString::fromUtf8("\u00b5m"));
    EXPECT_EQ(Contents(), QByteArray("\xEF\xBB\xBF[Main]\r\nName=Caf\xc3\xa9\r\nOther=\xc2\xb5m\r\n"));
}

// The whole file used to be read as Windows-1252 as soon as one line was not
// UTF-8, and every line written back as UTF-8: a UTF-8 line that nobody wrote
// changed its bytes (c2 b0 became c3 82 c2 b0), and after a byte-order mark
// an invalid byte became ef bf bd.
TEST_F(IniFileTest, RegressionAWriteKeepsEveryByteOfTheLinesItDoesNotWrite) {
    // Line by line, c2 b0 is the UTF-8 degree sign, and a lone b0 is invalid UTF-8 and so read as
    // Windows-1252; both give the same text. The line ends are mixed on purpose and the last line
    // has none. The literals are split before C because C is a hex digit and would join the
    // escape.
    const QByteArray mixed = "[Main]\r\n"
                             "Temp=25 \xc2\xb0" "C\r\n"
                             "Old=25 \xb0" "C\r\n"
                             "[Gizmo]\n"
                             "Model=Duo\r"
                             "Last=x";
    const QString degrees = QString::fromUtf8("25 \u00b0C");
    for (const QByteArray& mark : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        SCOPED_TRACE(mark.toHex().toStdString());
        Put(mark + mixed);
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadString("Main", "Temp", ""), degrees);
        EXPECT_EQ(ini.ReadString("Main", "Old", ""), degrees);
        ini.WriteInteger("Gizmo", "Robot", 3);
        // The last line had no line end, so the write has to add one first; otherwise the file
        // would end in Last=xRobot=3.
        EXPECT_EQ(Contents(), mark + mixed + "\r\nRobot=3\r\n");
        ini.WriteString("Gizmo", "Model", "Solo");
        // The value changes in place and the line keeps its lone carriage return.
        EXPECT_EQ(Contents(), mark + QByteArray(mixed).replace("Duo", "Solo") + "\r\nRobot=3\r\n");
        ini.DeleteKey("Main", "Temp");
        EXPECT_EQ(ini.ReadString("Main", "Old", ""), degrees);
        EXPECT_TRUE(Contents().startsWith(mark + "[Main]\r\nOld=25 \xb0" "C\r\n[Gizmo]\n"));
    }
}

TEST_F(IniFileTest, Utf16FilesKeepTheirEncoding) {
    const QString text = QString::fromUtf8("[Main]\r\nTemp=25 \u00b0C\r\n");
    // utf16() gives code units in the machine's byte order, which matches the FF FE mark on a
    // little-endian machine. The size counts code units of two bytes, hence the factor.
    const QByteArray le = QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()),
                                                             text.size() * 2);
    Put(le);
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("Main", "Temp", ""), QString::fromUtf8("25 \u00b0C"));
    ini.WriteString("Main", "Unit", "mm");
    const QString added = QStringLiteral("Unit=mm\r\n");
    // The added line is in the file's two-byte encoding too, with no second byte-order mark before
    // it.
    EXPECT_EQ(Contents(), le + QByteArray(reinterpret_cast<const char*>(added.utf16()), added.size() * 2));
}

// A lone carriage return did not end a line: the section was found with no keys.
TEST_F(IniFileTest, RegressionCarriageReturnsAloneEndLines) {
    Put("[Main]\rA=1\rB=$1F\r");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadSection("Main"), QStringList({"A", "B"}));
    EXPECT_EQ(ini.ReadInteger("Main", "A", 0), 1);
    EXPECT_EQ(ini.ReadInteger("Main", "B", 0), 31);
}

// Hexadecimal integers used to be read as signed numbers of the digits:
// "$FFFFFFFF" was out of range (the default) and "$-10" was -16.
TEST_F(IniFileTest, RegressionHexadecimalIntegersTakeAll32Bits) {
    // Eight hex digits fill the 32 bits, so $FFFFFFFF is -1 and $80000000 the smallest integer,
    // while $100000000 needs a 33rd bit and gives the default 99. A sign belongs before the
    // prefix: -$10 is -16, but $-10 is no number. Decimal text has to fit the signed range.
    const std::pair<const char*, int> cases[] = {
        {"$FFFFFFFF", -1},     {"$-10", 99},          {"-$10", -16},
        {"$80000000", INT32_MIN}, {"$100000000", 99}, {"0xffffffff", -1},
        {"2147483647", INT32_MAX}, {"2147483648", 99}, {"-2147483648", INT32_MIN},
        {"+12", 12},           {"$", 99},             {"--1", 99},
    };
    TIniFile ini(path);
    for (auto [stored, expected] : cases) {
        Put(QByteArray("[N]\r\nV=") + stored + "\r\n");
        EXPECT_EQ(ini.ReadInteger("N", "V", 99), expected) << stored;
    }
}

// Floats used to be written in Qt's shortest form ("1e-05",
// "0.30000000000000004", "1e+20").
TEST_F(IniFileTest, RegressionFloatsAreWrittenInTheProgramsNumberFormat) {
    const std::pair<double, const char*> cases[] = {
        {1e-5, "1E-5"}, {0.1 + 0.2, "0.3"}, {1e20, "1E20"}, {-2.5, "-2.5"}, {1e15, "1E15"},
    };
    TIniFile ini(path);
    for (auto [value, text] : cases) {
        ini.WriteFloat("N", "V", value);
        EXPECT_EQ(ini.ReadString("N", "V", ""), text);
        // The value read is compared with the written text, not with the value passed in, because
        // writing may drop the last digits: 0.1 + 0.2 comes back as 0.3.
        EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "V", 0), QByteArray(text).toDouble());
    }
}

TEST_F(IniFileTest, RegressionLineBreakInAValueCannotAddSectionsOrKeys) {
    TIniFile ini(path);
    ini.WriteString("PlateInfo", "Comment", "first\r\n[Main]\r\nNoGizmoMode=1");
    EXPECT_FALSE(ini.SectionExists("Main"));
    EXPECT_EQ(ini.ReadSection("PlateInfo"), QStringList({"Comment"}));
    // The carriage return and the line feed become one blank each, hence the double blanks. What
    // follows stays in the one line of Comment, where its brackets and equals sign are plain text.
    EXPECT_EQ(ini.ReadString("PlateInfo", "Comment", ""), "first  [Main]  NoGizmoMode=1");
}

TEST_F(IniFileTest, AnInMemoryObjectKeepsItsSettingsWithoutAFile) {
    // The path just names the object: FileName gives it back, but no file appears there.
    auto ini = TIniFile::InMemory(path);
    EXPECT_TRUE(ini->IsInMemory());
    ini->WriteBool("Main", "NoGizmoMode", true);
    EXPECT_TRUE(ini->ReadBool("Main", "NoGizmoMode", false));
    EXPECT_EQ(ini->FileName(), path);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(IniFileTest, RegressionAFileThatCannotBeReadIsNeverRewrittenWithoutItsSettings) {
    Put("[Main]\r\nNick=lab\r\n");
    TIniFile ini(path);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir(dir.path()).mkdir("Scan.ini"));  // unreadable as a file
    // The object was opened while the file was readable, and now a folder stands in its place. A
    // read falls back to the default, but a write must raise, since saving from that empty state
    // would lose Nick.
    EXPECT_EQ(ini.ReadString("Main", "Nick", "default"), "default");
    EXPECT_THROW(ini.WriteString("Main", "Other", "1"), Exception);
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(IniFileTest, BatchWritesOnceAtItsEndAndItsReadsSeeItsWrites) {
    Put("[A]\nx=1\n");
    TIniFile ini(path);
    ini.Batch([&] {
        ini.WriteInteger("A", "x", 2);
        // The end of an inner batch does not write; its change waits for the outer one.
        ini.Batch([&] { ini.WriteString("B", "y", "text"); });
        EXPECT_EQ(ini.ReadInteger("A", "x", 0), 2);
        EXPECT_EQ(Contents(), "[A]\nx=1\n");  // not yet written, not even by the inner batch
    });
    // New objects read the disk rather than what ini holds, so these two lines prove that the end
    // of the outer batch saved both changes.
    EXPECT_EQ(TIniFile(path).ReadInteger("A", "x", 0), 2);
    EXPECT_EQ(TIniFile(path).ReadString("B", "y", ""), "text");
    // After the batch the object reads the file again.
    TIniFile(path).WriteInteger("A", "x", 3);
    EXPECT_EQ(ini.ReadInteger("A", "x", 0), 3);
}

TEST_F(IniFileTest, BatchThatRaisesStillWritesWhatItWrote) {
    TIniFile ini(path);
    EXPECT_THROW(ini.Batch([&] {
        ini.WriteInteger("A", "x", 5);
        throw Exception("stop");
    }),
                 Exception);
    // The exception passes through Batch to the caller, yet the value set before it has reached
    // the disk.
    EXPECT_EQ(TIniFile(path).ReadInteger("A", "x", 0), 5);
}

TEST_F(IniFileTest, BatchWithoutChangesCreatesNoFile) {
    TIniFile ini(path);
    // A batch that wrote at its end without a change to save would leave a new, empty file behind.
    ini.Batch([&] { EXPECT_EQ(ini.ReadString("A", "x", "d"), "d"); });
    EXPECT_FALSE(QFileInfo::exists(path));
}
