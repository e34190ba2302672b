/*
 * Loads a model from JSON text or a file, builds it and can replay the test cases stored with it.
 * The file route reads everything into a string and hands it to the string route, which parses,
 * checks the data format, determines the shape order and builds the graph. That shape order is
 * then used for the stated shapes and the test tensors alike, so they end up in the same
 * depth-last layout. A failed step or test throws, and the caller gets no model.
 */
#include "inference/engine/ModelLoader.h"

#include "inference/engine/LayerFactory.h"
#include "inference/engine/OffsetFlags.h"
#include "inference/engine/ShapeOrder.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zentrel::dravik {

namespace {

using Clock = std::chrono::steady_clock;

std::string Seconds(Clock::time_point since) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", std::chrono::duration<double>(Clock::now() - since).count());
    return text;
}

// Logs "<what> ... ", runs step, then logs the elapsed time.
template <typename F>
auto Timed(const std::string& what, const LogFunction& log, F step) {
    // If step throws, this opening text stays in the log without its "done" line, which shows
    // where loading stopped.
    log(what + " ... ");
    const auto start = Clock::now();
    // The result is stored so that the time can be logged before returning, which means step
    // cannot return void.
    auto result = step();
    log("done. elapsed time: " + Seconds(start) + " s\n");
    return result;
}

std::vector<ShapePattern> ReadShapes(const Json& file, const std::string& key, ShapeOrder order) {
    std::vector<ShapePattern> shapes;
    const Json* list = OptionalMember(file, key);
    // A missing key and an empty list both give an empty result; a caller that must tell them
    // apart has to look up the key itself.
    if (!list)
        return shapes;
    if (!list->is_array())
        throw std::runtime_error(key + " must be a list");
    for (const Json& shape : *list)
        shapes.push_back(ShapeFromSizes(DepthLastSizes(SizeList(shape), order)));
    return shapes;
}

// The Keras rank of each model input, from its InputLayer when given there.
void TakeInputRanks(const Json& config, const GraphModel& graph, std::vector<ShapePattern>& shapes) {
    const Json& layers = Member(config, "layers");
    for (std::size_t i = 0; i < shapes.size(); ++i)
        for (const Json& entry : layers) {
            if (StringMember(entry, "name") != graph.Inputs()[i].layer)
                continue;
            const Json& layerConfig = Member(entry, "config");
            // Keras 2 writes batch_input_shape and Keras 3 writes batch_shape, so the second is
            // tried when the first is absent.
            const Json* batch = OptionalMember(layerConfig, "batch_input_shape");
            if (!batch)
                batch = OptionalMember(layerConfig, "batch_shape");
            // The first element is the batch size and does not count: [null, 28, 28, 1] has rank
            // 3. Lengths 2 to 6 give ranks 1 to 5, matching the five slots of a shape; with other
            // lengths the rank from input_shapes stays.
            if (batch && batch->is_array() && batch->size() >= 2 && batch->size() <= 6)
                shapes[i].rank = static_cast<int>(batch->size() - 1);
        }
}

std::unique_ptr<Model> BuildModel(const Json& file, ShapeOrder order) {
    RefuseShiftedWindows(file);
    const Json& architecture = Member(file, "architecture");
    const Json& config = Member(architecture, "config");
    const Json* params = OptionalMember(file, "trainable_params");
    // Stands in when the file holds no weights, so models without trainable layers still build. It
    // is a named object because BuildContext keeps only a reference, which must stay valid
    // throughout BuildGraph.
    const Json noParams = Json::object();
    const BuildContext context{params ? *params : noParams, DetectDialect(config), ""};
    const Json* name = OptionalMember(config, "name");
    auto graph = BuildGraph(name ? name->get<std::string>() : "", config, context);
    std::vector<ShapePattern> inputs = ReadShapes(file, "input_shapes", order);
    // ReadShapes accepts a missing key, as output_shapes is optional, so the required input_shapes
    // is checked here.
    if (!OptionalMember(file, "input_shapes"))
        throw std::runtime_error("missing key 'input_shapes'");
    TakeInputRanks(config, *graph, inputs);
    return std::make_unique<Model>(std::move(graph), std::move(inputs), ReadShapes(file, "output_shapes", order));
}

Tensor ReadTensor(const Json& stored, ShapeOrder order) {
    const std::vector<long long> sizes = SizeList(Member(stored, "shape"));
    // Shape and values are both converted from the sizes as stored. Passing already reordered
    // sizes to the second conversion would rearrange the values by the wrong layout.
    return Tensor(ShapeFromSizes(DepthLastSizes(sizes, order)),
                  DepthFastestValues(DecodeFloats(Member(stored, "values")), sizes, order));
}

Tensors ReadTensors(const Json& list, ShapeOrder order) {
    if (!list.is_array())
        throw std::runtime_error("test tensors must be a list");
    Tensors tensors;
    for (const Json& stored : list)
        tensors.push_back(ReadTensor(stored, order));
    return tensors;
}

bool Close(float value, float target, float epsilon) {
    // NaN compares unequal to everything, so an expected NaN needs its own case. If just one side
    // is NaN, the comparison below is false and the test fails.
    if (std::isnan(value) && std::isnan(target))
        return true;
    return std::abs(value - target) <= epsilon;
}

void CompareOutput(std::size_t index, const Tensor& computed, const Tensor& stored, float epsilon) {
    const std::string prefix = "test failed: output=" + std::to_string(index) + " ";
    // Only sizes are compared, not ranks. Equal sizes also make it valid to index both value lists
    // with the same i below.
    if (!computed.shape.SameSizes(stored.shape))
        throw std::runtime_error(prefix + "Wrong output size. Is " + ShapeText(computed.shape) +
                                 ", should be " + ShapeText(stored.shape) + ".");
    for (std::size_t i = 0; i < computed.values.size(); ++i) {
        if (Close(computed.values[i], stored.values[i], epsilon))
            continue;
        const Shape& s = computed.shape;
        std::ostringstream text;
        // Recovers height, width and depth from the flat position, depth fastest. With depth 3,
        // width 4 and height 2, position 17 is height 17 / 12 = 1, width 5 % 4 = 1 and depth 17 %
        // 3 = 2.
        text << prefix << "pos=" << (i / (s[Depth] * s[Width])) % s[Height] << ","
             << (i / s[Depth]) % s[Width] << "," << i % s[Depth] << " value=" << computed.values[i]
             << " target=" << stored.values[i];
        throw std::runtime_error(text.str());
    }
}

void RunTest(const Model& model, const Json& test, ShapeOrder order, float epsilon) {
    // Goes through Predict, so a test also exercises its shape checks and the budget.
    const Tensors outputs = model.Predict(ReadTensors(Member(test, "inputs"), order));
    const Tensors expected = ReadTensors(Member(test, "outputs"), order);
    if (outputs.size() != expected.size())
        throw std::runtime_error("invalid output count");
    for (std::size_t i = 0; i < outputs.size(); ++i)
        CompareOutput(i, outputs[i], expected[i], epsilon);
}

}  // namespace

void VerifyModel(const Model& model, const Json& tests, ShapeOrder order, float epsilon, const LogFunction& log) {
    // Having no tests is not a failure: it is logged and the model is still accepted.
    if (!tests.is_array()) {
        log("No test cases available\n");
        return;
    }
    for (std::size_t i = 0; i < tests.size(); ++i) {
        const std::string what =
            "Running test " + std::to_string(i + 1) + " of " + std::to_string(tests.size());
        Timed(what, log, [&] {
            RunTest(model, tests[i], order, epsilon);
            // A dummy value, because Timed stores what its step returns. Failures leave RunTest as
            // exceptions, not as a result.
            return true;
        });
    }
}

std::unique_ptr<Model> LoadModelFromString(const std::string& json, bool verify, float epsilon,
                                           const LogFunction& log) {
    const Json file = Timed("Loading json", log, [&] { return Json::parse(json); });
    // Checked before building, so a file in another data format is refused before its layers are
    // read.
    if (StringMember(file, "image_data_format") != "channels_last")
        throw std::runtime_error("only channels_last data format supported");
    const ShapeOrder order = ShapeOrderOf(file);
    auto model = Timed("Building model", log, [&] { return BuildModel(file, order); });
    if (verify) {
        // Chosen by reference: copying a deeply nested value would recurse.
        static const Json none;
        // Without stored tests, VerifyModel receives none, which is not an array and leads to its
        // "No test cases" message.
        const Json* tests = OptionalMember(file, "tests");
        VerifyModel(*model, tests ? *tests : none, order, epsilon, log);
    }
    return model;
}

std::unique_ptr<Model> LoadModelFromFile(const std::string& path, bool verify, float epsilon,
                                         const LogFunction& log) {
    // Taken before the file is opened, so the overall time includes reading it as well as the
    // steps timed separately.
    const auto start = Clock::now();
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        throw std::runtime_error("Can not open " + path);
    std::ostringstream text;
    text << stream.rdbuf();
    auto model = LoadModelFromString(text.str(), verify, epsilon, log);
    log("Loading, constructing" + std::string(verify ? ", testing" : "") + " of " + path + " took " +
        Seconds(start) + " s overall.\n");
    return model;
}

}  // namespace zentrel::dravik
