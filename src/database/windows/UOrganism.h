#pragma once
// TOrganismDlg: the "Organism" dialog, which names a catalog number and
// places it in the seven-level taxonomy (genus ... pathogenicity). Ok stores
// the seven level names (empty gives the "NA" row 1) and links each under the
// one above it. Each level box offers the names known under the level above.
//
// Shown, when set, is called from inside the modal loop once the dialog
// shows. Main thread only. The program-wide instance is made by
// CreateOrganismDlg and freed by FreeOrganismDlg.

#include <QByteArray>
#include <QDialog>
#include <array>
#include <functional>

class QComboBox;

namespace zentrel {

class TOrganismDlg : public QDialog {
public:
    static constexpr int LevelCount = 7;
    static const std::array<QByteArray, LevelCount> LevelTables;

    explicit TOrganismDlg(QWidget* parent = nullptr);

    // Id < 0 starts a new catalog number, else loads catalog number Id.
    // True when closed with Ok, after the names and links are stored.
    bool Execute(int Id);
    // Rank 0 reloads the catalog numbers and genera, then continues as 1;
    // rank 1 to 6 refills level Rank with the names under level Rank-1's text.
    void UpdateCombo(int Rank);

    QComboBox* CatalogNumber = nullptr;
    std::array<QComboBox*, LevelCount> combos{};
    // The ids of the seven names stored by the last Ok.
    std::array<QByteArray, LevelCount> Ids;
    std::function<void(TOrganismDlg&)> Shown;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LoadCatalogNumber(int Id);
    void StoreLevels();
};

void CreateOrganismDlg();
void FreeOrganismDlg();
// The program-wide dialog; raises EAssertionFailed before CreateOrganismDlg.
TOrganismDlg& OrganismDlg();

}  // namespace zentrel
