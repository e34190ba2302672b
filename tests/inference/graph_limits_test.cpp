// Models at the limits of the graph walk: very long chains, deep nesting,
// predictions that would hold more values at once than the budget, and
// reductions over large images, which must keep their precision.

#include "DravikLibrary.h"

#include "inference/engine/LayerFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zentrel::test {
namespace {

std::string InputEntry(const std::string& name, const std::string& shape) {
    return R"({"class_name": "InputLayer", "name": ")" + name + R"(", "config": {"batch_input_shape": [null, )" +
           shape + R"(]}, "inbound_nodes": []})";
}

std::string LayerEntry(const std::string& className, const std::string& name, const std::string& config,
                       const std::string& from) {
    return R"({"class_name": ")" + className + R"(", "name": ")" + name + R"(", "config": )" + config +
           R"(, "inbound_nodes": [[[")" + from + R"(", 0, 0, {}]]]})";
}

std::string GraphConfig(const std::string& name, const std::string& layers, const std::string& input,
                        const std::string& output) {
    return R"({"name": ")" + name + R"(", "layers": [)" + layers + R"(], "input_layers": [[")" + input +
           R"(", 0, 0]], "output_layers": [[")" + output + R"(", )" + "0, 0]]}";
}

std::string ModelFile(const std::string& config, const std::string& shape, const std::string& tests) {
    return R"({"architecture": {"class_name": "Model", "config": )" + config +
           R"(}, "image_data_format": "channels_last", "input_shapes": [[)" + shape + "]], " +
           (tests.empty() ? "" : R"("tests": )" + tests + ", ") + R"("trainable_params": {}})";
}

// A chain of `length` ReLU layers on a single value.
std::string Chain(std::size_t length) {
    std::string layers = InputEntry("x", "1");
    std::string last = "x";
    for (std::size_t i = 0; i < length; ++i) {
        const std::string name = "r" + std::to_string(i);
        layers += ", " + LayerEntry("ReLU", name, "{}", last);
        last = name;
    }
    return ModelFile(GraphConfig("chain", layers, "x", last), "1",
                     R"([{"inputs": [{"shape": [1], "values": [2.5]}], "outputs": [{"shape": [1], "values": [2.5]}]}])");
}

// Models nested `depth` deep, the innermost one passing its input on.
std::string Nested(std::size_t depth) {
    std::string config = GraphConfig("m0", InputEntry("i0", "1"), "i0", "i0");
    for (std::size_t level = 1; level <= depth; ++level) {
        const std::string n = std::to_string(level), inner = "m" + std::to_string(level - 1);
        const std::string entry = R"({"class_name": "Model", "name": ")" + inner + R"(", "config": )" + config +
                                  R"(, "inbound_nodes": [[["i)" + n + R"(", 0, 0, {}]]]})";
        config = R"({"name": "m)" + n + R"(", "layers": [)" + InputEntry("i" + n, "1") + ", " + entry +
                 R"(], "input_layers": [["i)" + n + R"(", 0, 0]], "output_layers": [[")" + inner + R"(", 1, 0]]})";
    }
    return ModelFile(config, "1",
                     R"([{"inputs": [{"shape": [1], "values": [0.5]}], "outputs": [{"shape": [1], "values": [0.5]}]}])");
}

// Regression: the walk recursed once per layer and overflowed the stack.
TEST(GraphLimits, ChainOf50000LayersAnswers) {
    DravikLibrary dravik;
    dravik.CaptureLog();
    const int id = dravik.LoadModelFromChar(Chain(50000).c_str(), true, 0.001f);
    ASSERT_EQ(id, 1) << (DravikLibrary::Lines().empty() ? "" : DravikLibrary::Lines().back());
    const float value = -3.0f;
    Prediction p(dravik);
    dravik.Predict_float(id, &value, 1, &p.shapes, &p.count, &p.values, &p.total);
    EXPECT_EQ(p.Values(), std::vector<float>{0.0f});
}

// Regression: the builder recursed once per nested model without limit.
TEST(GraphLimits, NestingBeyondTheLimitIsRefusedWithOneLine) {
    const std::string refusal = "models nested more than " + std::to_string(dravik::MaxNesting) +
                                " levels deep are not supported";
    for (const std::size_t depth : {dravik::MaxNesting + 1, std::size_t{5000}}) {
        DravikLibrary dravik;
        dravik.CaptureLog();
        EXPECT_EQ(dravik.LoadModelFromChar(Nested(depth).c_str(), true, 0.001f), 0) << depth;
        const auto& lines = DravikLibrary::Lines();
        ASSERT_EQ(lines.size(), 4u) << depth;  // loading json, done, building model, the refusal
        EXPECT_EQ(lines.back(), refusal);
    }
}

TEST(GraphLimits, NestingUpToTheLimitLoadsAndRuns) {
    DravikLibrary dravik;
    dravik.CaptureLog();
    EXPECT_EQ(dravik.LoadModelFromChar(Nested(dravik::MaxNesting).c_str(), true, 0.0001f), 1)
        << DravikLibrary::Lines().back();
}

// Regression: the stored test cases were copied before they were run, a
// copy that recursed once per nesting level of the JSON value.
TEST(GraphLimits, DeeplyNestedTestCasesAreRefusedWithOneLine) {
    const std::size_t depth = 200000;
    const std::string tests = std::string(depth, '[') + std::string(depth, ']');
    const std::string layers = InputEntry("x", "1");
    DravikLibrary dravik;
    dravik.CaptureLog();
    const std::string model = ModelFile(GraphConfig("m", layers, "x", "x"), "1", tests);
    EXPECT_EQ(dravik.LoadModelFromChar(model.c_str(), true, 0.001f), 0);
    ASSERT_FALSE(DravikLibrary::Lines().empty());
    EXPECT_EQ(DravikLibrary::Lines().back(), "expected an object holding 'inputs'");
}

// Regression: two 16000 x 16000 up-samplings of a 1 x 1 input and their sum
// are each under the per-tensor cap, but together took 4 GB for one call.
TEST(GraphLimits, PredictionAboveTheBudgetIsRefusedBeforeAllocating) {
    const std::string model = ReadText(ModelPath("micro/upsampling_16000.json"));
    ASSERT_LT(model.size(), 1000u);
    const long before = PeakKilobytes();
    DravikLibrary dravik;
    dravik.CaptureLog();
    EXPECT_EQ(dravik.LoadModelFromChar(model.c_str(), true, 0.001f), 0);
    ASSERT_FALSE(DravikLibrary::Lines().empty());
    const std::string refusal = "prediction refused: the model would hold ";
    EXPECT_EQ(DravikLibrary::Lines().back().rfind(refusal, 0), 0u) << DravikLibrary::Lines().back();

    const int id = dravik.LoadModelFromChar(model.c_str(), false, 0.001f);
    ASSERT_EQ(id, 2);
    DravikLibrary::Lines().clear();
    const std::uint8_t pixel = 128;
    Prediction p(dravik);
    dravik.Predict(id, &pixel, 1, 1, &p.shapes, &p.count, &p.values, &p.total);
    ASSERT_EQ(DravikLibrary::Lines().size(), 1u);
    EXPECT_EQ(DravikLibrary::Lines()[0].rfind(refusal, 0), 0u) << DravikLibrary::Lines()[0];
    EXPECT_EQ(p.values, nullptr);
    EXPECT_LT(PeakKilobytes() - before, 256 * 1024);
}

// Regression: average pooling summed in float, giving 0.25 instead of
// 0.50196 for an 8192 x 8192 image of 128.
TEST(GraphLimits, AveragesOverALargeImageKeepTheirPrecision) {
    const std::size_t side = 4096;
    const std::string pools[] = {
        LayerEntry("GlobalAveragePooling2D", "pool", "{}", "x"),
        LayerEntry("AveragePooling2D", "pool", R"({"pool_size": [4096, 4096], "padding": "valid"})", "x")};
    const std::vector<std::uint8_t> pixels(side * side, 128);
    for (const std::string& pool : pools) {
        const std::string layers = InputEntry("x", "null, null, 1") + ", " + pool;
        const std::string model = ModelFile(GraphConfig("average", layers, "x", "pool"), "null, null, 1", "");
        DravikLibrary dravik;
        const int id = dravik.LoadModelFromChar(model.c_str(), true, 0.001f);
        ASSERT_EQ(id, 1) << pool;
        Prediction p(dravik);
        dravik.Predict(id, pixels.data(), side, side, &p.shapes, &p.count, &p.values, &p.total);
        ASSERT_EQ(p.total, 1) << pool;
        EXPECT_NEAR(p.values[0], 128.0 / 255.0, 1e-6) << pool;
    }
}

}  // namespace
}  // namespace zentrel::test
