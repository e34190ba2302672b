/*
 * Builds a catalogue of the models found under the user's home folder and hands out its name
 * lists. ReadModelCatalogue lists five folders and then reads one description per classifier
 * folder. Before the first read and after FreeModelCatalogue the name functions return empty lists
 * and ModelInfos() returns nullptr. The name lists are returned as copies, whereas ModelInfos()
 * points into the catalogue itself.
 */
#include "analysis/models/NNModels.h"

#include "core/services/DefaultIniFile.h"
#include "core/services/ErrorMessages.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

namespace zentrel {

namespace {

struct TModelCatalogue {
    QStringList TensorFlowModelNames;
    QStringList TFVAEModelNames;
    QStringList KerasModelNames;
    QStringList KerasDecoderNames;
    QStringList ClassifierFolderNames;
    TModelInfoList ModelInfos;
};

std::unique_ptr<TModelCatalogue> Catalogue;

// Takes a pointer to a member, so that one null check serves all five name lists.
QStringList Names(QStringList TModelCatalogue::*list) { return Catalogue ? (*Catalogue).*list : QStringList(); }

std::filesystem::path NativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString NameOf(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.filename().string()));
}

}  // namespace

// The folder texts end in "/" because names and subfolders are appended directly.
QString TensorFlowFolder() { return UserHomePath() + QStringLiteral("/Ferrux/tensorflow/"); }
QString TFVAEFolder() { return UserHomePath() + QStringLiteral("/Ferrux/TFVAE/"); }
QString KerasFolder() { return UserHomePath() + QStringLiteral("/Ferrux/Keras/"); }
QString KerasDecodersFolder() { return KerasFolder() + QStringLiteral("Decoders/"); }
QString ClassifiersFolder() { return UserHomePath() + QStringLiteral("/Deep/Classifiers/"); }

QStringList TensorFlowModelNames() { return Names(&TModelCatalogue::TensorFlowModelNames); }
QStringList TFVAEModelNames() { return Names(&TModelCatalogue::TFVAEModelNames); }
QStringList KerasModelNames() { return Names(&TModelCatalogue::KerasModelNames); }
QStringList KerasDecoderNames() { return Names(&TModelCatalogue::KerasDecoderNames); }
QStringList ClassifierFolderNames() { return Names(&TModelCatalogue::ClassifierFolderNames); }
TModelInfoList* ModelInfos() { return Catalogue ? &Catalogue->ModelInfos : nullptr; }

// An empty pattern selects subfolders; any other selects entries that are not folders and whose
// whole name fits the wildcard, ignoring case, so "*.json" also takes "A.JSON". A folder that does
// not exist gives an empty list and no message.
void ListFolderNames(const QString& folder, const QString& pattern, QStringList& list) {
    list.clear();
    const std::filesystem::path path = NativePath(folder);
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec)) return;
    const QRegularExpression mask(QRegularExpression::wildcardToRegularExpression(pattern),
                                  QRegularExpression::CaseInsensitiveOption);
    std::filesystem::directory_iterator entry(path, ec);
    // Stepping with an error code keeps a failure from throwing: the loop ends, the error is
    // shown, and the names found so far are kept.
    for (; !ec && entry != std::filesystem::directory_iterator(); entry.increment(ec)) {
        // A separate code is used here, so an entry whose type cannot be read does not end the
        // listing; it counts as no folder.
        std::error_code kind;
        const bool isFolder = entry->is_directory(kind);
        const QString name = NameOf(entry->path());
        if (pattern.isEmpty() ? isFolder : !isFolder && mask.match(name).hasMatch()) list.append(name);
    }
    if (ec) ShowError(QStringLiteral("Cannot list %1: %2").arg(folder, QString::fromLocal8Bit(ec.message())));
    // Directory iteration has no defined order; sorting makes the lists repeatable.
    std::sort(list.begin(), list.end());
}

void ReadModelCatalogue() {
    // A repeated read reuses the object, so a pointer from ModelInfos() stays valid, but
    // references to its items end at the Clear below.
    if (!Catalogue) Catalogue = std::make_unique<TModelCatalogue>();
    TModelCatalogue& c = *Catalogue;
    ListFolderNames(TensorFlowFolder(), QString(), c.TensorFlowModelNames);
    ListFolderNames(TFVAEFolder(), QString(), c.TFVAEModelNames);
    ListFolderNames(KerasFolder(), QStringLiteral("*.json"), c.KerasModelNames);
    ListFolderNames(KerasDecodersFolder(), QStringLiteral("*.json"), c.KerasDecoderNames);
    ListFolderNames(ClassifiersFolder(), QString(), c.ClassifierFolderNames);
    c.ModelInfos.Clear();
    for (const QString& name : c.ClassifierFolderNames) {
        TModelInfo& info = c.ModelInfos.Add(std::make_unique<TModelInfo>());
        info.GetModelInfo(ClassifiersFolder() + name);
        // Set after the read because GetModelInfo leaves the name alone when the folder has no
        // description. Each folder thus gets an item, at the same index as in
        // ClassifierFolderNames.
        info.ModelName = name;
    }
}

void FreeModelCatalogue() { Catalogue.reset(); }

}  // namespace zentrel
