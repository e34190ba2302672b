/*
 * Keeps one process-wide binding, the library together with its entry points, that exists only
 * when each name was resolved. LoadPxlApi builds it aside and publishes it last, so PxlApi hands
 * out either a full table or one of nulls. The camera queries turn an unloaded library or a failed
 * call into -1 or an empty list.
 */
#include "cameras/drivers/PixeLINKApi.h"

#include <array>
#include <memory>

#include "core/services/Syslogger.h"
#include "platform/Dialogs.h"
#include "platform/DynamicLibrary.h"

namespace zentrel {

namespace {

const QString PxlDefaultLibraryName = QStringLiteral("libPxLAPI40.so");

struct TPxlBinding {
    TDynamicLibrary Library;
    TPxlEntryPoints Entries;
};

QString PxlLibraryFile = PxlDefaultLibraryName;
std::unique_ptr<TPxlBinding> ThePxlBinding;

// The entry points' entrySlots in the order the names are bound.
std::array<void**, std::size(pxl::PxlEntryPoints)> PxlEntrySlots(TPxlEntryPoints& e) {
    // The order must match pxl::PxlEntryPoints: slot i gets the symbol of name i, and the casts
    // hide a mismatch from the compiler.
    return {reinterpret_cast<void**>(&e.PxLGetNumberCameras), reinterpret_cast<void**>(&e.PxLInitialize),
            reinterpret_cast<void**>(&e.PxLUninitialize),     reinterpret_cast<void**>(&e.PxLGetCameraFeatures),
            reinterpret_cast<void**>(&e.PxLGetFeature),       reinterpret_cast<void**>(&e.PxLSetFeature),
            reinterpret_cast<void**>(&e.PxLSetStreamState),   reinterpret_cast<void**>(&e.PxLGetNextFrame),
            reinterpret_cast<void**>(&e.PxLGetErrorReport),   reinterpret_cast<void**>(&e.PxLFormatImage),
            reinterpret_cast<void**>(&e.PxLLoadSettings),     reinterpret_cast<void**>(&e.PxLSaveSettings),
            reinterpret_cast<void**>(&e.PxLGetCameraInfo)};
}

// Binds in order; the name of the first entry point missing, or none.
const char* BindEntryPoints(TPxlBinding& binding) {
    const auto entrySlots = PxlEntrySlots(binding.Entries);
    for (size_t i = 0; i < entrySlots.size(); ++i) {
        *entrySlots[i] = binding.Library.Symbol(pxl::PxlEntryPoints[i]);
        if (!*entrySlots[i]) return pxl::PxlEntryPoints[i];
    }
    return nullptr;
}

}  // namespace

QString PxlLibraryName() { return PxlLibraryFile; }

void SetPxlLibraryName(const QString& fileName) { PxlLibraryFile = fileName; }

bool LoadPxlApi() {
    // The old binding goes first, so a failed reload leaves nothing bound, and references taken
    // from PxlApi earlier end here.
    ThePxlBinding.reset();
    auto binding = std::make_unique<TPxlBinding>();
    if (!binding->Library.Load(PxlLibraryFile)) {
        LogIfStarted(QStringLiteral("PixeLINK error: ") + binding->Library.LastError());
        return false;
    }
    if (const char* missing = BindEntryPoints(*binding)) {
        // The name comes from the name table, not from the binding, so it can still be shown after
        // the reset.
        binding.reset();
        ShowMessage(QStringLiteral("Can not find address for \"%1\"").arg(QString::fromLatin1(missing)));
        return false;
    }
    ThePxlBinding = std::move(binding);
    return true;
}

void UnloadPxlApi() { ThePxlBinding.reset(); }

bool PxlApiLoaded() { return ThePxlBinding != nullptr; }

QString PxlApiVersion() { return ThePxlBinding ? QStringLiteral("4.0") : QStringLiteral("0.0"); }

const TPxlEntryPoints& PxlApi() {
    static constexpr TPxlEntryPoints unbound{};
    return ThePxlBinding ? ThePxlBinding->Entries : unbound;
}

int PxlCameraCount() {
    if (!ThePxlBinding) return -1;
    uint32_t count = 0;
    // A null array asks for the count alone.
    if (pxl::PxlFailed(PxlApi().PxLGetNumberCameras(nullptr, &count))) return -1;
    return count > INT32_MAX ? -1 : static_cast<int>(count);
}

std::vector<uint32_t> PxlCameraSerials() {
    const int count = PxlCameraCount();
    if (count <= 0) return {};
    std::vector<uint32_t> serials(static_cast<size_t>(count));
    uint32_t room = static_cast<uint32_t>(count);
    if (pxl::PxlFailed(PxlApi().PxLGetNumberCameras(serials.data(), &room))) return {};
    // The second call reports its own number in room; a camera unplugged since the first call
    // shortens the list, and a larger number cannot stretch it.
    serials.resize(std::min<size_t>(room, serials.size()));
    return serials;
}

}  // namespace zentrel
