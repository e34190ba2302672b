#pragma once
// Column descriptions of a query result: the column's name, its kind for
// display and sorting, and an optional function that formats its cells.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace zentrel {

enum class TFieldType { ftNone, ftString, ftNumeric, ftDate };

// Formats one cell of a column for display.
using TFormatFunc = std::function<QString(const QByteArray& cell)>;

class TField {
public:
    TField(const QString& aName, TFieldType aType) : FieldName(aName), FieldType(aType) {}

    QString FieldName;
    TFieldType FieldType;
    TFormatFunc FormatFunc;
};

class TFieldList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TField& operator[](int index) { return *FItems.at(index); }
    const TField& operator[](int index) const { return *FItems.at(index); }
    void Add(std::unique_ptr<TField> field) { FItems.push_back(std::move(field)); }
    void Clear() { FItems.clear(); }
    // The first field whose name equals aName, ignoring letter case; -1 when none.
    int GetFieldIndex(const QByteArray& aName) const;

private:
    std::vector<std::unique_ptr<TField>> FItems;
};

// The kind of a column from the C API's column type number: decimals,
// integers and floating-point numbers are numeric, DATETIME is a date, every
// other type (TIMESTAMP, DATE, TIME and YEAR included) is text.
TFieldType MysqlFieldType(int mysqlType);

}  // namespace zentrel
