// The model stream, byte for byte against fixtures written field by field:
// version 7 out, versions 1 to 7 in, and damaged streams refused with the
// object cleared. Only version 1 (a libsvm text model) needs the library.

#include <cmath>

#include "SvmBytes.h"
#include "SvmTestSupport.h"
#include "analysis/svm/SvmRecords.h"
#include "core/streams/Streamtools.h"

namespace zentrel::test {
namespace {

// Compares model streams as raw bytes: the helpers assemble a stream in a TBytes buffer, Load
// places it in a memory stream and hands it to a TSVMmodel, and Saved turns the object back into
// bytes for an exact comparison. Layout and reader are thus tested apart from each other, since
// the expected bytes do not come from the writer. Tests of damaged input first fill the object
// with FullStream, so that a failed load has something to clear. ExpectTwoClassModel holds the
// values shared by the current layout and the older ones.
QByteArray Saved(const TSVMmodel& svm) {
    TMemoryStream st;
    svm.SaveToStream(st);
    return st.Bytes();
}

bool Load(TSVMmodel& svm, const QByteArray& bytes) {
    TMemoryStream st(bytes);
    return svm.LoadFromStream(st);
}

// Builds the part of a version 7 stream that comes before the model flag. The matrix is stored as
// a row count and then, for each row, its length and values, so this one reads back as {{4, 1},
// {0, 3}}. The final zero is an empty SupportVectors list.
TBytes Header7(int metric, int nFold, int nRep) {
    TBytes t;
    t.i(7).i(metric).i(nFold).i(nRep);
    t.i(2).i(2).d(4).d(1).i(2).d(0).d(3);  // cvmatrix
    t.i(0);                                // SupportVectors
    return t;
}

// Version 7 with the two-class model, its parameters and its problem.
TBytes FullStream() {
    TBytes t = Header7(0, 5, 2);
    // The 1 announces a model; a stream without one has 0 here and goes straight on to the
    // parameter block.
    t.i(1).add(RbfRecord(0.5, 1)).add(TwoClassModelTail(true));
    t.add(ParamsBlock(RbfRecord(0.5, 1), 0, 5));
    return t.add(FourRowProblem());
}

// The ASSERT leaves only this function, not the calling test, and keeps the lines below from
// following a null model.
void ExpectTwoClassModel(const TSVMmodel& svm) {
    ASSERT_NE(svm.model, nullptr);
    const svm_model& m = *svm.model;
    EXPECT_EQ(m.free_sv, 2);
    EXPECT_EQ(m.nr_class, 2);
    EXPECT_EQ(svm.SVCount(), 3);
    // Two classes need one coefficient row, with a column for each of the three support vectors.
    EXPECT_EQ(m.sv_coef[0][2], -1.5);
    EXPECT_EQ(m.SV[1][0].value, 0.3);
    // The second support vector has one feature, so its terminator already stands at node 1.
    EXPECT_EQ(m.SV[1][1].index, -1);
    EXPECT_EQ(m.SV[2][1].value, 0.8);
    EXPECT_EQ(m.rho[0], 0.25);
    EXPECT_EQ(m.probA, nullptr);
    EXPECT_EQ(m.nSV[0], 2);
    EXPECT_EQ(m.param.gamma, 0.5);
}

TEST_F(SvmTest, UntrainedModelIs172Bytes) {
    TSVMmodel svm;
    // Eight ints, 80 zero bytes, two ints, 48 zero bytes and a last int give 32 + 80 + 8 + 48 + 4
    // = 172. Empty lists and a missing model still write their zero counts.
    const QByteArray expected =
        TBytes().i(7).i(0).i(0).i(0).i(0).i(0).i(0).i(100).zeros(80).i(0).i(0).zeros(48).i(0).b;
    EXPECT_EQ(expected.size(), 172);
    EXPECT_EQ(Saved(svm), expected);
}

TEST_F(SvmTest, ParameterBlockCarriesTheWeights) {
    TAllParams p = RbfParams(1, 0.5);
    p.n_fold = 5;
    p.cg = {-5, 15, 2, -15, 3, 2};
    p.SetWeights({1, 2}, {0.5, 2.0});
    TBytes record;
    // The weight count keeps its place between C and nu, but the arrays follow after the fixed
    // fields: labels 1 and 2 first, then weights 0.5 and 2.0. A reader must therefore remember the
    // count until the whole record is read.
    record.i(0).i(2).i(3).d(0.5).d(0).d(100).d(0.001).d(1).i(2).d(0.5).d(0.1).i(1).i(0).i(1).i(2).d(0.5).d(2.0);
    TMemoryStream st;
    p.SaveToStream(st);
    EXPECT_EQ(st.Bytes(), ParamsBlock(record, 0, 5).b);

    TAllParams back;
    st.SetPosition(0);
    back.LoadFromStream(st, 7);
    ASSERT_EQ(back.svm_pars.nr_weight, 2);
    EXPECT_EQ(back.svm_pars.weight_label[1], 2);
    EXPECT_EQ(back.svm_pars.weight[0], 0.5);
    const TAllParams copy = back;  // a copy owns its own weight arrays
    EXPECT_NE(copy.svm_pars.weight, back.svm_pars.weight);
    EXPECT_EQ(copy.svm_pars.weight[1], 2.0);
}

TEST_F(SvmTest, TwoClassModelStreamReadsAndWritesBackByteForByte) {
    TSVMmodel svm;
    ASSERT_TRUE(Load(svm, FullStream().b));
    ExpectTwoClassModel(svm);
    // The result is a zero-based training row: the third support vector is the fourth row of the
    // problem, which is why its 0.8 shows up again in Row(3) below.
    EXPECT_EQ(svm.GetIndexOfSV(2), 3);
    EXPECT_EQ(svm.nFold, 5);
    EXPECT_EQ(svm.nRep, 2);
    EXPECT_EQ(svm.cvmatrix, (TDoubleMatrix{{4, 1}, {0, 3}}));
    EXPECT_EQ(svm.params.n_fold, 5);
    EXPECT_EQ(svm.params.cg.g_begin, -15);
    ASSERT_EQ(svm.problem.l(), 4);
    EXPECT_EQ(svm.problem.Row(1)[1].index, -1);
    EXPECT_EQ(svm.problem.Row(3)[1].value, 0.8);
    // Equal bytes also cover the fields that no expectation above names.
    EXPECT_EQ(Saved(svm), FullStream().b);
}

TEST_F(SvmTest, RoundTripKeepsEveryField) {
    TSVMmodel svm;
    ASSERT_TRUE(Load(svm, FullStream().b));
    svm.Metric = 1;
    svm.SupportVectors = {{0.1, 0.2}, {0.3, NAN}, {0.9, 0.8}};
    svm.params.SetWeights({2}, {3.0});
    const QByteArray bytes = Saved(svm);

    TSVMmodel back;
    ASSERT_TRUE(Load(back, bytes));
    EXPECT_EQ(back.Metric, 1);
    ASSERT_EQ(back.SupportVectors.size(), 3u);
    // NaN compares unequal even to itself, so comparing the matrices directly would fail although
    // the value survived.
    EXPECT_TRUE(std::isnan(back.SupportVectors[1][1]));
    EXPECT_EQ(back.params.svm_pars.weight[0], 3.0);
    ExpectTwoClassModel(back);
    EXPECT_EQ(Saved(back), bytes);
}

// Samples with NaN values give shorter rows; the stream keeps one node
// count, the longest row's, and pads the others with terminators. The
// first row may be the short one.
TEST_F(SvmTest, ProblemWithNaNRowsKeepsEveryNode) {
    TSVMmodel svm;
    svm.BuildProblem({1, 1, 2, 2}, {{NAN, 0.2}, {0.3, 0.4}, {0.5, NAN}, {NAN, NAN}});
    TMemoryStream st;
    svm.problem.SaveToStream(st);
    TBytes expected;
    expected.i(4).d(1).d(1).d(2).d(2).i(3);
    // Features are numbered from 1 and a NaN is left out, so 0.2 in the second column becomes node
    // 2 in first place. The longest row has two nodes and a terminator, hence the width of 3
    // written above.
    expected.node(2, 0.2).node(-1, 0).node(-1, 0);
    expected.node(1, 0.3).node(2, 0.4).node(-1, 0);
    expected.node(1, 0.5).node(-1, 0).node(-1, 0);
    expected.node(-1, 0).node(-1, 0).node(-1, 0);
    EXPECT_EQ(st.Bytes(), expected.b);

    TSvmProblem back;
    st.SetPosition(0);
    back.LoadFromStream(st, false);
    EXPECT_EQ(back.Row(1)[1].value, 0.4);
    // A row of NaN only has no features left and starts with its terminator.
    EXPECT_EQ(back.Row(3)[0].index, -1);
}

// The node block is sized by the first row; a longer row is refused.
TEST_F(SvmTest, RowLongerThanTheFirstIsRefused) {
    TSVMmodel svm;
    EXPECT_THROW(svm.BuildProblem({1, 2}, {{0.5}, {0.5, 0.6}}), EInvalidProblem);
    TAllParams p = RbfParams();
    // Train turns the exception into false and one log line, without a message box.
    EXPECT_FALSE(svm.Train(p, {1, 2}, {{0.5}, {0.5, 0.6}}));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(LinesWith("does not fit").size(), 1);
}

TEST_F(SvmTest, OlderVersionsKeepMetricAndSupportVectors) {
    struct TCase {
        int version;
        int metricAfter;
    };
    for (const TCase c : {TCase{6, 4}, TCase{5, 9}}) {
        TSVMmodel svm;
        svm.Metric = 9;
        svm.SupportVectors = {{1, 2}};
        TBytes t;
        t.i(c.version);
        // The metric entered the stream with version 6. Reading version 5 must leave the object's
        // 9 alone, while version 6 replaces it with 4.
        if (c.version > 5) t.i(4);
        // Fold count 3, one repetition, an empty matrix, no model, the parameters and an empty
        // problem. No support vector list is stored, so the one set above has to survive the load.
        t.i(3).i(1).i(0).i(0).add(ParamsBlock(RbfRecord(0.5, 1), 2, 3)).i(0);
        ASSERT_TRUE(Load(svm, t.b)) << c.version;
        EXPECT_EQ(svm.Metric, c.metricAfter) << c.version;
        EXPECT_EQ(svm.SupportVectors, (TDoubleMatrix{{1, 2}})) << c.version;
        EXPECT_EQ(svm.nFold, 3);
        EXPECT_EQ(svm.params.metric, 2);
    }
}

TEST_F(SvmTest, ParameterBlockWithoutMarkerKeepsMetric) {
    TSVMmodel svm;
    svm.params.metric = 5;
    TBytes t = Header7(0, 0, 0);
    // The parameter record starts right after the model flag here, with nothing in front that
    // carries a metric. The 8 is C and 0.25 is gamma, as RbfRecord takes gamma first; the 4 is the
    // fold count, followed by the six grid limits.
    t.i(0).add(RbfRecord(0.25, 8)).i(4).d(-5).d(15).d(2).d(-15).d(3).d(2).i(0);
    ASSERT_TRUE(Load(svm, t.b));
    EXPECT_EQ(svm.params.metric, 5);
    EXPECT_EQ(svm.params.n_fold, 4);
    EXPECT_EQ(svm.params.svm_pars.C, 8);
}

// Versions 2 to 4 hold raw images of an older parameter record: 88 bytes
// packed, or 96 bytes aligned with 16-byte nodes.
TEST_F(SvmTest, OldestStreamsReadTheirRawRecords) {
    TBytes v4;  // packed image, 12-byte nodes, no sv_indices
    // After the version come the fold count 5, one repetition, an empty matrix and the model flag.
    // Version 3 below has only matrix and flag, version 2 only the flag.
    v4.i(4).i(5).i(1).i(0).i(1).add(PackedImage(0.5, 1)).add(TwoClassModelTail(false));
    v4.add(PackedImage(0.5, 1)).i(5).d(-5).d(15).d(2).d(-15).d(3).d(2).add(FourRowProblem());

    TBytes v3;  // aligned image, 16-byte nodes
    v3.i(3).i(0).i(1).add(AlignedImage(0.5, 1));
    // Two classes, three support vectors and their coefficients, then the node total over all
    // rows: 3 + 2 + 3 = 8, terminators included.
    v3.i(2).i(3).d(1.0).d(0.5).d(-1.5).i(8);
    v3.wideNode(1, 0.1).wideNode(2, 0.2).wideNode(-1, 0).wideNode(1, 0.3).wideNode(-1, 0);
    v3.wideNode(1, 0.9).wideNode(2, 0.8).wideNode(-1, 0);
    v3.i(1).d(0.25).i(0).i(0).i(2).i(1).i(2).i(2).i(2).i(1);
    v3.add(AlignedImage(0.5, 1)).i(5).d(-5).d(15).d(2).d(-15).d(3).d(2);
    v3.i(1).d(1).i(2).wideNode(1, 0.7).wideNode(-1, 0);

    TBytes v2;  // no cvmatrix
    v2.i(2).i(1).add(PackedImage(0.5, 1)).add(TwoClassModelTail(false));
    v2.add(PackedImage(0.5, 1)).i(5).d(-5).d(15).d(2).d(-15).d(3).d(2).i(0);

    for (const auto& [name, bytes] : {std::pair{"v4", v4.b}, {"v3", v3.b}, {"v2", v2.b}}) {
        TSVMmodel svm;
        ASSERT_TRUE(Load(svm, bytes)) << name;
        ExpectTwoClassModel(svm);
        EXPECT_EQ(svm.model->sv_indices, nullptr) << name;
        EXPECT_EQ(svm.params.svm_pars.C, 1) << name;
        EXPECT_EQ(svm.params.svm_pars.shrinking, 1) << name;
        EXPECT_EQ(svm.params.n_fold, 5) << name;
    }
    // Version 3 is loaded again because its problem differs from the others: a single row of wide
    // nodes, which shows that the node width also applies there.
    TSVMmodel svm;
    ASSERT_TRUE(Load(svm, v3.b));
    ASSERT_EQ(svm.problem.l(), 1);
    EXPECT_EQ(svm.problem.Row(0)[0].value, 0.7);
}

TEST_F(SvmTest, RecordThatFitsNeitherImageIsRefused) {
    TBytes image = AlignedImage(0.5, 1);
    // The field takes the last four bytes of the 96-byte image, and 7 is no valid switch value, so
    // the aligned reading must fail too.
    image.b[92] = 7;  // probability 7
    TBytes t;
    t.i(2).i(0).add(image).i(5).d(-5).d(15).d(2).d(-15).d(3).d(2).i(0);
    TSVMmodel svm;
    EXPECT_FALSE(Load(svm, t.b));
    TMemoryStream st(image.b);
    // The record reader throws; LoadFromStream above turns the same failure into false.
    EXPECT_THROW(ReadSvmParameter(st, 2), Exception);
}

TEST_F(SvmTest, DamagedStreamsGiveFalseAndAClearedObject) {
    TBytes fewTerminators = Header7(0, 5, 2);
    fewTerminators.i(1).add(RbfRecord(0.5, 1)).i(2).i(3).d(1.0).d(0.5).d(-1.5);
    // The node total matches the nodes present, so only counting terminators reveals that the
    // third support vector has no row.
    fewTerminators.i(4).node(1, 0.1).node(-1, 0).node(1, 0.3).node(-1, 0);  // two of three
    fewTerminators.i(1).d(0.25).i(0).i(0).i(0).i(2).i(1).i(2).i(2).i(2).i(1);
    fewTerminators.add(ParamsBlock(RbfRecord(0.5, 1), 0, 5)).add(FourRowProblem());

    TBytes noClass = Header7(0, 5, 2);
    noClass.i(1).add(RbfRecord(0.5, 1)).i(0).i(3);

    TBytes badVersion;
    badVersion.i(8).i(0);

    std::vector<std::pair<std::string, QByteArray>> cases = {
        {"too few terminators", fewTerminators.b}, {"nr_class 0", noClass.b}, {"version 8", badVersion.b}};
    const QByteArray full = FullStream().b;
    // Cutting at every third byte ends the stream inside ints, doubles and counts alike. It starts
    // with an empty stream and never reaches the full length.
    for (int n = 0; n < full.size(); n += 3) cases.push_back({"cut at " + std::to_string(n), full.left(n)});

    for (const auto& [name, bytes] : cases) {
        TSVMmodel svm;
        // Loading a good stream first matters: a fresh object is empty anyway and would pass the
        // checks below without being cleared.
        ASSERT_TRUE(Load(svm, full));
        EXPECT_FALSE(Load(svm, bytes)) << name;
        EXPECT_EQ(svm.model, nullptr) << name;
        EXPECT_EQ(svm.problem.l(), 0) << name;
    }
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SvmTest, ReaderRefusesCountsThatDoNotFitTheModel) {
    TBytes rhoTooShort = Header7(0, 5, 2);
    // Three classes need 3 * 2 / 2 = 3 rho values, but the stream announces one. The six
    // coefficients are right, (3 - 1) * 3, so that rho is the only mismatch.
    rhoTooShort.i(1).add(RbfRecord(0.5, 1)).i(3).i(3).d(1).d(1).d(1).d(1).d(1).d(1).i(3);
    rhoTooShort.node(-1, 0).node(-1, 0).node(-1, 0).i(1).d(0.25);
    rhoTooShort.add(ParamsBlock(RbfRecord(0.5, 1), 0, 5)).i(0);

    TBytes nSVTooMany = Header7(0, 5, 2);
    nSVTooMany.i(1).add(RbfRecord(0.5, 1)).i(2).i(3).d(1.0).d(0.5).d(-1.5).i(3);
    nSVTooMany.node(-1, 0).node(-1, 0).node(-1, 0).i(1).d(0.25).i(0).i(0).i(0);
    // The per-class counts 2 and 5 add up to 7, although the model holds three support vectors.
    nSVTooMany.i(2).i(1).i(2).i(2).i(2).i(5);
    nSVTooMany.add(ParamsBlock(RbfRecord(0.5, 1), 0, 5)).i(0);

    for (const QByteArray& bytes : {rhoTooShort.b, nSVTooMany.b}) {
        TSVMmodel svm;
        EXPECT_FALSE(Load(svm, bytes));
    }
}

}  // namespace
}  // namespace zentrel::test
