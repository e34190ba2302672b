/*
 * Copies the shared library to a uniquely named temporary file, opens it and resolves ten exports
 * into function pointers; the destructor unloads the copy and deletes it. Captured log lines sit
 * in one static vector shared by all instances, so constructing another instance empties what an
 * earlier one collected. A Prediction returns its arrays through the Delete pointer of the library
 * it refers to, so it must be destroyed before that library.
 */
#include "DravikLibrary.h"

#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zentrel::test {

namespace {

void CollectLine(const char* line) { DravikLibrary::Lines().push_back(line); }

// dlopen hands back the already loaded object when given the same file again, so fresh static
// state needs a new file. The process id separates test processes running side by side and the
// counter separates copies within one, the first two ending in -1.so and -2.so.
std::string PrivateCopy() {
    static std::atomic<int> counter{0};
    const auto path = std::filesystem::temp_directory_path() /
                      ("dravik-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".so");
    std::filesystem::copy_file(DRAVIK_LIBRARY, path, std::filesystem::copy_options::overwrite_existing);
    return path.string();
}

}  // namespace

DravikLibrary::DravikLibrary() : FPath(PrivateCopy()) {
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call.
    FHandle = dlopen(FPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!FHandle)
        throw std::runtime_error(std::string("cannot load the library: ") + dlerror());
    Decoder = reinterpret_cast<decltype(Decoder)>(Symbol("Decoder"));
    Delete = reinterpret_cast<decltype(Delete)>(Symbol("Delete"));
    DeleteModel = reinterpret_cast<decltype(DeleteModel)>(Symbol("DeleteModel"));
    FdeepFloatSize = reinterpret_cast<decltype(FdeepFloatSize)>(Symbol("FdeepFloatSize"));
    GetInputShapes = reinterpret_cast<decltype(GetInputShapes)>(Symbol("GetInputShapes"));
    LoadModel = reinterpret_cast<decltype(LoadModel)>(Symbol("LoadModel"));
    LoadModelFromChar = reinterpret_cast<decltype(LoadModelFromChar)>(Symbol("LoadModelFromChar"));
    Predict = reinterpret_cast<decltype(Predict)>(Symbol("Predict"));
    Predict_float = reinterpret_cast<decltype(Predict_float)>(Symbol("Predict_float"));
    SetLogger = reinterpret_cast<decltype(SetLogger)>(Symbol("SetLogger"));
    Lines().clear();
}

DravikLibrary::~DravikLibrary() {
    dlclose(FHandle);
    std::filesystem::remove(FPath);
}

void* DravikLibrary::Symbol(const char* name) {
    void* symbol = dlsym(FHandle, name);
    if (!symbol)
        throw std::runtime_error(std::string("missing export ") + name);
    return symbol;
}

void DravikLibrary::CaptureLog() { SetLogger(CollectLine); }

std::vector<std::string>& DravikLibrary::Lines() {
    static std::vector<std::string> lines;
    return lines;
}

Prediction::~Prediction() {
    FLibrary.Delete(reinterpret_cast<void**>(&shapes));
    FLibrary.Delete(reinterpret_cast<void**>(&values));
}

// Each output owns five consecutive entries, so output 1 reads entries 5 to 9. Nothing is checked
// against count here; callers assert it first.
std::vector<std::uint64_t> Prediction::Shape(int output) const {
    return std::vector<std::uint64_t>(shapes + 5 * output, shapes + 5 * output + 5);
}

std::vector<float> Prediction::Values() const { return std::vector<float>(values, values + total); }

std::string ModelPath(const std::string& relative) {
    return std::string(ZENTREL_FIXTURES) + "/models/" + relative;
}

std::string ReadText(const std::string& path) {
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// On Linux ru_maxrss is a high-water mark in kilobytes that never falls, so the difference of two
// readings shows only growth beyond the earlier peak.
long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace zentrel::test
