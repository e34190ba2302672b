/*
 * Loads one pylon library and keeps it with its entry points in a single owner, TheBinding, which
 * the accessors read. LoadPylon asks for the candidate files in order of preference, loads one,
 * initialises it, binds the rest by name and only then publishes the binding. Until that last
 * step, and after UnloadPylon, Pylon() hands out a table of null pointers, so callers test the
 * pointer they need. The error texts go through FetchPylonText, which takes the call as an
 * argument and so works before anything is published.
 */
#include "cameras/drivers/BaslerAPI.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <memory>

#include "core/services/DefaultIniFile.h"
#include "core/services/ErrorMessages.h"
#include "core/text/FileHelpers.h"
#include "database/constants/Constants1.h"
#include "platform/AnsiCodec.h"
#include "platform/Dialogs.h"
#include "platform/DynamicLibrary.h"

namespace zentrel {

// Row order matters to PixelTypeFromName, which stops at the first name contained in the text:
// "Mono8" stands before "Mono8signed" and "BayerGR12" before "BayerGR12Packed", so the shorter
// name wins. The array size must equal the number of rows, since a larger one would leave entries
// with a null name.
const std::array<TPixelTypeEntry, 56> PixelTypes = {{
    {"Mono1packed", PylonPixelType_Mono1packed},
    {"Mono2packed", PylonPixelType_Mono2packed},
    {"Mono4packed", PylonPixelType_Mono4packed},
    {"Mono8", PylonPixelType_Mono8},
    {"Mono8signed", PylonPixelType_Mono8signed},
    {"Mono10", PylonPixelType_Mono10},
    {"Mono10packed", PylonPixelType_Mono10packed},
    {"Mono10p", PylonPixelType_Mono10p},
    {"Mono12", PylonPixelType_Mono12},
    {"Mono12packed", PylonPixelType_Mono12packed},
    {"Mono12p", PylonPixelType_Mono12p},
    {"Mono16", PylonPixelType_Mono16},
    {"BayerGR8", PylonPixelType_BayerGR8},
    {"BayerRG8", PylonPixelType_BayerRG8},
    {"BayerGB8", PylonPixelType_BayerGB8},
    {"BayerBG8", PylonPixelType_BayerBG8},
    {"BayerGR10", PylonPixelType_BayerGR10},
    {"BayerRG10", PylonPixelType_BayerRG10},
    {"BayerGB10", PylonPixelType_BayerGB10},
    {"BayerBG10", PylonPixelType_BayerBG10},
    {"BayerGR12", PylonPixelType_BayerGR12},
    {"BayerRG12", PylonPixelType_BayerRG12},
    {"BayerGB12", PylonPixelType_BayerGB12},
    {"BayerBG12", PylonPixelType_BayerBG12},
    {"RGB8packed", PylonPixelType_RGB8packed},
    {"BGR8packed", PylonPixelType_BGR8packed},
    {"RGBA8packed", PylonPixelType_RGBA8packed},
    {"BGRA8packed", PylonPixelType_BGRA8packed},
    {"RGB10packed", PylonPixelType_RGB10packed},
    {"BGR10packed", PylonPixelType_BGR10packed},
    {"RGB12packed", PylonPixelType_RGB12packed},
    {"BGR12packed", PylonPixelType_BGR12packed},
    {"RGB16packed", PylonPixelType_RGB16packed},
    {"BGR10V1packed", PylonPixelType_BGR10V1packed},
    {"BGR10V2packed", PylonPixelType_BGR10V2packed},
    {"YUV411packed", PylonPixelType_YUV411packed},
    {"YUV422packed", PylonPixelType_YUV422packed},
    {"YUV444packed", PylonPixelType_YUV444packed},
    {"RGB8planar", PylonPixelType_RGB8planar},
    {"RGB10planar", PylonPixelType_RGB10planar},
    {"RGB12planar", PylonPixelType_RGB12planar},
    {"RGB16planar", PylonPixelType_RGB16planar},
    {"YUV422_YUYV_Packed", PylonPixelType_YUV422_YUYV_Packed},
    {"BayerGR12Packed", PylonPixelType_BayerGR12Packed},
    {"BayerRG12Packed", PylonPixelType_BayerRG12Packed},
    {"BayerGB12Packed", PylonPixelType_BayerGB12Packed},
    {"BayerBG12Packed", PylonPixelType_BayerBG12Packed},
    {"BayerGR12p", PylonPixelType_BayerGR12p},
    {"BayerRG12p", PylonPixelType_BayerRG12p},
    {"BayerGB12p", PylonPixelType_BayerGB12p},
    {"BayerBG12p", PylonPixelType_BayerBG12p},
    {"BayerGR16", PylonPixelType_BayerGR16},
    {"BayerRG16", PylonPixelType_BayerRG16},
    {"BayerGB16", PylonPixelType_BayerGB16},
    {"BayerBG16", PylonPixelType_BayerBG16},
    {"RGB12V1packed", PylonPixelType_RGB12V1packed},}};

// A linear search by code; -1, which PixelTypeFromName gives for an unknown name, has no row and
// so ends in the undefined name.
QString PixelTypeName(int32_t Code) {
    for (const TPixelTypeEntry& entry : PixelTypes)
        if (entry.Code == Code) return QString::fromLatin1(entry.Name);
    return QStringLiteral("PixelType_Undefined");
}

int32_t PixelTypeFromName(const QString& Text) {
    for (const TPixelTypeEntry& entry : PixelTypes)
        if (Text.contains(QLatin1String(entry.Name))) return entry.Code;
    return -1;
}

namespace {

const QString LibraryMask = QStringLiteral("libPylonC_v*.so");
const QString InstallHint = QStringLiteral(
    "Basler pylon C API could not be loaded. Install the Basler pylon Software Suite with the USB camera driver.");
const QString NoLibraryLine = QStringLiteral("\r\nPylonC_v*.dll not found");
// A longer text reported by the library is cut to this many bytes.
constexpr size_t MaxPylonText = 64 * 1024;

// The entry points are addresses inside the loaded library, so both live in one object and go
// together.
struct TPylonBinding {
    TDynamicLibrary Library;
    TPylonEntryPoints Entries;
};
// Null unless a library is loaded and initialised. It has no lock: it may change only while no
// other thread uses the entry points.
std::unique_ptr<TPylonBinding> TheBinding;

// $VAR and ${VAR} replaced by the variable's value (empty when unset).
QString ExpandVariables(const QString& text) {
    // Group 1 is the braced form, group 2 the bare one; exactly one of them is filled for each
    // match.
    static const QRegularExpression variable(QStringLiteral(R"(\$\{([A-Za-z_][A-Za-z0-9_]*)\}|\$([A-Za-z_][A-Za-z0-9_]*))"));
    QString result;
    qsizetype done = 0;
    for (auto it = variable.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
        // Copies the text between the previous match and this one, then the value. The value
        // itself is not searched again, so a variable naming another is expanded one level only.
        result += text.mid(done, match.capturedStart() - done) + QString::fromLocal8Bit(qgetenv(name.toLocal8Bit()));
        done = match.capturedEnd();
    }
    // The tail after the last match, or the whole text when nothing matched, as done is then still
    // 0.
    return result + text.mid(done);
}

// The version a library's name carries: "libPylonC_v7_4.so" is 7.4.
QVersionNumber VersionOfName(const QString& name) {
    static const QRegularExpression digits(QStringLiteral(R"(^libPylonC_v(\d+(?:[_.]\d+)*)\.so$)"));
    const QRegularExpressionMatch match = digits.match(name);
    if (!match.hasMatch()) return {};
    QString dotted = match.captured(1);
    return QVersionNumber::fromString(dotted.replace('_', '.'));
}

// The program folder comes first and so wins between equal versions later. An unset
// LD_LIBRARY_PATH splits into one empty entry, which is skipped.
QStringList SearchFolders() {
    QStringList folders{ExePath()};
    folders += QString::fromLocal8Bit(qgetenv("LD_LIBRARY_PATH")).split(':');
    QStringList result;
    for (const QString& entry : folders) {
        QString folder = ExpandVariables(entry.trimmed());
        if (folder.isEmpty()) continue;
        // The slash is added before the duplicate check, so "/opt/a" and "/opt/a/" count as one
        // folder; FindPylonLibraries also joins folder and file name without a separator.
        if (!folder.endsWith('/')) folder += '/';
        if (!result.contains(folder)) result << folder;
    }
    return result;
}

// The library's texts of its last error, or why initialisation failed.
QString InitializeFailure(const TDynamicLibrary& library, bool bound, PYLONC_RESULT result) {
    if (!bound) return QStringLiteral("%1: PylonInitialize not found").arg(library.FileName());
    // Asks the library directly, because TheBinding is not set yet and Pylon() would still give a
    // null pointer.
    const QString message = FetchPylonText(library.Function<TPylonTextCall>("GenApiGetLastErrorMessage"));
    if (!message.isEmpty()) return message;
    return QStringLiteral("%1: PylonInitialize failed with code 0x%2")
        .arg(library.FileName())
        .arg(static_cast<uint32_t>(result), 8, 16, QLatin1Char('0'));
}

void BindEntryPoints(TPylonBinding& binding) {
// The pointer type comes from the declaration of the same name, so a signature cannot drift from
// the one callers compile against.
#define ZENTREL_PYLON_BIND(name) binding.Entries.name = binding.Library.Function<decltype(&::name)>(#name);
    ZENTREL_PYLON_ENTRY_POINTS(ZENTREL_PYLON_BIND)
#undef ZENTREL_PYLON_BIND
}

}  // namespace

std::vector<TPylonLibraryFile> FindPylonLibraries() {
    std::vector<TPylonLibraryFile> files;
    for (const QString& folder : SearchFolders()) {
        QStringList names;
        ListFiles(folder, LibraryMask, names);
        for (const QString& name : names) {
            // Cleaning makes different spellings of a path equal, as "/opt/./a/x.so" and
            // "/opt/a/x.so"; symbolic links are not resolved.
            const QString path = QDir::cleanPath(folder + name);
            const bool listed =
                std::any_of(files.begin(), files.end(), [&](const TPylonLibraryFile& f) { return f.Path == path; });
            if (!listed) files.push_back({path, VersionOfName(name)});
        }
    }
    // Versions compare number by number, so 7.10 comes before 7.4, and a null version sorts last.
    // The stable sort keeps the folder order among equal versions.
    std::stable_sort(files.begin(), files.end(),
                     [](const TPylonLibraryFile& a, const TPylonLibraryFile& b) { return a.Version > b.Version; });
    return files;
}

void LoadPylon() {
    if (NoGizmoMode) return;
    const std::vector<TPylonLibraryFile> files = FindPylonLibraries();
    auto binding = std::make_unique<TPylonBinding>();
    QString errors = files.empty() ? NoLibraryLine : QString();
    for (const TPylonLibraryFile& file : files) {
        if (binding->Library.Load(file.Path)) break;
        // The reasons gathered here are shown only when no file loads; a later success drops them.
        errors += QStringLiteral("\r\n") + file.Path + QStringLiteral(": ") + binding->Library.LastError();
    }
    if (!binding->Library.Loaded()) {
        ShowMessage(InstallHint + errors);
        return;
    }
    const auto initialize = binding->Library.Function<decltype(&::PylonInitialize)>("PylonInitialize");
    // A library without PylonInitialize takes the failure path too; the null pointer then selects
    // the message.
    const PYLONC_RESULT result = initialize ? initialize() : PYLONC_E_NOT_SUPPORTED;
    if (result != PYLONC_E_OK) {
        // The text must be fetched before the reset, which unloads the library that supplies it.
        const QString text = InitializeFailure(binding->Library, initialize != nullptr, result);
        binding.reset();
        ShowMessage(text);
        return;
    }
    BindEntryPoints(*binding);
    // Published last, so Pylon() never shows a library that failed to initialise.
    TheBinding = std::move(binding);
}

// References obtained from Pylon() are dangling after this. PylonTerminate is not called here, so
// TBasler::Free, which needs it bound, has to come first.
void UnloadPylon() { TheBinding.reset(); }

const TPylonEntryPoints& Pylon() {
    static constexpr TPylonEntryPoints unbound{};
    return TheBinding ? TheBinding->Entries : unbound;
}

QString PylonLibraryPath() { return TheBinding ? TheBinding->Library.FileName() : QString(); }

QString FetchPylonText(TPylonTextCall call) {
    if (!call) return {};
    size_t length = 0;
    // With a null buffer the call only reports the size needed.
    if (call(nullptr, &length) != PYLONC_E_OK || length == 0) return {};
    length = std::min(length, MaxPylonText);
    std::vector<char> buffer(length, '\0');
    // A separate variable, because the second call may overwrite it and the buffer's real size is
    // still needed below.
    size_t reported = length;
    if (call(buffer.data(), &reported) != PYLONC_E_OK) return {};
    // Bounded by both sizes, so a reported length above the buffer's is not followed. Six bytes
    // holding "Error" and a zero give five characters.
    const auto end = std::find(buffer.begin(), buffer.begin() + std::min(reported, length), '\0');
    return FromAnsi(buffer.data(), end - buffer.begin());
}

bool CheckPylon(PYLONC_RESULT Result) {
    if (Result == PYLONC_E_OK) return true;
    // Both texts are empty when no library is bound, yet the error is still reported and false
    // returned.
    const QString message = FetchPylonText(Pylon().GenApiGetLastErrorMessage);
    const QString detail = FetchPylonText(Pylon().GenApiGetLastErrorDetail);
    ShowError(QStringLiteral("Basler error : ") + message + QStringLiteral(" : ") + detail);
    return false;
}

}  // namespace zentrel
