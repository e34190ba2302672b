#pragma once
// TModelInfo: what one classifier folder says about its model in its
// description file "inouts.ini": the lines of its "Inputs" and "Outputs"
// sections and one label per class, ordered by class number. TModelInfoList
// owns one item per classifier folder and maps a class number of a model to
// its label. Both are filled once at start-up and read afterwards.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace zentrel {

// The description file inside a model folder.
inline constexpr const char* ModelDescriptionFile = "inouts.ini";

class TModelInfo {
public:
    // Empties Inputs, Outputs, ClassLabels and Description.
    void Clear();
    // Reads ModelPath (a folder, without trailing "/"). Without a
    // description file in it the item keeps empty lists and fModel and
    // ModelName are left as they are. A class key that is not a decimal
    // integer is reported through ShowError and skipped; so is a file that
    // cannot be read.
    void GetModelInfo(const QString& ModelPath);

    QString fModel;           // the folder read, empty while it had no description
    QString ModelName;        // the folder's own name
    QStringList Inputs;       // "key=value" lines of section "Inputs"
    QStringList Outputs;      // "key=value" lines of section "Outputs"
    QStringList ClassLabels;  // label of the i-th smallest class number at i
    QString Description;      // never read from the file
};

class TModelInfoList {
public:
    TModelInfo& Add(std::unique_ptr<TModelInfo> Item);
    void Clear() { FItems.clear(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    TModelInfo& Items(int i) const { return *FItems.at(static_cast<size_t>(i)); }

    // The label of class ClassNum of the first item named exactly ModelName
    // (letter case counts): "USO" when that item has no such class, an
    // empty text when no item has that name.
    QString GetClassLabel(const QString& ModelName, int ClassNum) const;

private:
    std::vector<std::unique_ptr<TModelInfo>> FItems;
};

}  // namespace zentrel
