/*
 * Lets the operator choose or type a catalog number and seven levels of classification, and stores
 * the levels through MainDB when Ok is pressed. A change in one level's box reloads the choices of
 * the next from the links stored between them. Execute fills the boxes, loads an existing entry if
 * asked, runs the modal loop and leaves the stored row ids in Ids. The catalog number itself is
 * not stored here.
 */
#include "database/windows/UOrganism.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "database/connection/SafeSql.h"
#include "database/storage/MainDB.h"
#include "database/windows/CatalogNumbers.h"
#include "platform/AnsiCodec.h"
#include "platform/Exceptions.h"
#include "platform/FormClass.h"

namespace zentrel {

namespace {

std::unique_ptr<TOrganismDlg> TheOrganismDlg;

const char* const LevelLabels[TOrganismDlg::LevelCount] = {"Genus",     "Species",    "Subspecies",   "Serotype",
                                                            "Pathotype", "Resistance", "Pathogenicity"};

QComboBox* EditableCombo(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumWidth(220);
    return box;
}

}  // namespace

// Index i means the same level here and in LevelLabels, combos and Ids, so their orders must
// agree. The names also go into SQL, where "genus" yields the column genusid.
const std::array<QByteArray, TOrganismDlg::LevelCount> TOrganismDlg::LevelTables = {
    "genus", "species", "subspecies", "serotype", "pathotype", "resistance", "pathogenicity"};

TOrganismDlg::TOrganismDlg(QWidget* parent) : QDialog(parent) {
    SetFormClass(*this, "TOrganismDlg");
    setWindowTitle(QStringLiteral("Organism"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* form = new QFormLayout(this);
    CatalogNumber = EditableCombo(this);
    form->addRow(QStringLiteral("Catalog Number"), CatalogNumber);
    for (int i = 0; i < LevelCount; ++i) {
        combos[i] = EditableCombo(this);
        form->addRow(QString::fromLatin1(LevelLabels[i]), combos[i]);
        // The last level has none below it to refresh.
        if (i + 1 < LevelCount)
            connect(combos[i], &QComboBox::currentTextChanged, this, [this, i] { UpdateCombo(i + 1); });
    }
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    form->addRow(buttons);
}

void TOrganismDlg::UpdateCombo(int Rank) {
    if (Rank == 0) {
        TListItems items;
        if (MainDB().ConnectedToDB()) MainDB().GetList("catalognumber", items);
        FillComboKeepText(*CatalogNumber, items);
        items.clear();
        if (MainDB().ConnectedToDB()) MainDB().GetList("genus", items);
        FillComboKeepText(*combos[0], items);
        // After the two top lists are refilled, the call carries on as rank 1, since the species
        // choices depend on the genus shown.
        Rank = 1;
    }
    if (Rank < 1 || Rank >= LevelCount) return;
    const QComboBox& above = *combos[Rank - 1];
    // Looked up by text because typed text need not match the box's current index. An unlisted
    // genus gives -1 and so master 0, and the species choices stay as they are.
    const int found = above.findText(above.currentText(), Qt::MatchFixedString);
    const int master = found < 0 ? 0 : above.itemData(found).toInt();
    if (master <= 0 || !MainDB().ConnectedToDB()) return;
    TListItems items;
    MainDB().GetTaxonomyList(items, Rank, master);
    FillComboKeepText(*combos[Rank], items);
}

void TOrganismDlg::LoadCatalogNumber(int Id) {
    QByteArray fields = "catalognumber.name";
    QByteArray joins;
    for (const QByteArray& table : LevelTables) {
        fields += "," + table + ".name";
        // For genus this adds " LEFT JOIN genus ON genusid=genus.id". A left join keeps the
        // catalog row even when a level has no matching entry.
        joins += " LEFT JOIN " + table + " ON " + table + "id=" + table + ".id";
    }
    const TMysqlResult rows =
        MainDB().Select("SELECT " + fields + " FROM catalognumber" + joins + " WHERE catalognumber.id=" + SqlInteger(Id));
    // A full row has 8 cells, the catalog name and then the seven levels, hence the offset i + 1
    // below.
    if (rows.empty() || rows[0].size() < LevelCount + 1) return;
    CatalogNumber->setEditText(FromAnsi(rows[0][0]));
    // Going from the top down matters: each new text refreshes the choices of the next box before
    // that box gets its own text.
    for (int i = 0; i < LevelCount; ++i) combos[i]->setEditText(FromAnsi(rows[0][i + 1]));
}

void TOrganismDlg::StoreLevels() {
    for (int i = 0; i < LevelCount; ++i) {
        Ids[i] = QByteArray::number(MainDB().SaveListItem(LevelTables[i], combos[i]->currentText()));
        // Both ends of a link need an id, so levels are saved from the top; i = 1 links the genus
        // just saved to the species under rank 1.
        if (i >= 1) MainDB().AddTaxonomyLink(QByteArray::number(i), Ids[i - 1], Ids[i]);
    }
}

bool TOrganismDlg::Execute(int Id) {
    UpdateCombo(0);
    if (Id < 0)
        CatalogNumber->setEditText(QString());
    else if (MainDB().ConnectedToDB())
        LoadCatalogNumber(Id);
    if (exec() != QDialog::Accepted) return false;
    StoreLevels();
    return true;
}

void TOrganismDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (Shown) QTimer::singleShot(0, this, [this] { Shown(*this); });
}

void CreateOrganismDlg() {
    if (!TheOrganismDlg) TheOrganismDlg = std::make_unique<TOrganismDlg>();
}

void FreeOrganismDlg() { TheOrganismDlg.reset(); }

TOrganismDlg& OrganismDlg() {
    if (!TheOrganismDlg) throw EAssertionFailed(QStringLiteral("The organism dialog is not created"));
    return *TheOrganismDlg;
}

}  // namespace zentrel
