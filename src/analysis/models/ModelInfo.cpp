/*
 * Reads a model folder's description file into lists and answers label lookups from them. Class
 * keys are checked and sorted as numbers first, and their labels are then appended in that order,
 * so a label's position is the rank of its key. A read error is shown and not passed on, which
 * lets the caller go on to the next folder.
 */
#include "analysis/models/ModelInfo.h"

#include "core/services/ErrorMessages.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"

#include <QFileInfo>
#include <algorithm>
#include <optional>
#include <utility>

namespace zentrel {

namespace {

// A class number written as decimal digits with an optional sign and within
// the 32-bit range; nothing for any other text (hexadecimal included).
std::optional<int> ClassNumber(const QString& key) {
    const qsizetype digitsFrom = key.startsWith(u'-') || key.startsWith(u'+') ? 1 : 0;
    if (key.size() == digitsFrom) return std::nullopt;
    // Checking each character leaves toInt only the range to judge: "-7" passes, "0x1F" and a lone
    // "+" do not, and 2147483648 fails in toInt.
    for (qsizetype i = digitsFrom; i < key.size(); ++i)
        if (key[i] < u'0' || key[i] > u'9') return std::nullopt;
    bool ok = false;
    const int number = key.toInt(&ok, 10);
    return ok ? std::optional<int>(number) : std::nullopt;
}

// Every line of a section as "key=value".
QStringList SectionValues(const TIniFile& ini, const QString& section) {
    QStringList lines;
    for (const QString& key : ini.ReadSection(section))
        lines.append(key + u'=' + ini.ReadString(section, key, QString()));
    return lines;
}

// The keys of section "classes" ordered by their class number; keys that
// are no number are reported and left out.
QStringList ClassKeysInOrder(const TIniFile& ini) {
    std::vector<std::pair<int, QString>> keys;
    for (const QString& key : ini.ReadSection(QStringLiteral("classes"))) {
        if (const std::optional<int> number = ClassNumber(key))
            keys.emplace_back(*number, key);
        else
            ShowError(QStringLiteral("Class \"%1\" of %2 is not a valid integer value; the class is left out")
                          .arg(key, ini.FileName()));
    }
    // Sorting by number puts "10" after "9", which sorting as text would not. Keys of equal value,
    // such as "1" and "01", both stay, in the order they were read.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList ordered;
    for (const auto& key : keys) ordered.append(key.second);
    return ordered;
}

}  // namespace

void TModelInfo::Clear() {
    Inputs.clear();
    Outputs.clear();
    ClassLabels.clear();
    Description.clear();
}

void TModelInfo::GetModelInfo(const QString& ModelPath) {
    Clear();
    const QString fileName = ModelPath + u'/' + QLatin1String(ModelDescriptionFile);
    if (!QFileInfo::exists(fileName)) return;
    fModel = ModelPath;
    ModelName = QFileInfo(ModelPath).fileName();
    try {
        const TIniFile ini(fileName);
        Inputs = SectionValues(ini, QStringLiteral("Inputs"));
        Outputs = SectionValues(ini, QStringLiteral("Outputs"));
        // Gaps in the numbering close up: the keys 0, 2 and 5 fill positions 0, 1 and 2. A key
        // without a value gets the label "N/A".
        for (const QString& key : ClassKeysInOrder(ini))
            ClassLabels.append(ini.ReadString(QStringLiteral("Classes"), key, QStringLiteral("N/A")));
    } catch (const Exception& e) {
        ShowError(e.Message());
    }
}

TModelInfo& TModelInfoList::Add(std::unique_ptr<TModelInfo> Item) {
    // Items are held by pointer, so the returned reference stays valid while the list grows, until
    // Clear or the end of the list.
    FItems.push_back(std::move(Item));
    return *FItems.back();
}

QString TModelInfoList::GetClassLabel(const QString& ModelName, int ClassNum) const {
    for (const auto& item : FItems) {
        if (item->ModelName != ModelName) continue;
        // ClassNum is used as a position in ClassLabels. The first item with the name decides;
        // later ones of the same name are not consulted.
        if (ClassNum < 0 || ClassNum >= item->ClassLabels.size()) return QStringLiteral("USO");
        return item->ClassLabels[ClassNum];
    }
    return {};
}

}  // namespace zentrel
