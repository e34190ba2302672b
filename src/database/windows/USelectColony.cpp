/*
 * Lets the user pick a stored colony in two steps and keeps the choice in colonyid and colonyname.
 * Execute loads the plates and runs the dialog modally; selecting a plate makes PlateClick load
 * its colonies, and the closing button decides what is kept. Both lists carry database ids in
 * their items, so a choice is read back as an id, not as text.
 */
#include "database/windows/USelectColony.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "core/windows/ControlHelpers.h"
#include "database/connection/SafeSql.h"
#include "database/storage/MainDB.h"
#include "platform/AnsiCodec.h"
#include "platform/Exceptions.h"
#include "platform/FormClass.h"

namespace zentrel {

namespace {

// Owns the dialog without a Qt parent, so FreeSelectColonyDlg has to run while the QApplication
// still exists.
std::unique_ptr<TSelectColonyDlg> TheSelectColonyDlg;

// Giving the list as parent appends the item and hands its ownership to the list. The id goes into
// Qt::UserRole because names need not be unique.
void FillList(QListWidget& list, const TListItems& items) {
    list.clear();
    for (const TListItem& item : items) {
        auto* line = new QListWidgetItem(item.Name, &list);
        line->setData(Qt::UserRole, item.Id);
    }
}

// Without a valid selected id the result is 0, which PlateClick and GetName both take as no
// choice.
int SelectedListObject(const QListWidget& list) {
    const QVariant id = ListBoxSelectedObject(list);
    return id.isValid() ? id.toInt() : 0;
}

}  // namespace

TSelectColonyDlg::TSelectColonyDlg(QWidget* parent) : QDialog(parent) {
    SetFormClass(*this, "TSelectColonyDlg");
    setWindowTitle(QStringLiteral("Select Colony"));
    Plate = new QListWidget(this);
    colony = new QListWidget(this);
    OkBtn = new QPushButton(QStringLiteral("Ok"), this);
    Button1 = new QPushButton(QStringLiteral("CLear"), this);
    Button2 = new QPushButton(QStringLiteral("Not Ok"), this);
    connect(Plate, &QListWidget::itemSelectionChanged, this, [this] { PlateClick(); });
    // With no colony selected, colonyid becomes 0 and GetName returns an empty string, so the
    // dialog is still accepted, as with the clear button.
    connect(OkBtn, &QPushButton::clicked, this, [this] {
        colonyid = SelectedListObject(*colony);
        colonyname = ToAnsi(GetName(colonyid));
        accept();
    });
    connect(Button1, &QPushButton::clicked, this, [this] {
        colonyid = 0;
        colonyname.clear();
        accept();
    });
    // Rejecting leaves colonyid and colonyname at their earlier values, so callers must check the
    // result of Execute first.
    connect(Button2, &QPushButton::clicked, this, [this] { reject(); });

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Plate"), this), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Colony"), this), 0, 1, 1, 2);
    layout->addWidget(Plate, 1, 0);
    layout->addWidget(colony, 1, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons, 2, 0, 1, 3);
    layout->setColumnStretch(0, 2);
    layout->setColumnStretch(1, 1);
    resize(460, 340);
}

bool TSelectColonyDlg::Execute() {
    if (!MainDB().ConnectedToDBMessage()) return false;
    TListItems plates;
    MainDB().GetList("plate", plates);
    FillList(*Plate, plates);
    // Colonies left from an earlier run would belong to a plate that is no longer selected.
    colony->clear();
    return exec() == QDialog::Accepted;
}

void TSelectColonyDlg::PlateClick() {
    const int id = SelectedListObject(*Plate);
    // The selection signal also comes when the selection is emptied; the id is then 0 and no query
    // is made.
    if (id <= 0) return;
    TListItems colonies;
    MainDB().GetList("colony", colonies, "plateid=" + SqlInteger(id));
    FillList(*colony, colonies);
}

QString TSelectColonyDlg::GetName(int id) {
    if (id == 0 || !MainDB().ConnectedToDB()) return {};
    // Joins the colony to its plate: for id 7 the condition asks for colony 7 and the plate its
    // plateid names. A colony without a matching plate row yields no rows and so an empty name.
    const TMysqlResult rows =
        MainDB().Select("plate,colony", "concat_ws(' ',plate.name,colony.name)", "plateid=plate.id AND colony.id=" + SqlInteger(id));
    return rows.empty() || rows[0].empty() ? QString() : FromAnsi(rows[0][0]);
}

void TSelectColonyDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The zero timer defers the call until the event loop of exec runs, so the callback can close
    // the dialog like a user.
    if (Shown) QTimer::singleShot(0, this, [this] { Shown(*this); });
}

void CreateSelectColonyDlg() {
    if (!TheSelectColonyDlg) TheSelectColonyDlg = std::make_unique<TSelectColonyDlg>();
}

void FreeSelectColonyDlg() { TheSelectColonyDlg.reset(); }

TSelectColonyDlg& SelectColonyDlg() {
    if (!TheSelectColonyDlg) throw EAssertionFailed(QStringLiteral("The colony picker is not created"));
    return *TheSelectColonyDlg;
}

}  // namespace zentrel
