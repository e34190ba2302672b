/*
 * Fills combo boxes from database lists and writes catalog numbers back. The item data of each
 * entry carries its database id, and that id links a selected entry to its organism line. Editing
 * takes its values from the shared organism dialog after it closes, first stores the text of each
 * level to get an id, and then writes one catalog row that refers to those ids.
 */
#include "database/windows/CatalogNumbers.h"

#include "database/connection/SafeSql.h"
#include "database/storage/MainDB.h"
#include "database/windows/UOrganism.h"

namespace zentrel {

// The index is read first because clear() resets it. It is kept by position, not by id: index 4 in
// a new list of three entries becomes -1, no selection.
void FillComboKeepIndex(QComboBox& box, const TListItems& items) {
    const int index = box.currentIndex();
    box.clear();
    for (const TListItem& item : items) box.addItem(item.Name, item.Id);
    box.setCurrentIndex(index < box.count() ? index : -1);
}

void FillComboKeepText(QComboBox& box, const TListItems& items) {
    const QString text = box.currentText();
    box.clear();
    for (const TListItem& item : items) box.addItem(item.Name, item.Id);
    // Adding the first item to an empty box selects it, so the selection is taken back. That also
    // empties the edit field, which is why the text is restored last.
    box.setCurrentIndex(-1);
    box.setEditText(text);
}

void SelectComboText(QComboBox& box, const QString& name) {
    const QString wanted = name.trimmed();
    for (int i = 0; i < box.count(); ++i) {
        if (box.itemText(i).compare(wanted, Qt::CaseInsensitive) == 0) {
            box.setCurrentIndex(i);
            return;
        }
    }
    box.setCurrentIndex(-1);
}

// Reading the index first keeps "nothing selected" apart from the item data; data that is not a
// number also gives 0.
int SelectedComboId(const QComboBox& box) {
    return box.currentIndex() < 0 ? 0 : box.currentData().toInt();
}

void UpdateCatalogNumbers(QComboBox& box, TListItems& organisms) {
    if (!MainDB().ConnectedToDB()) return;
    TListItems numbers;
    MainDB().GetList("catalognumber", numbers);
    FillComboKeepIndex(box, numbers);
    organisms.clear();
    MainDB().GetList("organism", organisms);
}

std::optional<QString> OrganismOf(const QComboBox& box, const TListItems& organisms) {
    if (box.currentIndex() < 0) return std::nullopt;
    const int id = SelectedComboId(box);
    for (const TListItem& line : organisms)
        if (line.Id == id) return line.Name;
    return std::nullopt;
}

std::optional<QString> EditCatalogNumber(int id) {
    TMysqlMoltrax& db = MainDB();
    if (!db.ConnectedToDB() || !OrganismDlg().Execute(id)) return std::nullopt;
    const QString name = OrganismDlg().CatalogNumber->currentText().trimmed();
    QByteArray values = "name=" + SqlLiteral(db, name);
    for (int level = 0; level < TOrganismDlg::LevelCount; ++level) {
        const int levelId = db.SaveListItem(TOrganismDlg::LevelTables[level], OrganismDlg().combos[level]->currentText());
        // The level's table name doubles as the column prefix: a table "t" whose saved item has id
        // 5 adds ",tid=5".
        values += "," + TOrganismDlg::LevelTables[level] + "id=" + SqlInteger(levelId);
    }
    db.MysqlQuery(id < 0 ? "INSERT INTO catalognumber SET " + values
                         : "UPDATE catalognumber SET " + values + " WHERE id=" + SqlInteger(id));
    return name;
}

}  // namespace zentrel
