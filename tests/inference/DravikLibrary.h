#pragma once
// A private copy of libdravik.so opened with dlopen and called through its
// exported names only. Each instance loads its own copy of the file, so
// every test starts with a fresh library: empty registry, counter 0, no
// logger. Log lines of the instance are collected in Lines().

#include "inference/DravikApi.h"

#include <string>
#include <vector>

namespace zentrel::test {

class DravikLibrary {
public:
    DravikLibrary();
    ~DravikLibrary();
    DravikLibrary(const DravikLibrary&) = delete;
    DravikLibrary& operator=(const DravikLibrary&) = delete;

    // Routes the library's log lines into Lines().
    void CaptureLog();
    static std::vector<std::string>& Lines();

    decltype(&::Decoder) Decoder = nullptr;
    decltype(&::Delete) Delete = nullptr;
    decltype(&::DeleteModel) DeleteModel = nullptr;
    decltype(&::FdeepFloatSize) FdeepFloatSize = nullptr;
    decltype(&::GetInputShapes) GetInputShapes = nullptr;
    decltype(&::LoadModel) LoadModel = nullptr;
    decltype(&::LoadModelFromChar) LoadModelFromChar = nullptr;
    decltype(&::Predict) Predict = nullptr;
    decltype(&::Predict_float) Predict_float = nullptr;
    decltype(&::SetLogger) SetLogger = nullptr;

private:
    void* Symbol(const char* name);

    std::string FPath;
    void* FHandle = nullptr;
};

// The out-arguments of one prediction, set to null and 0 before the call
// and given back with Delete afterwards.
struct Prediction {
    explicit Prediction(DravikLibrary& library) : FLibrary(library) {}
    ~Prediction();
    Prediction(const Prediction&) = delete;
    Prediction& operator=(const Prediction&) = delete;

    std::uint64_t* shapes = nullptr;
    int count = 0;
    float* values = nullptr;
    int total = 0;

    std::vector<std::uint64_t> Shape(int output) const;
    std::vector<float> Values() const;

private:
    DravikLibrary& FLibrary;
};

std::string ModelPath(const std::string& relative);
// The whole text of a file; empty when it cannot be read.
std::string ReadText(const std::string& path);
// The process's peak resident memory so far.
long PeakKilobytes();

}  // namespace zentrel::test
