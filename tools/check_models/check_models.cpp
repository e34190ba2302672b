// Loads every model file (*.json) of a folder with the verify step at 0.001,
// as the program does, and prints per file "loaded and verified" or the
// line the library would log, then one summary line. Exits with 1 when any
// file fails.

#include "inference/engine/ModelLoader.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::vector<std::filesystem::path> ModelFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Empty when the file loads and passes its stored test case.
std::string Check(const std::filesystem::path& file) {
    try {
        zentrel::dravik::LoadModelFromFile(file.string(), true, 0.001f, [](const std::string&) {});
        return {};
    } catch (const std::exception& e) {
        return *e.what() ? e.what() : "Unknown exception";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " FOLDER\n";
        return 2;
    }
    std::vector<std::filesystem::path> files;
    try {
        files = ModelFiles(argv[1]);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    std::size_t good = 0;
    for (const auto& file : files) {
        const std::string failure = Check(file);
        good += failure.empty();
        std::cout << file.filename().string() << ": " << (failure.empty() ? "loaded and verified" : failure) << "\n";
    }
    std::cout << good << " of " << files.size() << " model files loaded and verified\n";
    return good == files.size() ? 0 : 1;
}
