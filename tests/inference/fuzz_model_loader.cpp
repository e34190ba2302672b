// Feeds arbitrary bytes to the model-file loader, with the self-test on so
// that whatever graph a file describes is also run once.

#include "inference/engine/ModelLoader.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        zentrel::dravik::LoadModelFromString(text, true, 0.001f, [](const std::string&) {});
    } catch (const std::exception&) {
        // Refusing a broken file is the expected outcome.
    }
    return 0;
}
