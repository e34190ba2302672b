/*
 * Keeps one process-wide table of library function pointers, with wrappers and the TFdeep model
 * object on top of it. Loading fills the table, and the Lib functions test that the library is
 * still loaded before they call through it. Results arrive in arrays that belong to the library;
 * they are copied into vectors and the arrays then go to Delete. TFdeep holds a model id above 0,
 * or 0 for none; a successful load releases the old model, adopts the new id, reads the input
 * shapes and runs one call on zeros.
 */
#include "analysis/inference/Dravik.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/services/Syslogger.h"
#include "core/threads/ParallelFor.h"
#include "platform/Dialogs.h"
#include "platform/DynamicLibrary.h"

namespace zentrel {

namespace {

struct TDravikBinding {
    TDynamicLibrary LibraryHandle;
    TDravikEntryPoints Entries;
};

// The binding is built on first use, so it does not depend on the order in which the statics of
// different source files are initialised.
TDravikBinding& Binding() {
    static TDravikBinding binding;
    return binding;
}

const TDravikEntryPoints& E() { return Binding().Entries; }

bool Bound() { return Binding().LibraryHandle.Loaded(); }

void ShowBindingError(const QString& text) { MessageDlg(text, TMsgDlgType::mtError, mbOK); }

// On a missing name the library is unloaded before the message is shown. Bound() is then false, so
// the wrappers stay idle even though earlier names were found.
template <typename F>
bool BindLibraryFunction(F& pointer, const char* name) {
    pointer = Binding().LibraryHandle.Function<F>(name);
    if (pointer) return true;
    Binding().LibraryHandle.Unload();
    ShowBindingError(QStringLiteral("Can not find address for \"%1\"").arg(QLatin1String(name)));
    return false;
}

bool BindAll(TDravikEntryPoints& e) {
// The name serves both as the member to fill and, as text, as the export to look up. The return
// leaves BindAll itself, so the entries after a failed one stay null.
#define ZENTREL_BIND_DRAVIK(name) \
    if (!BindLibraryFunction(e.name, #name)) return false;
    ZENTREL_DRAVIK_ENTRIES(ZENTREL_BIND_DRAVIK)
#undef ZENTREL_BIND_DRAVIK
    return true;
}

// The out-arguments of one library call, preset to nothing and given back
// with Delete however the call ended.
struct TLibraryResult {
    uint64_t* shapes = nullptr;
    int count = 0;
    float* values = nullptr;
    int total = 0;

    TLibraryResult() = default;
    TLibraryResult(const TLibraryResult&) = delete;
    TLibraryResult& operator=(const TLibraryResult&) = delete;
    ~TLibraryResult() {
        // Delete takes the address of the pointer and is called without a Bound() test, so a
        // TLibraryResult may only be made while the library is bound.
        E().Delete(reinterpret_cast<void**>(&shapes));
        E().Delete(reinterpret_cast<void**>(&values));
    }

    TShapes Shapes() const { return CopyShapes(shapes, count); }

    // Each shape is five consecutive 64-bit numbers in the order of the TShape5 fields, so shape 1
    // starts at rows + 5. A null array or a negative count gives an empty list.
    static TShapes CopyShapes(const uint64_t* rows, int count) {
        TShapes result(rows ? std::max(count, 0) : 0);
        for (std::size_t i = 0; i < result.size(); ++i) {
            const uint64_t* row = rows + 5 * i;
            result[i] = {static_cast<int64_t>(row[0]), static_cast<int64_t>(row[1]),
                         static_cast<int64_t>(row[2]), static_cast<int64_t>(row[3]),
                         static_cast<int64_t>(row[4])};
        }
        return result;
    }

    // The values as 32-bit floats; the library tells the width of its floats.
    std::vector<float> Values() const {
        if (!values || total <= 0) return {};
        std::vector<float> result(static_cast<std::size_t>(total));
        // total counts elements, not bytes. When the library's floats are not 4 bytes wide, the
        // same pointer is read as doubles and each value is narrowed.
        if (E().FdeepFloatSize() == static_cast<int>(sizeof(float))) {
            std::memcpy(result.data(), values, result.size() * sizeof(float));
        } else {
            const double* wide = reinterpret_cast<const double*>(values);
            std::transform(wide, wide + total, result.begin(), [](double v) { return static_cast<float>(v); });
        }
        return result;
    }
};

constexpr float VerifyEpsilon = 0.001f;

uint8_t DecodedByte(float v) {
    // Clamping comes first because converting an out-of-range double to a byte is undefined: 1.2
    // becomes 306, then 255. In the default rounding mode 0.5 gives 127.5 and then 128, the even
    // neighbour.
    const double scaled = std::clamp(static_cast<double>(v) * 255.0, 0.0, 255.0);
    return static_cast<uint8_t>(std::nearbyint(scaled));
}

}  // namespace

void LoadInferenceLibrary(const QString& FileName) {
    TDravikBinding& b = Binding();
    // Cleared before the load, so that no pointer of an earlier library survives a failed attempt.
    b.Entries = {};
    if (!b.LibraryHandle.Load(FileName)) {
        ShowBindingError(QStringLiteral("Error loading Dravik.dll ") + b.LibraryHandle.LastError());
        return;
    }
    // The logger is set only when every entry was found, since a partial binding has already been
    // unloaded.
    if (BindAll(b.Entries)) b.Entries.SetLogger(&ForwardLibraryLog);
}

void StopInferenceLibrary() {
    // The pointers go first, so the table never refers to code that has been unmapped.
    Binding().Entries = {};
    Binding().LibraryHandle.Unload();
}

bool InferenceLibraryLoaded() { return Bound(); }

const TDravikEntryPoints& DravikEntries() { return E(); }

void ForwardLibraryLog(const char* line) {
    // The library cannot take an error back, so a line with no log to take it is dropped.
    if (!line || !SyslogStarted()) return;
    // Trailing line ends are cut because the log receives a single line: "loaded\r\n" is logged as
    // "loaded".
    QString text = QString::fromLocal8Bit(line);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) text.chop(1);
    Syslog().Log(text);
}

int LibLoadModel(const QString& path) {
    if (!Bound()) return 0;
    // The encoded path needs a named variable, as constData() points into it and must stay valid
    // during the call.
    const QByteArray narrow = path.toLocal8Bit();
    return E().LoadModel(narrow.constData(), true, VerifyEpsilon);
}

int LibLoadModelFromChar(const QByteArray& text) {
    if (!Bound()) return 0;
    return E().LoadModelFromChar(text.constData(), true, VerifyEpsilon);
}

void LibDeleteModel(int id) {
    if (Bound()) E().DeleteModel(id);
}

TShapes LibGetInputShapes(int id) {
    if (!Bound()) return {};
    uint64_t* rows = nullptr;
    int count = 0;
    E().GetInputShapes(id, &rows, &count);
    // The rows are copied before Delete takes the library's array back; the copy is what the
    // caller keeps.
    TShapes result = TLibraryResult::CopyShapes(rows, count);
    E().Delete(reinterpret_cast<void**>(&rows));
    return result;
}

std::vector<float> LibPredict(int id, const uint8_t* data, int width, int height, TShapes& shapes) {
    if (!Bound() || id <= 0) return {};
    TLibraryResult r;
    E().Predict(id, data, width, height, &r.shapes, &r.count, &r.values, &r.total);
    // Both arrays are copied out while r is alive; its destructor returns them to the library
    // after the result has been built.
    shapes = r.Shapes();
    return r.Values();
}

TFdeep::TFdeep(const QString& ModelName) { LoadModel(ModelName); }

TFdeep::TFdeep(const QByteArray& StrModel) { LoadModelFromString(StrModel); }

TFdeep::~TFdeep() { LibDeleteModel(model); }

// Setting the id to 0 makes Loaded() false and keeps a later Release or the destructor from
// deleting the same model id twice.
void TFdeep::Release() {
    LibDeleteModel(model);
    fInputShape.clear();
    fOutputShape.clear();
    model = 0;
}

void TFdeep::LoadModel(const QString& ModelName) {
    // The name is stored before the attempt, so ModelName() tells the requested model even when
    // loading fails.
    fModelName = ModelName;
    Release();
    model = LibLoadModel(ModelName);
    if (model <= 0) {
        // A negative id is turned into 0 because Loaded() tests only for a value other than 0.
        model = 0;
        LogIfStarted(QStringLiteral("Warning: Model \"%1\" not Found").arg(ModelName));
        return;
    }
    Adopt(model);
}

void TFdeep::LoadModelFromString(const QByteArray& StrModel) {
    Release();
    const int id = LibLoadModelFromChar(StrModel);
    // When nothing was loaded, the id stays 0 and the shape lists stay empty, as Release left
    // them.
    if (id > 0) Adopt(id);
}

// The order matters: WarmUp reads the input shapes to choose its call, and both of its branches
// use the model id.
void TFdeep::Adopt(int id) {
    model = id;
    fInputShape = LibGetInputShapes(model);
    WarmUp();
}

// The first call of a model allocates its buffers inside the library; making
// it here keeps that cost out of the first real prediction.
void TFdeep::WarmUp() {
    const TShape5 first = GetInputShape(0);
    const std::size_t size = static_cast<std::size_t>(std::max<int64_t>(first.Size(), 0));
    // A 1 x 1 input is taken as a plain vector and goes through Decoder: a shape of 1, 1, 1, 1, 16
    // gets 16 zero floats. Other shapes go through the byte-image call, where 1, 1, 512, 512, 1
    // needs 262144 zero bytes. Either way fOutputShape receives the output rows.
    if (first.Width == 1 && first.Height == 1) {
        int width = 0;
        int height = 0;
        Decoder(std::vector<float>(size, 0.0f), width, height);
    } else {
        const std::vector<uint8_t> zeros(size, 0);
        LibPredict(model, zeros.data(), static_cast<int>(first.Width), static_cast<int>(first.Height),
                   fOutputShape);
    }
}

TShape5 TFdeep::GetInputShape(int i) const {
    return i >= 0 && i < N_input() ? fInputShape[i] : TShape5{};
}

TShape5 TFdeep::GetOutputShape(int i) const {
    return i >= 0 && i < N_output() ? fOutputShape[i] : TShape5{};
}

std::vector<float> TFdeep::Predict(const uint8_t* data, int width, int height) {
    TShapes shapes;
    std::vector<float> values = LibPredict(model, data, width, height, shapes);
    // The outputs lie one after the other in values, so cutting to the first Depth keeps the first
    // output: with depths 4 and 512, 516 values become 4. The local shapes leave fOutputShape as
    // the warm-up set it.
    if (shapes.size() == 2 && shapes[0].Depth >= 0 &&
        static_cast<std::size_t>(shapes[0].Depth) < values.size())
        values.resize(static_cast<std::size_t>(shapes[0].Depth));
    return values;
}

// Calls the library without any check; Decoder and Embedding2 test Bound() and the model id
// beforehand.
std::vector<float> TFdeep::Decode(const std::vector<float>& z, TShapes& shapes) {
    TLibraryResult r;
    E().Decoder(model, z.data(), static_cast<int>(z.size()), &r.shapes, &r.count, &r.values, &r.total);
    shapes = r.Shapes();
    return r.Values();
}

std::vector<uint8_t> TFdeep::Decoder(const std::vector<float>& z, int& width, int& height) {
    if (!Bound() || model <= 0) return {};
    const std::vector<float> values = Decode(z, fOutputShape);
    if (fOutputShape.empty()) return {};
    width = static_cast<int>(fOutputShape[0].Width);
    height = static_cast<int>(fOutputShape[0].Height);
    // The image size comes from the first output shape, not from the number of values. Pixels
    // without a value stay 0 and surplus values are ignored.
    std::vector<uint8_t> bytes(static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0), 0);
    const std::size_t n = std::min(bytes.size(), values.size());
    std::transform(values.begin(), values.begin() + n, bytes.begin(), DecodedByte);
    return bytes;
}

std::array<std::vector<float>, 2> TFdeep::Embedding2(const std::vector<std::vector<float>>& data) {
    const int n = static_cast<int>(data.size());
    std::array<std::vector<float>, 2> result{std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f)};
    if (!Bound() || model <= 0) return result;
    ParallelFor(n, [&](int i) {
        // The lock covers the whole step because each Decode also overwrites the shared
        // fOutputShape. It guards only against other steps of Embedding2; Predict and Decoder do
        // not take it.
        std::lock_guard guard(fLibraryCall);
        const std::vector<float> values = Decode(data[i], fOutputShape);
        if (values.size() >= 2) {
            result[0][i] = values[0];
            result[1][i] = values[1];
        }
    });
    return result;
}

}  // namespace zentrel
