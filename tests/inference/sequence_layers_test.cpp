// Recurrent layers over long sequences, and the layer classes of later
// converter generations, which stay unknown.

#include "DravikLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zentrel::test {
namespace {

// An LSTM of `units` units (all weights 0.1) over a sequence of open length
// with one feature.
std::string OpenLengthLstm(int units, bool returnSequences) {
    const std::string n = std::to_string(units);
    const auto filled = [](int count) {
        std::string list = "[";
        for (int i = 0; i < count; ++i)
            list += (i ? ", " : "") + std::string("0.1");
        return list + "]";
    };
    return R"({"architecture": {"class_name": "Model", "config": {"name": "m", "layers": [
        {"class_name": "InputLayer", "name": "x", "config": {"batch_input_shape": [null, null, 1]}, "inbound_nodes": []},
        {"class_name": "LSTM", "name": "lstm", "config": {"units": )" + n +
           R"(, "activation": "tanh", "recurrent_activation": "sigmoid", "use_bias": true, "return_sequences": )" +
           (returnSequences ? "true" : "false") + R"(, "return_state": false, "go_backwards": false,
            "stateful": false}, "inbound_nodes": [[["x", 0, 0, {}]]]}],
        "input_layers": [["x", 0, 0]], "output_layers": [["lstm", 0, 0]]}},
        "image_data_format": "channels_last", "input_shapes": [[null, 1]],
        "trainable_params": {"lstm": {"weights": )" + filled(4 * units) + R"(, "recurrent_weights": )" +
           filled(4 * units * units) + R"(, "bias": )" + filled(4 * units) + "}}}";
}

// The steps run in a loop and only a block of input projections is held at
// a time: a million steps take neither stack nor memory per step.
TEST(RecurrentLayers, MillionStepsRunInTheirInputAndOutput) {
    DravikLibrary dravik;
    dravik.CaptureLog();
    const int id = dravik.LoadModelFromChar(OpenLengthLstm(2, false).c_str(), true, 0.001f);
    ASSERT_EQ(id, 1) << DravikLibrary::Lines().back();
    const std::vector<std::uint8_t> pixels(1000000, 255);
    const long before = PeakKilobytes();
    Prediction p(dravik);
    dravik.Predict(id, pixels.data(), static_cast<int>(pixels.size()), 1, &p.shapes, &p.count, &p.values, &p.total);
    ASSERT_EQ(p.total, 2) << (DravikLibrary::Lines().empty() ? "" : DravikLibrary::Lines().back());
    EXPECT_GT(p.values[0], 0.0f);
    EXPECT_LT(PeakKilobytes() - before, 64 * 1024);
}

// Every step's output of 268 units over a million steps, with the input,
// is more than the prediction budget: refused with one line before the loop
// starts.
TEST(RecurrentLayers, SequenceOutputAboveTheBudgetIsRefused) {
    DravikLibrary dravik;
    const int id = dravik.LoadModelFromChar(OpenLengthLstm(268, true).c_str(), true, 0.001f);
    ASSERT_EQ(id, 1);
    dravik.CaptureLog();
    const std::vector<std::uint8_t> pixels(1000000, 255);
    Prediction p(dravik);
    dravik.Predict(id, pixels.data(), static_cast<int>(pixels.size()), 1, &p.shapes, &p.count, &p.values, &p.total);
    ASSERT_EQ(DravikLibrary::Lines().size(), 1u);
    EXPECT_EQ(DravikLibrary::Lines()[0].rfind("prediction refused: the model would hold ", 0), 0u)
        << DravikLibrary::Lines()[0];
    EXPECT_EQ(p.values, nullptr);
}

struct RefusedEdit {
    const char* file;
    const char* from;  // first occurrence replaced
    const char* to;
    const char* message;
};

void PrintTo(const RefusedEdit& e, std::ostream* os) { *os << e.message; }

class RefusedRecurrentTest : public testing::TestWithParam<RefusedEdit> {};

// Recurrent configurations that would compute something else than the
// stored model describes are refused with one clear line.
TEST_P(RefusedRecurrentTest, GivesItsReason) {
    const RefusedEdit& edit = GetParam();
    std::string text = ReadText(ModelPath(edit.file));
    const std::size_t at = text.find(edit.from);
    ASSERT_NE(at, std::string::npos) << edit.from;
    text.replace(at, std::string(edit.from).size(), edit.to);
    DravikLibrary dravik;
    dravik.CaptureLog();
    EXPECT_EQ(dravik.LoadModelFromChar(text.c_str(), true, 0.001f), 0);
    ASSERT_FALSE(DravikLibrary::Lines().empty());
    EXPECT_EQ(DravikLibrary::Lines().back(), edit.message);
}

INSTANTIATE_TEST_SUITE_P(
    Refused, RefusedRecurrentTest,
    testing::Values(
        RefusedEdit{"generated/lstm.json", R"("stateful":false)", R"("stateful":true)",
                    "stateful recurrent layers are not supported"},
        RefusedEdit{"generated/lstm.json", R"("stateful":false)", R"("stateful":false,"time_major":true)",
                    "time-major recurrent layers are not supported"},
        RefusedEdit{"generated/bidirectional.json", R"("merge_mode":"concat")", R"("merge_mode":"max")",
                    "unsupported merge mode: max"},
        RefusedEdit{"generated/bidirectional.json", R"("class_name":"LSTM")", R"("class_name":"Dense")",
                    "layer bi_concat wraps Dense, not a recurrent layer"},
        RefusedEdit{"generated/conv_padding.json", R"("padding":"same")", R"("padding":"causal")",
                    "causal padding is only supported in Conv1D"}));

// An index outside the table must not read outside it.
TEST(EmbeddingLayer, IndexOutsideTheTableIsRefusedWithOneLine) {
    DravikLibrary dravik;
    const int id = dravik.LoadModel(ModelPath("generated/embedding.json").c_str(), true, 0.0001f);
    ASSERT_EQ(id, 1);
    dravik.CaptureLog();
    for (const float wrong : {20.0f, -1.0f, std::nanf("")}) {
        DravikLibrary::Lines().clear();
        std::vector<float> words(9, 3.0f);
        words[4] = wrong;
        Prediction p(dravik);
        dravik.Predict_float(id, words.data(), 9, &p.shapes, &p.count, &p.values, &p.total);
        ASSERT_EQ(DravikLibrary::Lines().size(), 1u) << wrong;
        EXPECT_EQ(DravikLibrary::Lines()[0].rfind("layer embedding has no row ", 0), 0u) << DravikLibrary::Lines()[0];
        EXPECT_EQ(p.values, nullptr);
    }
    std::vector<float> words(9, 19.9f);
    Prediction p(dravik);
    dravik.Predict_float(id, words.data(), 9, &p.shapes, &p.count, &p.values, &p.total);
    EXPECT_EQ(p.count, 2);
}

class LaterGenerationLayerTest : public testing::TestWithParam<const char*> {};

// Layers that later converters added keep the clear refusal.
TEST_P(LaterGenerationLayerTest, IsAnUnknownLayerType) {
    std::string text = ReadText(ModelPath("generated/lstm.json"));
    const std::string from = R"("class_name":"LSTM")";
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, from.size(), std::string(R"("class_name":")") + GetParam() + "\"");
    DravikLibrary dravik;
    dravik.CaptureLog();
    EXPECT_EQ(dravik.LoadModelFromChar(text.c_str(), true, 0.001f), 0);
    ASSERT_FALSE(DravikLibrary::Lines().empty());
    EXPECT_EQ(DravikLibrary::Lines().back(), std::string("unknown layer type: ") + GetParam());
}

INSTANTIATE_TEST_SUITE_P(Refused, LaterGenerationLayerTest,
                         testing::Values("MultiHeadAttention", "Attention", "Conv3D", "LayerNormalization",
                                         "GroupNormalization", "UnitNormalization", "SimpleRNN"));

}  // namespace
}  // namespace zentrel::test
