#pragma once
// The program's binding of the inference library libdravik.so.
//
// LoadInferenceLibrary opens the library by file name at start-up (after the
// log, before the model catalogue and the judge), binds nine of its exports
// in a fixed order and routes its log lines into the program log. The
// library is optional: when it is missing or lacks a name the operator is
// told once, and every wrapper below calls nothing and returns 0 or an empty
// result. Every array the library hands out is given back with its Delete.
//
// The library serves one thread at a time and the binding adds no lock: a
// TFdeep belongs to the one thread that uses it.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "inference/DravikApi.h"

namespace zentrel {

// The library's file name; the program finds it beside itself through its
// run path, then by the normal library search.
inline constexpr const char* DravikFileName = "libdravik.so";

// The bound exports, in binding order; empty until found. Predict_float is
// not bound.
#define ZENTREL_DRAVIK_ENTRIES(X)                                                               \
    X(LoadModel) X(LoadModelFromChar) X(DeleteModel) X(GetInputShapes) X(Predict) X(Decoder)    \
    X(Delete) X(FdeepFloatSize) X(SetLogger)

struct TDravikEntryPoints {
#define ZENTREL_DRAVIK_POINTER(name) decltype(&::name) name = nullptr;
    ZENTREL_DRAVIK_ENTRIES(ZENTREL_DRAVIK_POINTER)
#undef ZENTREL_DRAVIK_POINTER
};

// Binds the library once, on the main thread. A library that cannot be
// opened is reported in a message box ("Error loading Dravik.dll " and the
// loader's reason); the first missing name unloads it and is reported as
// "Can not find address for " and the name in double quotes, and the names
// after it are not looked up.
void LoadInferenceLibrary(const QString& FileName = DravikFileName);
// Forgets the pointers and closes the library; at the program's end, after
// every user of the library has stopped.
void StopInferenceLibrary();
bool InferenceLibraryLoaded();
const TDravikEntryPoints& DravikEntries();

// The library's log callback: one line into the program log. It runs on the
// thread that called into the library.
void ForwardLibraryLog(const char* line);

// One row of a shape array of the library.
struct TShape5 {
    int64_t dim5 = 0;
    int64_t dim4 = 0;
    int64_t Height = 0;
    int64_t Width = 0;
    int64_t Depth = 0;
    // Product of the five; 0 for a shape with an open dimension.
    int64_t Size() const { return dim5 * dim4 * Height * Width * Depth; }
    bool operator==(const TShape5&) const = default;
};
using TShapes = std::vector<TShape5>;

// The wrappers. Paths go to the library in the system's narrow encoding;
// models load with their stored test case checked to 0.001.
int LibLoadModel(const QString& path);
int LibLoadModelFromChar(const QByteArray& text);
void LibDeleteModel(int id);
TShapes LibGetInputShapes(int id);
// All output values of a byte image (width x height, row by row) as one
// array; shapes receives the output rows. With no library or an id <= 0 it
// returns nothing and leaves shapes as they are.
std::vector<float> LibPredict(int id, const uint8_t* data, int width, int height, TShapes& shapes);

// One model loaded in the library, with its input and output shapes.
class TFdeep {
public:
    explicit TFdeep(const QString& ModelName);
    // A model held in memory as JSON text.
    explicit TFdeep(const QByteArray& StrModel);
    virtual ~TFdeep();
    TFdeep(const TFdeep&) = delete;
    TFdeep& operator=(const TFdeep&) = delete;

    // Replaces the model held; logs "Warning: Model "<name>" not Found" when
    // the library gives none. A loaded model gets one warm-up call, which
    // also fills the output shapes.
    void LoadModel(const QString& ModelName);
    // As LoadModel, from JSON text; keeps the model name and logs nothing.
    void LoadModelFromString(const QByteArray& StrModel);

    // Row i of the input or output shapes; five zeros outside the rows.
    TShape5 GetInputShape(int i) const;
    TShape5 GetOutputShape(int i) const;

    // The output values for a byte image. Of a model with exactly two
    // outputs only the first output's values are returned.
    std::vector<float> Predict(const uint8_t* data, int width, int height);
    // Runs the model on the vector z and returns its first output as a byte
    // image (value x 255, clamped, ties to even), setting width and height.
    // Empty, with width and height unchanged, when nothing came back.
    std::vector<uint8_t> Decoder(const std::vector<float>& z, int& width, int& height);
    // The first two output values of each vector: row 0 the first, row 1 the
    // second (0 where missing). The vectors run in parallel, one library
    // call at a time.
    std::array<std::vector<float>, 2> Embedding2(const std::vector<std::vector<float>>& data);

    int N_input() const { return static_cast<int>(fInputShape.size()); }
    int N_output() const { return static_cast<int>(fOutputShape.size()); }
    bool Loaded() const { return model != 0; }
    int ModelId() const { return model; }
    QString ModelName() const { return fModelName; }

    // Declared for encoder models; nothing fills them.
    std::vector<float> z_mean;
    std::vector<float> z_var_log;

private:
    void Release();
    void Adopt(int id);
    void WarmUp();
    std::vector<float> Decode(const std::vector<float>& z, TShapes& shapes);

    TShapes fInputShape;
    TShapes fOutputShape;
    int model = 0;
    QString fModelName;
    std::mutex fLibraryCall;  // keeps the calls of one Embedding2 apart
};

}  // namespace zentrel
