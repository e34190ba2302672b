// The project file and the database model stream: byte-exact against
// hand-written bytes, round trips with equal hash, old versions and damage.
#include "analysis/project/ClassList.h"

#include "../FeatureTestSupport.h"
#include "ProjectTestSupport.h"
#include "core/streams/Streamtools.h"
#include "platform/Dialogs.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zentrel {
namespace {

using test::Hex;

// Swaps the message box for a lambda that records the text and answers mrOk, so a test can check
// which messages were shown and no dialog waits for a user. The lambda holds a pointer to the
// fixture, so TearDown has to put the former hook back before the fixture is destroyed.
class ProjectStream : public ::testing::Test {
protected:
    QStringList messages;
    TDialogHook previous;
    void SetUp() override {
        // Starting from the default hook leaves its other entries as they are; only MessageBox is
        // replaced.
        TDialogHook hook = DefaultDialogHook();
        hook.MessageBox = [this](const TMessageBoxRequest& r) {
            messages << r.Text;
            return mrOk;
        };
        previous = SetDialogHook(hook);
    }
    void TearDown() override { SetDialogHook(previous); }
};

// Numbers are little-endian, and strings and arrays start with a four-byte count: 09 00 00 00
// stands before the nine letters of the name. The groups add up to the size the test expects: 3 +
// 4 + 1 + 13 for magic, version, Trained and name, 8 for the two empty arrays, 16 for the two
// sets, 42 for the parameters and 14 for the rest, which is 101.
const char* const NewProjectBytes = R"(
  44 42 50                 # "DBP"
  0d 00 00 00              # version 13
  00                       # Trained
  09 00 00 00 49 6e 63 6f 67 6e 69 74 6f   # "Incognito"
  00 00 00 00              # FeatureNorm
  00 00 00 00              # FeatureOffset
  0b 00 00 00 00 00 00 00  # feature set: version 11, no items
  0b 00 00 00 00 00 00 00  # filter set
  01 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00 00 00 00 00  00
  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  00 00 00 00  00  # parameters
  00                       # Classifier none
  00 00 00 00              # PC
  00 00 00 00              # feature map
  00                       # no SVM
  00 00 00 00              # no classes
)";

TEST_F(ProjectStream, NewProjectWritesTheHandWrittenBytes) {
    TClassList project;
    TMemoryStream st;
    project.SaveToStream(st);
    EXPECT_EQ(st.Bytes().size(), 101);
    // Both sides are compared as spaced hex text, so a failure prints bytes that can be looked up
    // in the table above.
    EXPECT_EQ(st.Bytes().toHex(' '), Hex(NewProjectBytes).toHex(' '));
    TMemoryStream db;
    project.SaveToDBStream(db);
    EXPECT_EQ(db.Bytes().size(), 22);
    EXPECT_EQ(project.Hash(), QByteArray("38940e3d6519c9411b53c86d5d296c5e"));
    EXPECT_TRUE(project.Saved());
}

// Gives every field set here a value that a new project would not hold, so a field lost on the way
// through a stream shows up as a difference. The SVM part is filled in by hand and no training is
// run.
std::unique_ptr<TClassList> FilledProject() {
    auto p = std::make_unique<TClassList>();
    p->Add(test::FeatureClass("A", {{1, 2, 3}, {1.5, 2, 2}}));
    p->Add(test::FeatureClass("B", {{4, 0, 1}, {5, 1, 0}}));
    p->LastName = QStringLiteral("Trial");
    p->Trained = true;
    p->Classifier = cSVM;
    p->ClassifierPars.PCAReduction = 1;
    p->ClassifierPars.PCACount = 2;
    p->ClassifierPars.NormalizeColumns = true;
    p->FeatureNorm = {1, 2, 3};
    p->FeatureOffset = {0.5, 0.25, 0};
    p->FeatureMap = {{{0, 1}, {2, -1}}, {{1, 1}}};
    p->PC = {{1, 0, 0}, {0, 1, 0}};
    // Has to follow the two Add calls, because it copies the features of a sample that belongs to
    // those classes. The set gets a copy and the sample keeps its own data.
    p->FeatureSetNew.Add(TFeatureData::CreateCopy(p->GetSelSample(0)->FeaturesNew.Items(0)));
    p->SVM = std::make_unique<TSVMmodel>();
    p->SVM->Metric = 1;
    p->SVM->cvmatrix = {{1, 2}, {3, 4}};
    return p;
}

TEST_F(ProjectStream, FilledProjectReadsBackWithEqualHash) {
    auto p = FilledProject();
    TMemoryStream st;
    p->SaveToStream(st);
    TClassList back;
    // Writing leaves the position at the end, so the stream is rewound before it is read.
    st.SetPosition(0);
    back.LoadFromStream(st);
    // Nothing may be left over: a reader that skipped a field, or took one at the wrong width,
    // would end elsewhere or fail.
    EXPECT_EQ(st.BytesLeft(), 0);
    EXPECT_EQ(back.Hash(), p->Hash());
    EXPECT_EQ(back.LastName, "Trial");
    EXPECT_EQ(back.ClassifierPars, p->ClassifierPars);
    EXPECT_EQ(back.FeatureMap, p->FeatureMap);
    EXPECT_EQ(back.PC, p->PC);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.NameOfClass(1), "B");
    ASSERT_TRUE(back.SVM);
    EXPECT_EQ(back.SVM->cvmatrix, p->SVM->cvmatrix);
    EXPECT_TRUE(back.Saved());
    // Written again, the bytes are the same.
    TMemoryStream again;
    back.SaveToStream(again);
    // Comparing the second write with the first also covers written fields that have no check of
    // their own above.
    EXPECT_EQ(again.Bytes(), st.Bytes());
}

TEST_F(ProjectStream, ModelStreamRoundTripAndOldVersionWithSelection) {
    auto p = FilledProject();
    TMemoryStream st;
    p->SaveToDBStream(st);
    TClassList back;
    st.SetPosition(0);
    back.LoadFromDBStream(st);
    EXPECT_EQ(back.FeatureNorm, p->FeatureNorm);
    EXPECT_EQ(back.PC, p->PC);
    EXPECT_EQ(back.FeatureMap, p->FeatureMap);
    EXPECT_TRUE(back.Trained);

    // Version 9: a dropped Boolean array after the offsets, no map.
    const QByteArray v9 = Hex("09000000 01 01000000 000000000000f03f 00000000 02000000 0101 01 00000000");
    // The bytes are version 9, Trained, one norm of 1.0, no offsets, two Booleans, classifier 1
    // and no PC rows. If the Boolean array were not skipped, its count byte 02 would be taken for
    // the classifier, and the checks for cSVM and for no bytes left would fail.
    TMemoryStream old;
    old.WriteBuffer(v9.constData(), v9.size());
    old.SetPosition(0);
    TClassList o;
    o.LoadFromDBStream(old);
    EXPECT_EQ(o.FeatureNorm, TDoubleVector{1.0});
    EXPECT_EQ(o.Classifier, cSVM);
    EXPECT_EQ(old.BytesLeft(), 0);
}

TEST_F(ProjectStream, VersionThreeFileFromHandBuiltBytes) {
    const QByteArray bytes = Hex(R"(
      44 42 50  03 00 00 00  01  02 00 00 00 76 33           # magic, v3, Trained, "v3"
      01 00 00 00  00 00 00 00 00 00 f0 3f                   # FeatureNorm {1}
      01 00 00 00  00 00 00 00 00 00 00 40                   # FeatureOffset {2}
      03 00 00 00  01 00 01                                  # old selection
    )") + QByteArray(41, '\0')                                 // old feature set
        + QByteArray(1, '\x02') + QByteArray(96, '\0')       // classifier record, SVM bit
        + Hex("02000000 000000000000f03f 0000000000000000"    // PC row 1
              "02000000 0000000000000000 000000000000f03f"    // PC row 2
              "00 00000000");                                  // no SVM, no classes
    // Here the classifier is a bit set, so 02 means bit 1, which is cSVM, while the version 9
    // stream above stores the plain value 1. The two PC rows each carry their own length but no
    // row count stands before them.
    TMemoryStream st;
    st.WriteBuffer(bytes.constData(), bytes.size());
    st.SetPosition(0);
    TClassList p;
    p.LoadFromStream(st);
    EXPECT_EQ(st.BytesLeft(), 0);
    EXPECT_TRUE(p.Trained);
    EXPECT_EQ(p.LastName, "v3");
    EXPECT_EQ(p.FeatureOffset, TDoubleVector{2.0});
    EXPECT_EQ(p.Classifier, cSVM);
    EXPECT_EQ(p.PC, (TDoubleMatrix{{1, 0}, {0, 1}}));
    // The record is all zeros after its first byte, so the 2 here and the 100 for PCAPercent are
    // not stored in it as such; loading has to supply them. The 2 agrees with the two PC rows.
    EXPECT_EQ(p.ClassifierPars.PCACount, 2);
    EXPECT_EQ(p.ClassifierPars.PCAReduction, 0);
    EXPECT_EQ(p.ClassifierPars.PCAPercent, 100);
    EXPECT_TRUE(p.FeatureMap.empty());
    EXPECT_EQ(p.FeatureSetNew.Count(), 0);
}

TEST_F(ProjectStream, OtherMagicShowsTheMessageAndLeavesTheProjectEmpty) {
    QTemporaryDir dir;
    const QString name = dir.filePath("other.dbp");
    {
        // The inner block closes the file, which flushes the text to disk before the project opens
        // it.
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PNG and more bytes");
    }
    // Starts from a filled project, so the empty results below prove that a refused file also
    // clears what was loaded before.
    auto p = FilledProject();
    p->LoadFromFile(name);
    EXPECT_EQ(messages, QStringList{"It is not a project file! Scram!"});
    EXPECT_EQ(p->Count(), 0);
    EXPECT_TRUE(p->LastName.isEmpty());
    p->LoadFromFile(dir.filePath("missing.dbp"));
    // The count stays at 1, so a file that does not exist brings up no second message.
    EXPECT_EQ(messages.size(), 1);
}

// Counts larger than the bytes left are refused before anything is made.
TEST_F(ProjectStream, CountsBeyondTheBytesLeftRaise) {
    TMemoryStream st;
    TClassList().SaveToStream(st);
    QByteArray bytes = st.Bytes();
    // The class count is the last four bytes of an empty project, so cutting them off and adding
    // ff ff ff 7f claims 2147483647 classes with no bytes behind them.
    bytes.chop(4);
    bytes += Hex("ffffff7f");  // two billion classes
    TMemoryStream bad;
    bad.WriteBuffer(bytes.constData(), bytes.size());
    bad.SetPosition(0);
    TClassList p;
    EXPECT_THROW(p.LoadFromStream(bad), EReadError);
    // Version 10, Trained off, then the same huge count for FeatureNorm, the first array in the
    // model stream.
    const QByteArray db = Hex("0a000000 00 ffffff7f");
    TMemoryStream dbst;
    dbst.WriteBuffer(db.constData(), db.size());
    dbst.SetPosition(0);
    EXPECT_THROW(p.LoadFromDBStream(dbst), EReadError);
}

}  // namespace
}  // namespace zentrel
