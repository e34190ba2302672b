#pragma once
// The cache of a selected database's tables and their columns, filled once
// when the database is selected so that table and column checks need no
// statement.

#include <QByteArray>
#include <QString>
#include <map>
#include <memory>
#include <vector>

namespace zentrel {

// One row per column of "DESCRIBE `<table>`": name, type, null, key,
// default, extra, as the server gives them.
class TTable {
public:
    std::vector<std::vector<QByteArray>> Fields;
};

// The table names in the order of "show tables", each with its description
// once described. Names compare ignoring letter case.
class TTableList {
public:
    void Add(const QString& name);
    int Count() const { return static_cast<int>(FNames.size()); }
    const QString& operator[](int index) const { return FNames.at(index); }
    // Stores the description of the table on line n.
    void SetFieldList(int n, std::vector<std::vector<QByteArray>> rows);
    bool TableExists(const QString& table) const;
    // The table is listed and described with a column of that name (ASCII
    // letters compared without case).
    bool FieldExists(const QString& table, const QString& field) const;

private:
    int IndexOf(const QString& table) const;

    std::vector<QString> FNames;
    std::map<int, std::unique_ptr<TTable>> FTables;
};

}  // namespace zentrel
