/*
 * Holds one dlopen handle that the object owns: loading replaces it, the destructor closes it, and
 * symbols resolve to null while none is held.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

namespace zentrel {

TDynamicLibrary::~TDynamicLibrary() { Unload(); }

bool TDynamicLibrary::Load(const QString& fileName) {
    Unload();
    FFileName = fileName;
    // RTLD_NOW resolves undefined symbols here, so a library with an unmet dependency fails in
    // Load and not at a later call.
    FHandle = dlopen(fileName.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!FHandle) {
        const char* reason = dlerror();
        FLastError = reason ? QString::fromLocal8Bit(reason) : QStringLiteral("unknown error");
    } else {
        FLastError.clear();
    }
    return FHandle != nullptr;
}

void TDynamicLibrary::Unload() {
    if (FHandle) dlclose(FHandle);
    FHandle = nullptr;
}

void* TDynamicLibrary::Symbol(const char* name) const {
    return FHandle ? dlsym(FHandle, name) : nullptr;
}

}  // namespace zentrel
