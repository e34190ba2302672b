// Every model file fixture loads with its stored test case checked by the
// library's own verify step; broken files fail with the library's message.

#include "DravikLibrary.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

namespace zentrel::test {
namespace {

class ModelFileTest : public testing::TestWithParam<std::string> {};

// Each file's expected outputs were computed apart from the engine (torch
// with TensorFlow's rules, or by hand for the micro models).
TEST_P(ModelFileTest, PassesItsStoredTestCase) {
    DravikLibrary dravik;
    dravik.CaptureLog();
    const std::string path = ModelPath(GetParam());
    const int id = dravik.LoadModel(path.c_str(), true, 0.0001f);
    std::string log;
    for (const std::string& line : DravikLibrary::Lines())
        log += line;
    EXPECT_EQ(id, 1) << log;
    EXPECT_NE(log.find("Running test 1 of 1 ... done. elapsed time: "), std::string::npos) << log;
    EXPECT_NE(log.find("Loading, constructing, testing of " + path + " took "), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Generated, ModelFileTest,
    testing::Values("generated/conv_padding.json", "generated/pooling.json",
                    "generated/depthwise_separable.json", "generated/transposed.json",
                    "generated/dense_shapes.json", "generated/merge.json",
                    "generated/shared_and_nested.json", "generated/shared_and_nested_k3.json",
                    "generated/activations.json", "generated/activations_k3.json",
                    "generated/activation_layers.json", "generated/activation_layers_k3.json",
                    "generated/resampling.json", "generated/open_scorer.json",
                    "generated/open_scorer_legacy.json", "generated/decoder.json"),
    [](const auto& info) {
        std::string name = info.param.substr(info.param.find('/') + 1);
        return name.substr(0, name.find('.'));
    });

// One-dimensional, recurrent and wrapper layers, against torch's Conv1d,
// pooling, LSTM, GRU and Embedding with the weights laid out as Keras has them.
INSTANTIATE_TEST_SUITE_P(
    Sequence, ModelFileTest,
    testing::Values("generated/conv1d.json", "generated/conv1d_k3.json", "generated/conv1d_stack_legacy.json",
                    "generated/merge_permute.json", "generated/lstm.json", "generated/lstm_legacy.json",
                    "generated/gru.json", "generated/cudnn.json", "generated/bidirectional.json",
                    "generated/time_distributed.json", "generated/embedding.json", "generated/sequence_1.json",
                    "generated/sequence_1000.json"),
    [](const auto& info) {
        std::string name = info.param.substr(info.param.find('/') + 1);
        return name.substr(0, name.find('.'));
    });

INSTANTIATE_TEST_SUITE_P(
    HandComputed, ModelFileTest,
    testing::Values("micro/identity_open.json", "micro/two_outputs.json", "micro/dense_3_1.json",
                    "micro/conv_2x2_on_3x3x2.json", "micro/same_even_kernel.json",
                    // Regression: softmax covers every leading position of a rank-4 tensor.
                    "micro/softmax_rank4.json",
                    // Regression: ReLU's slope and threshold apply without a max_value.
                    "micro/relu_slope_without_max.json"),
    [](const auto& info) {
        std::string name = info.param.substr(info.param.find('/') + 1);
        return name.substr(0, name.find('.'));
    });

// Files in the layout of the converter's first generation (2018): shapes of
// three numbers, depth first, the window-offset flags, no hash. A flat input
// is stored as [4, 1, 1]; the image's values change order with its shape.
INSTANTIATE_TEST_SUITE_P(
    FirstGeneration, ModelFileTest,
    testing::Values("generated/first_generation_dense.json", "generated/first_generation_image.json"),
    [](const auto& info) {
        std::string name = info.param.substr(info.param.find('/') + 1);
        return name.substr(0, name.find('.'));
    });

struct GenerationEdit {
    const char* name;
    std::function<void(nlohmann::json&)> edit;
    const char* message;  // the one failure line
};

void PrintTo(const GenerationEdit& c, std::ostream* os) { *os << c.name; }

class FirstGenerationEditTest : public testing::TestWithParam<GenerationEdit> {};

// Only the three together mark the depth-first order: a file with a hash, or
// without the flags, keeps its three numbers as [height, width, depth]. In a
// depth-first file every shape has three numbers.
TEST_P(FirstGenerationEditTest, IsReadDepthLastOrRefused) {
    DravikLibrary dravik;
    dravik.CaptureLog();
    nlohmann::json file = nlohmann::json::parse(ReadText(ModelPath("generated/first_generation_dense.json")));
    GetParam().edit(file);
    EXPECT_EQ(dravik.LoadModelFromChar(file.dump().c_str(), true, 0.0001f), 0);
    ASSERT_FALSE(DravikLibrary::Lines().empty());
    EXPECT_EQ(DravikLibrary::Lines().back(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Recognition, FirstGenerationEditTest,
    testing::Values(
        GenerationEdit{"WithHash", [](nlohmann::json& f) { f["hash"] = "0123"; },
                       "layer dense_1 expects 4 inputs but got 1"},
        GenerationEdit{"WithoutFlags",
                       [](nlohmann::json& f) {
                           for (auto it = f.begin(); it != f.end();)
                               it = it.value().is_boolean() ? f.erase(it) : std::next(it);
                       },
                       "layer dense_1 expects 4 inputs but got 1"},
        GenerationEdit{"TestShapeOfFourNumbers",
                       [](nlohmann::json& f) { f["tests"][0]["inputs"][0]["shape"] = {4, 1, 1, 1}; },
                       "a shape of this model file must have three numbers, not 4"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BrokenFile {
    const char* file;
    const char* message;  // start of the one failure line
};

class BrokenFileTest : public testing::TestWithParam<BrokenFile> {};

TEST_P(BrokenFileTest, FailsWithOneLine) {
    DravikLibrary dravik;
    dravik.CaptureLog();
    EXPECT_EQ(dravik.LoadModel(ModelPath(GetParam().file).c_str(), true, 0.0001f), 0);
    ASSERT_FALSE(DravikLibrary::Lines().empty());
    const std::string last = DravikLibrary::Lines().back();
    EXPECT_EQ(last.rfind(GetParam().message, 0), 0u) << last;
}

INSTANTIATE_TEST_SUITE_P(
    Generated, BrokenFileTest,
    testing::Values(BrokenFile{"generated/bad_expected_value.json", "test failed: output=0 pos="},
                    BrokenFile{"generated/bad_unknown_layer.json", "unknown layer type: FancyLayer"},
                    BrokenFile{"generated/bad_truncated.json", "[json.exception.parse_error.101]"},
                    BrokenFile{"generated/bad_data_format.json", "only channels_last data format supported"},
                    // Regression: NaN results must not count as matching a stored number.
                    BrokenFile{"generated/bad_nan_output.json", "test failed: output=0 pos="}),
    [](const auto& info) {
        std::string name = std::string(info.param.file).substr(14);
        return name.substr(0, name.find('.'));
    });

TEST(ModelFile, WithoutTestCasesLoadsAndSaysSo) {
    DravikLibrary dravik;
    dravik.CaptureLog();
    EXPECT_EQ(dravik.LoadModel(ModelPath("generated/no_tests.json").c_str(), true, 0.001f), 1);
    const auto& lines = DravikLibrary::Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "No test cases available\n"), lines.end());
}

TEST(ModelFile, VerifyOffSkipsTheStoredTestCase) {
    DravikLibrary dravik;
    dravik.CaptureLog();
    EXPECT_EQ(dravik.LoadModel(ModelPath("generated/bad_expected_value.json").c_str(), false, 0.001f), 1);
    for (const std::string& line : DravikLibrary::Lines())
        EXPECT_EQ(line.find("Running test"), std::string::npos) << line;
}

TEST(ModelFile, EpsilonBoundIsIncluded) {
    DravikLibrary dravik;
    // Stored 1.0 against a computed 1.5: within 0.5, outside 0.25.
    const std::string model = R"({"architecture": {"class_name": "Model", "config": {"name": "m",
        "layers": [{"class_name": "InputLayer", "name": "x", "config": {"batch_input_shape": [null, 1]},
                    "inbound_nodes": []}],
        "input_layers": [["x", 0, 0]], "output_layers": [["x", 0, 0]]}},
        "image_data_format": "channels_last", "input_shapes": [[1]], "output_shapes": [[1]],
        "tests": [{"inputs": [{"shape": [1], "values": [1.5]}],
                   "outputs": [{"shape": [1], "values": [1.0]}]}], "trainable_params": {}})";
    EXPECT_EQ(dravik.LoadModelFromChar(model.c_str(), true, 0.5f), 1);
    EXPECT_EQ(dravik.LoadModelFromChar(model.c_str(), true, 0.25f), 0);
}

struct OffsetFlagCase {
    const char* file;
    const char* flag;
    const char* refusedLayer;  // null: the flag applies to no layer and the file loads
};

void PrintTo(const OffsetFlagCase& c, std::ostream* os) { *os << c.file << " " << c.flag; }

class OffsetFlagTest : public testing::TestWithParam<OffsetFlagCase> {};

// A true flag refuses a file only when one of its layers has windows of the
// flagged kind, padding and input depth that the flag shifts (strided, or
// `same` with an even size).
TEST_P(OffsetFlagTest, RefusesOnlyLayersTheFlagAppliesTo) {
    const OffsetFlagCase& c = GetParam();
    DravikLibrary dravik;
    dravik.CaptureLog();
    const std::string text = ReadText(ModelPath(c.file));
    const std::string flagged = "{\"" + std::string(c.flag) + "\": true, " + text.substr(text.find('{') + 1);
    const int id = dravik.LoadModelFromChar(flagged.c_str(), true, 0.001f);
    if (!c.refusedLayer) {
        EXPECT_EQ(id, 1) << DravikLibrary::Lines().back();
        return;
    }
    EXPECT_EQ(id, 0);
    ASSERT_FALSE(DravikLibrary::Lines().empty());
    EXPECT_EQ(DravikLibrary::Lines().back(), "model files with shifted window offsets are not supported: " +
                                                 std::string(c.flag) + " in layer " + c.refusedLayer);
}

INSTANTIATE_TEST_SUITE_P(
    LegacyFlags, OffsetFlagTest,
    testing::Values(OffsetFlagCase{"micro/identity_open.json", "max_pooling_2d_same_offset", nullptr},
                    OffsetFlagCase{"generated/pooling.json", "max_pooling_2d_same_offset", "max_same"},
                    OffsetFlagCase{"generated/pooling.json", "max_pooling_2d_valid_offset", "max_valid"},
                    OffsetFlagCase{"generated/pooling.json", "average_pooling_2d_same_offset", "avg_same"},
                    OffsetFlagCase{"generated/pooling.json", "conv2d_same_offset_depth_1", nullptr},
                    OffsetFlagCase{"generated/conv_padding.json", "conv2d_valid_offset_depth_1", nullptr},
                    OffsetFlagCase{"generated/conv_padding.json", "conv2d_valid_offset_depth_2", "stride_valid"},
                    OffsetFlagCase{"generated/conv_padding.json", "conv2d_same_offset_depth_2", "even_same"},
                    OffsetFlagCase{"generated/depthwise_separable.json", "separable_conv2d_valid_offset_depth_2",
                                   "separable_strided"}),
    [](const auto& info) {
        std::string file = std::string(info.param.file).substr(std::string(info.param.file).find('/') + 1);
        return file.substr(0, file.find('.')) + "_" + info.param.flag;
    });

// Older converters store the weights of a nested model's layers under their
// own names, without the outer model's name in front.
TEST(ModelFile, NestedWeightsAlsoFoundUnderTheirBareNames) {
    DravikLibrary dravik;
    dravik.CaptureLog();
    std::string text = ReadText(ModelPath("generated/shared_and_nested.json"));
    const std::size_t key = text.find("\"block_conv\"");
    ASSERT_NE(key, std::string::npos);
    text.replace(key, 12, "\"conv\"");
    EXPECT_EQ(dravik.LoadModelFromChar(text.c_str(), true, 0.0001f), 1);
}

}  // namespace
}  // namespace zentrel::test
