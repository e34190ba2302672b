// Reads arbitrary bytes as a stage configuration file and checks the
// chooser's verdict: accepted files name a known model and a device, and a
// two-sided one a second, different device.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "database/constants/Constants1.h"
#include "devices/windows/GizmoSelector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zentrel;
    static QTemporaryDir dir;
    const QString name = dir.filePath("fuzz.cfg");
    {
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        file.write(reinterpret_cast<const char*>(data), qsizetype(size));
    }
    const TIniFile config(name);
    if (CheckGizmoConfig(config) != TGizmoConfigCheck::Accepted) return 0;
    const uint8_t model = StrToGizmoModel(config.ReadString("Gizmo", "GizmoModel", ""));
    const QString device = config.ReadString("Gizmo", "DeviceName", "");
    test::Check(model != GizmoUnknown, "accepted model is known");
    test::Check(!device.isEmpty(), "accepted file names its device");
    if (model == 5) {
        const QString second = config.ReadString("Gizmo", "DeviceName2", "");
        test::Check(!second.isEmpty() && second != device, "two-sided file names two devices");
    }
    return 0;
}
