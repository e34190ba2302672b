/*
 * Runs the inference binding in two states: without a usable library, where calls give empty
 * results, and with the real library and generated models. The tests reach it through TFdeep,
 * which holds one model and its shapes, and through LibLoadModel and LibPredict, which work on
 * bare model ids. Message boxes and log lines are collected by InferenceTest, so a test can count
 * what a failure reported. That fixture stops the library after each test, so a test or its SetUp
 * must load it again first.
 */
#include "analysis/inference/Dravik.h"

#include <gtest/gtest.h>

#include <QFile>
#include <vector>

#include "InferenceTestSupport.h"

using namespace zentrel;
using zentrel::test::InferenceTest;

namespace {

// Loads nothing in SetUp: each test chooses the library file, and with it the way loading fails.
class DravikBinding : public InferenceTest {};

class DravikLoaded : public InferenceTest {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests below can rely on a
    // loaded library.
    void SetUp() override {
        InferenceTest::SetUp();
        LoadInferenceLibrary();  // by name, through the run path
        ASSERT_TRUE(InferenceLibraryLoaded()) << messages.join("\n").toStdString();
    }
};

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // EXPECT, because the ASSERT macros return without a value and cannot stand in a function that
    // returns one. After a failed open the result is empty.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

}  // namespace

TEST_F(DravikBinding, WithoutTheLibraryOneMessageAndEverythingIsEmpty) {
    // Nothing has put a library into the temporary folder, so the loader itself fails and gives
    // its reason.
    LoadInferenceLibrary(dir.filePath("libdravik.so"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Error loading Dravik.dll ")) << messages[0].toStdString();
    EXPECT_GT(messages[0].size(), QString("Error loading Dravik.dll ").size());  // the loader's reason
    EXPECT_FALSE(InferenceLibraryLoaded());

    TFdeep fdeep(Model("outputs_4"));
    EXPECT_FALSE(fdeep.Loaded());
    EXPECT_EQ(LinesWith(QString("Warning: Model \"%1\" not Found").arg(Model("outputs_4"))).size(), 1);
    const std::vector<uint8_t> image(16, 1);
    EXPECT_TRUE(fdeep.Predict(image.data(), 4, 4).empty());
    int width = -1, height = -1;
    EXPECT_TRUE(fdeep.Decoder({0.0f, 0.0f}, width, height).empty());
    // Still the value set above: without a library the decoder leaves its out parameters alone.
    EXPECT_EQ(width, -1);
    EXPECT_EQ(fdeep.N_input(), 0);
    EXPECT_EQ(fdeep.N_output(), 0);
    EXPECT_EQ(LibLoadModel(Model("outputs_4")), 0);
    // One shape is put in beforehand, so that a call which cleared or refilled the list would
    // show.
    TShapes shapes{TShape5{1, 2, 3, 4, 5}};
    EXPECT_TRUE(LibPredict(1, image.data(), 4, 4, shapes).empty());
    EXPECT_EQ(shapes.size(), 1u);
    // Still the one message from loading; the calls above added none.
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(DravikBinding, AMissingNameIsReportedOnceAndTheLaterNamesAreNotLookedUp) {
    LoadInferenceLibrary(DRAVIK_WITHOUT_DECODER);
    EXPECT_EQ(messages, QStringList{"Can not find address for \"Decoder\""});
    EXPECT_FALSE(InferenceLibraryLoaded());
    const TDravikEntryPoints& e = DravikEntries();
    EXPECT_NE(e.Predict, nullptr);  // found before the missing name
    EXPECT_EQ(e.Decoder, nullptr);
    EXPECT_EQ(e.Delete, nullptr);
    EXPECT_EQ(e.FdeepFloatSize, nullptr);
    EXPECT_EQ(e.SetLogger, nullptr);
    EXPECT_TRUE(LinesWith("library without Decoder").isEmpty());  // SetLogger never called
    EXPECT_EQ(LibLoadModel(Model("outputs_4")), 0);
}

TEST(TShape5, SizeIsTheProductAndZeroForAnOpenDimension) {
    // 1 x 1 x 0 x 0 x 1 = 0, so a shape with an open side asks for no values.
    EXPECT_EQ((TShape5{1, 1, 0, 0, 1}.Size()), 0);
    EXPECT_EQ((TShape5{1, 1, 512, 512, 1}.Size()), 262144);
}

TEST_F(DravikLoaded, ModelShapesAndOutOfRangeRows) {
    TFdeep fdeep(Model("outputs_4_1"));
    ASSERT_TRUE(fdeep.Loaded());
    EXPECT_EQ(fdeep.N_input(), 1);
    EXPECT_EQ(fdeep.GetInputShape(0), (TShape5{1, 1, 4, 4, 1}));
    // A row past the end or below zero gives a default shape instead of an access outside the
    // list.
    EXPECT_EQ(fdeep.GetInputShape(5), TShape5{});
    EXPECT_EQ(fdeep.GetInputShape(-1), TShape5{});
    // The warm-up call has filled the output shapes.
    ASSERT_EQ(fdeep.N_output(), 2);
    EXPECT_EQ(fdeep.GetOutputShape(0).Depth, 4);
    EXPECT_EQ(fdeep.GetOutputShape(1).Depth, 1);
    EXPECT_EQ(fdeep.GetOutputShape(2), TShape5{});
}

TEST_F(DravikLoaded, PredictKeepsOnlyTheFirstOfExactlyTwoOutputs) {
    const struct {
        // With outputs of 4 and 1 values only the first 4 remain. A single output gives its 4, and
        // three outputs are joined: 4 + 1 + 1 = 6.
        const char* model;
        std::size_t values;
    } cases[] = {{"outputs_4_1", 4}, {"outputs_4", 4}, {"outputs_4_1_1", 6}};
    const std::vector<uint8_t> image(16, 200);
    for (const auto& c : cases) {
        TFdeep fdeep(Model(c.model));
        ASSERT_TRUE(fdeep.Loaded()) << c.model;
        EXPECT_EQ(fdeep.Predict(image.data(), 4, 4).size(), c.values) << c.model;
    }
}

TEST_F(DravikLoaded, LoadingTwiceLeavesOnlyTheSecondModel) {
    TFdeep fdeep(Model("outputs_4"));
    const int first = fdeep.ModelId();
    fdeep.LoadModel(Model("outputs_4_1_1"));
    const int second = fdeep.ModelId();
    // Both ids must be real and different, or the refusal of the first one below would prove
    // nothing: an id of zero is refused without any model.
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    ASSERT_NE(first, second);
    const std::vector<uint8_t> image(16, 7);
    TShapes shapes;
    EXPECT_TRUE(LibPredict(first, image.data(), 4, 4, shapes).empty());  // deleted in the library
    EXPECT_EQ(LibPredict(second, image.data(), 4, 4, shapes).size(), 6u);
    EXPECT_EQ(shapes.size(), 3u);
    EXPECT_EQ(fdeep.ModelName(), Model("outputs_4_1_1"));
}

TEST_F(DravikLoaded, AMissingModelFileLogsTheWarningWithItsName) {
    const QString missing = dir.filePath("no such model.json");
    TFdeep fdeep(missing);
    EXPECT_FALSE(fdeep.Loaded());
    EXPECT_EQ(LinesWith(QString("Warning: Model \"%1\" not Found").arg(missing)).size(), 1);
}

TEST_F(DravikLoaded, DecoderScalesClampsAndRoundsTiesToEven) {
    TFdeep fdeep(Model("decoder_values"));
    ASSERT_TRUE(fdeep.Loaded());
    int width = 0, height = 0;
    // The first byte comes from 0.5 x 255 = 127.5, a tie between 127 and 128.
    const std::vector<uint8_t> bytes = fdeep.Decoder({0.3f, -0.2f}, width, height);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 1);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{128, 0, 255}));  // 127.5 rounds to the even 128
}

// The vectors run on several threads; under ThreadSanitizer this also shows
// that their library calls and shape updates never overlap.
TEST_F(DravikLoaded, Embedding2GivesTheFirstTwoValuesOfEachVector) {
    TFdeep fdeep(Model("decoder_values"));
    const std::vector<std::vector<float>> data(50, std::vector<float>{1.0f, 2.0f});
    const auto result = fdeep.Embedding2(data);
    // The result is turned round: two lists, one for each coordinate, with one entry for each
    // input vector.
    ASSERT_EQ(result[0].size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(result[0][i], 0.5f);
        EXPECT_EQ(result[1][i], -1.0f);
    }
}

TEST_F(DravikLoaded, AModelFromJsonTextKeepsTheModelName) {
    // ReadAll gives a QByteArray, which selects the constructor for JSON text; a QString would be
    // taken as a file name.
    TFdeep fdeep(ReadAll(Model("outputs_4")));
    EXPECT_TRUE(fdeep.Loaded());
    EXPECT_EQ(fdeep.N_output(), 1);
    EXPECT_TRUE(fdeep.ModelName().isEmpty());
    fdeep.LoadModelFromString("{ not a model");
    // Text that fails to parse also drops the model loaded before. The warning about a model not
    // found belongs to files and stays away.
    EXPECT_FALSE(fdeep.Loaded());
    EXPECT_TRUE(LinesWith("Warning: Model").isEmpty());
}

TEST_F(DravikLoaded, AFailingCallWritesOneLibraryLineToTheProgramLog) {
    TFdeep fdeep(Model("outputs_4"));
    ASSERT_TRUE(fdeep.Loaded());
    const int before = logLines.size();
    // Nine bytes fill 3 x 3, so the buffer matches the sides given and only the model's input size
    // is wrong.
    const std::vector<uint8_t> image(9, 0);
    EXPECT_TRUE(fdeep.Predict(image.data(), 3, 3).empty());  // the model takes 4 x 4
    EXPECT_EQ(logLines.size(), before + 1) << logLines.join("\n").toStdString();
}

TEST_F(DravikLoaded, NoCallWithAnIdOfZeroOrBelow) {
    const std::vector<uint8_t> image(16, 0);
    TShapes shapes{TShape5{1, 1, 1, 1, 1}};
    const int before = logLines.size();
    EXPECT_TRUE(LibPredict(0, image.data(), 4, 4, shapes).empty());
    EXPECT_TRUE(LibPredict(-3, image.data(), 4, 4, shapes).empty());
    EXPECT_EQ(shapes.size(), 1u);
    // A call that fails inside the library writes a log line, as the test above shows. An
    // unchanged count therefore means that the library was not called.
    EXPECT_EQ(logLines.size(), before);
}
