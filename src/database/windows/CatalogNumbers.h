#pragma once
// Catalog numbers shared by the plate information dialog and the plate
// parameters frame: the drop-down list filled from the database, the
// organism line shown for the selected entry, and "New"/"Edit" through the
// organism dialog. Names enter SQL only as escaped literals, ids as integers.
// Main thread only.

#include <QComboBox>
#include <QString>
#include <optional>

#include "database/connection/MysqlCustom.h"

namespace zentrel {

// Fills box with the items (ids as item data), keeping the selected index.
void FillComboKeepIndex(QComboBox& box, const TListItems& items);
// Fills box's list with the items; the typed text of an editable box stays.
void FillComboKeepText(QComboBox& box, const TListItems& items);
// Selects the entry whose text equals the trimmed name, ignoring case; none
// when there is none.
void SelectComboText(QComboBox& box, const QString& name);
// The selected entry's id; 0 for none.
int SelectedComboId(const QComboBox& box);

// Reloads the catalog numbers and organisms (only with a database).
void UpdateCatalogNumbers(QComboBox& box, TListItems& organisms);
// The organism line of the selected entry; none when nothing matches.
std::optional<QString> OrganismOf(const QComboBox& box, const TListItems& organisms);
// "New" (id < 0) or "Edit" (id >= 0) of a catalog number through the
// organism dialog; the stored name (trimmed) when the row was written.
std::optional<QString> EditCatalogNumber(int id);

}  // namespace zentrel
