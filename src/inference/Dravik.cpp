// The exported C interface of libdravik.so: the registry of loaded models,
// the id counter, log forwarding, and the conversion between C arrays and
// engine tensors. No exception leaves an export; a failure becomes one log
// line.

#include "inference/DravikApi.h"
#include "inference/ModelRegistry.h"
#include "inference/engine/ModelLoader.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

// Loads models into a registry under integer ids and runs them for callers that know only C types.
// A load returns an id, which the other calls pass to Lookup; inputs become a tensor, and the
// results are copied into malloc buffers that the caller later hands to Delete. Work that may
// throw runs inside Guarded, which swallows the failure after logging it, so callers recognise it
// by an id of 0 or by out-arguments left as they were.
#define DRAVIK_EXPORT __attribute__((visibility("default")))

namespace zentrel {

namespace {

// Process-wide state of the library, set up when it is loaded.
ModelRegistry* Registry = nullptr;
std::int32_t ModelCounter = 0;
DravikLogFunction LogCallback = nullptr;

void ForwardToLogger(const std::string& line) {
    // Without a callback the line is dropped. The text belongs to line, so a callback that needs
    // it later must copy it.
    if (LogCallback)
        LogCallback(line.c_str());
}

template <typename F>
void Guarded(F body) {
    try {
        body();
    } catch (const char* text) {
        // Covers code that throws a plain string, which the handler for std::exception would not
        // catch.
        ForwardToLogger(text ? text : "");
    } catch (const std::exception& e) {
        const char* what = e.what();
        ForwardToLogger(what && *what ? what : "Unknown exception");
    } catch (...) {
        ForwardToLogger("Unknoun exception");
    }
}

template <typename Load>
int LoadWith(Load load) {
    // Counted before the load, so a failed load uses up its number: if the first load fails it
    // returns 0, and the next success returns 2.
    ++ModelCounter;
    int id = 0;
    Guarded([&] {
        if (!Registry)
            throw std::runtime_error("the model registry is not available");
        // The model is built before AppendModel runs, so a load that throws leaves the registry
        // unchanged. The id is set last and stays 0 on any failure.
        AppendModel(*Registry, ModelCounter, load());
        id = ModelCounter;
    });
    return id;
}

// The registry keeps ownership; the pointer is good only until DeleteModel is called for the id or
// the library is unloaded.
const dravik::Model* Lookup(int id) { return Registry ? FindModel(*Registry, id) : nullptr; }

// Until they are released to the caller, buffers are held by this deleter, so an exception on the
// way frees them. It has to match the malloc in Allocate.
template <typename T>
struct FreeDeleter {
    void operator()(T* p) const { std::free(p); }
};
template <typename T>
using CArray = std::unique_ptr<T, FreeDeleter<T>>;

template <typename T>
CArray<T> Allocate(std::size_t count) {
    // Uses malloc because Delete calls free. A count of 0 still asks for one byte, so a null
    // result always means that memory ran out.
    T* p = static_cast<T*>(std::malloc(count ? count * sizeof(T) : 1));
    if (!p)
        throw std::bad_alloc();
    return CArray<T>(p);
}

// Lays the shapes out one after another, five numbers each: with two shapes the second fills
// places 5 to 9.
CArray<std::uint64_t> ShapeRows(const std::vector<dravik::Shape>& shapes) {
    auto rows = Allocate<std::uint64_t>(5 * shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i)
        for (int s = 0; s < 5; ++s)
            rows.get()[5 * i + s] = shapes[i][s];
    return rows;
}

// Runs the model on one input and hands out shapes and values. All four
// out-arguments are written together, only after everything succeeded.
void RunAndHandOut(const dravik::Model& model, dravik::Tensor input, std::uint64_t** out_shapes,
                   int* out_count, float** out_values, int* out_total) {
    dravik::Tensors inputs;
    inputs.push_back(std::move(input));
    const dravik::Tensors outputs = model.Predict(std::move(inputs));
    // A model without outputs leaves the out-arguments untouched, just as a failure does, but logs
    // nothing.
    if (outputs.empty())
        return;
    std::vector<dravik::Shape> shapes;
    std::size_t total = 0;
    for (const dravik::Tensor& t : outputs) {
        shapes.push_back(t.shape);
        total += t.values.size();
    }
    // The total is handed out as an int, so a larger one is refused before anything is allocated
    // for it.
    if (total > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::runtime_error("the outputs have too many values for one call");
    // Both buffers are allocated before either is released. Nothing after the copying can throw,
    // so the caller never receives one without the other.
    CArray<std::uint64_t> shapeRows = ShapeRows(shapes);
    CArray<float> values = Allocate<float>(total);
    float* at = values.get();
    // The values of all outputs follow each other in the same order as the shape rows.
    for (const dravik::Tensor& t : outputs)
        at = std::copy(t.values.begin(), t.values.end(), at);
    *out_shapes = shapeRows.release();
    *out_count = static_cast<int>(outputs.size());
    *out_values = values.release();
    *out_total = static_cast<int>(total);
}

dravik::Tensor ImageTensor(const std::uint8_t* pixels, int width, int height) {
    if (!pixels || width <= 0 || height <= 0)
        throw std::runtime_error("invalid image: " + std::to_string(width) + " x " +
                                 std::to_string(height) + (pixels ? "" : " without pixels"));
    dravik::Shape shape;
    shape[dravik::Height] = static_cast<std::size_t>(height);
    shape[dravik::Width] = static_cast<std::size_t>(width);
    dravik::Tensor tensor(shape);
    // Reads one byte per tensor value, so pixels must hold at least that many. Bytes 0 .. 255
    // become 0 .. 1; 51 gives 0.2.
    for (std::size_t i = 0; i < tensor.values.size(); ++i)
        tensor.values[i] = static_cast<float>(pixels[i]) / 255.0f;
    return tensor;
}

// Takes the numbers unscaled, unlike ImageTensor, and copies them, so the caller's array need only
// live through the call.
dravik::Tensor VectorTensor(const float* values, int count) {
    if (!values || count <= 0)
        throw std::runtime_error("invalid input vector of " + std::to_string(count) + " values");
    dravik::Shape shape;
    shape[dravik::Height] = 1;
    shape[dravik::Depth] = static_cast<std::size_t>(count);
    // Marks the tensor as a plain vector, although its height is set as well.
    shape.rank = 1;
    return dravik::Tensor(shape, std::vector<float>(values, values + count));
}

// Runs while the library is being loaded, before a caller can reach an export.
__attribute__((constructor)) void LibraryLoaded() { Registry = CreateModelRegistry(); }

__attribute__((destructor)) void LibraryUnloaded() {
    DestroyModelRegistry(Registry);
    // LoadWith, Lookup and DeleteModel test for null, so a call arriving after this finds no
    // registry instead of a destroyed one.
    Registry = nullptr;
}

}  // namespace

}  // namespace zentrel

using namespace zentrel;

extern "C" {

// Replaces the previous callback; null turns logging off. Set it before loading a model to receive
// the messages of that load.
DRAVIK_EXPORT void SetLogger(DravikLogFunction log) { LogCallback = log; }

DRAVIK_EXPORT int LoadModel(const char* path, bool verify, float verify_epsilon) {
    return LoadWith([&] {
        // Thrown inside the load function, so a null path ends as a log line and an id of 0.
        if (!path)
            throw std::runtime_error("Can not open a model without a path");
        return dravik::LoadModelFromFile(path, verify, verify_epsilon, ForwardToLogger);
    });
}

DRAVIK_EXPORT int LoadModelFromChar(const char* json_text, bool verify, float verify_epsilon) {
    return LoadWith([&] {
        if (!json_text)
            throw std::runtime_error("no model text given");
        return dravik::LoadModelFromString(json_text, verify, verify_epsilon, ForwardToLogger);
    });
}

DRAVIK_EXPORT void DeleteModel(int id) {
    if (Registry)
        RemoveModel(*Registry, id);
}

// The caller owns the array and gives it back with Delete. An unknown id writes neither argument
// and logs nothing, so set both beforehand to tell the cases apart.
DRAVIK_EXPORT void GetInputShapes(int id, std::uint64_t** shapes, int* count) {
    Guarded([&] {
        const dravik::Model* model = Lookup(id);
        if (!model)
            return;
        *shapes = ShapeRows(model->InputShapes()).release();
        *count = static_cast<int>(model->InputShapes().size());
    });
}

// An unknown id is passed over silently, before the image is even checked. A bad image is logged.
DRAVIK_EXPORT void Predict(int id, const std::uint8_t* pixels, int width, int height,
                           std::uint64_t** out_shapes, int* out_count, float** out_values, int* out_total) {
    Guarded([&] {
        if (const dravik::Model* model = Lookup(id))
            RunAndHandOut(*model, ImageTensor(pixels, width, height), out_shapes, out_count, out_values,
                          out_total);
    });
}

DRAVIK_EXPORT void Decoder(int id, const float* values, int count, std::uint64_t** out_shapes,
                           int* out_count, float** out_values, int* out_total) {
    Guarded([&] {
        if (const dravik::Model* model = Lookup(id))
            RunAndHandOut(*model, VectorTensor(values, count), out_shapes, out_count, out_values, out_total);
    });
}

// A second exported name for the code of Decoder. The alias needs the unmangled name, so both must
// stay inside extern "C" and in the same source file.
DRAVIK_EXPORT void Predict_float(int id, const float* values, int count, std::uint64_t** out_shapes,
                                 int* out_count, float** out_values, int* out_total)
    __attribute__((alias("Decoder")));

DRAVIK_EXPORT void Delete(void** buffer) {
    if (!buffer)
        return;
    // Clearing the caller's pointer makes a second call with the same variable harmless, as free
    // accepts null.
    std::free(*buffer);
    *buffer = nullptr;
}

// The size in bytes of one element in the value arrays.
DRAVIK_EXPORT int FdeepFloatSize() { return static_cast<int>(sizeof(float)); }

}  // extern "C"
