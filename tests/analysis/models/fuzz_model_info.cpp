// A classifier folder's "inouts.ini" comes with the model from outside the
// program. Any bytes must give a description: labels only for class keys
// that are numbers, never more labels than keys, and a label lookup that
// stays inside the labels.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzCheck.h"
#include "analysis/models/ModelInfo.h"
#include "platform/IniFile.h"

using namespace zentrel;
using zentrel::test::Check;

namespace {

const QString& ModelFolder() {
    static QTemporaryDir dir;
    static const QString folder = [] {
        const QString path = dir.filePath("model");
        QDir().mkpath(path);
        return path;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString fileName = ModelFolder() + "/inouts.ini";
    {
        QFile file(fileName);
        Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the description file can be written");
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    auto info = std::make_unique<TModelInfo>();
    info->GetModelInfo(ModelFolder());
    Check(info->fModel == ModelFolder(), "the folder read is kept");
    const qsizetype keys = TIniFile(fileName).ReadSection("classes").size();
    Check(info->ClassLabels.size() <= keys, "at most one label per class key");

    TModelInfoList list;
    const QString name = info->ModelName;
    const qsizetype labels = info->ClassLabels.size();
    list.Add(std::move(info));
    Check(list.GetClassLabel(name, static_cast<int>(labels)) == "USO", "a class beyond the labels is USO");
    Check(list.GetClassLabel(name, -1) == "USO", "a negative class is USO");
    return 0;
}
