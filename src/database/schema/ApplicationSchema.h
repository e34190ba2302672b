#pragma once
// The statements that make an application database's tables: the column
// definitions of each table as the server is sent them, and the names of the
// list tables in the order they are made.

#include <QByteArray>
#include <array>

namespace zentrel {

// Column and key definitions, the text between the parentheses of
// "create table if not exists <name>(...)".
extern const QByteArray PlateTableColumns;
extern const QByteArray ColonyTableColumns;
extern const QByteArray AppendixTableColumns;
extern const QByteArray ClassTableColumns;
extern const QByteArray ClassPlateTableColumns;
extern const QByteArray ColonyClassTableColumns;
extern const QByteArray ModelClassTableColumns;

// The additional columns of catalognumber: its rows in the seven taxonomy lists.
extern const QByteArray CatalogNumberColumns;
// The additional columns of the model hash table.
extern const QByteArray ModelTableColumns;

extern const QByteArray OrganismView;
extern const QByteArray TaxonomyTable;

// "create table if not exists <name>(<columns>) ENGINE=INNODB"
QByteArray CreateInnoDBTable(const QByteArray& name, const QByteArray& columns);

// The list tables that are not taxonomy lists, in the order they are made.
inline constexpr std::array<const char*, 6> MetadataLists{"user", "experiment", "lab",
                                                          "media", "source", "catalognumber"};
// The taxonomy lists by number: 0 genus to 6 pathogenicity.
inline constexpr std::array<const char*, 7> TaxonomyLists{
    "genus", "species", "subspecies", "serotype", "pathotype", "resistance", "pathogenicity"};

}  // namespace zentrel
