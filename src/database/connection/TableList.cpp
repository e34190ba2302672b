/*
 * Answers table and column checks from memory. A name is turned into its position in the list, and
 * the column description is looked up under that same position.
 */
#include "database/connection/TableList.h"

#include "platform/AnsiCodec.h"

namespace zentrel {

void TTableList::Add(const QString& name) { FNames.push_back(name); }

void TTableList::SetFieldList(int n, std::vector<std::vector<QByteArray>> rows) {
    auto table = std::make_unique<TTable>();
    table->Fields = std::move(rows);
    FTables[n] = std::move(table);
}

int TTableList::IndexOf(const QString& table) const {
    for (int i = 0; i < Count(); ++i) {
        if (FNames[i].compare(table, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

bool TTableList::TableExists(const QString& table) const { return IndexOf(table) >= 0; }

bool TTableList::FieldExists(const QString& table, const QString& field) const {
    // IndexOf gives -1 for an unlisted table; descriptions are filed by list position, so the
    // lookup ends like that of a table not yet described.
    const auto found = FTables.find(IndexOf(table));
    if (found == FTables.end()) return false;
    const QByteArray name = ToAnsi(field).toLower();
    for (const auto& row : found->second->Fields) {
        if (!row.empty() && row.front().toLower() == name) return true;
    }
    return false;
}

}  // namespace zentrel
