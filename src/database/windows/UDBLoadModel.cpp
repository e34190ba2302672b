/*
 * Lets the user pick a model from three linked lists. Execute fills the models and runs the
 * dialog; a click on a model or class reads that line's id and queries the database for the next
 * list. The id travels in the line's user data, so equal names stay distinct. Nothing is loaded
 * here: the result is the id left in ModelId.
 */
#include "database/windows/UDBLoadModel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "core/services/DefaultIniFile.h"
#include "database/connection/SafeSql.h"
#include "database/storage/MainDB.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"

namespace zentrel {

namespace {

std::unique_ptr<TDBLoadModel> TheDBLoadModel;

const QString LoadModelSection = QStringLiteral("Main");
const QString LoadImagesKey = QStringLiteral("LoadImages");

// Giving the list as parent both appends the line and hands over its ownership. Clearing first
// also drops the old selection.
void Fill(QListWidget& list, const TListItems& items) {
    list.clear();
    for (const TListItem& item : items) {
        auto* line = new QListWidgetItem(item.Name, &list);
        line->setData(Qt::UserRole, item.Id);
    }
}

// Qt can make a line current without selecting it, for instance when the list gains focus, so both
// are checked. Gives -1 when nothing is chosen.
int SelectedId(const QListWidget& list) {
    const QListWidgetItem* line = list.currentItem();
    return line && line->isSelected() ? line->data(Qt::UserRole).toInt() : -1;
}

QListWidget* ListWithLabel(QGridLayout& layout, int column, const QString& label, QWidget* parent) {
    auto* list = new QListWidget(parent);
    layout.addWidget(new QLabel(label, parent), 0, column);
    layout.addWidget(list, 1, column);
    return list;
}

}  // namespace

TDBLoadModel::TDBLoadModel(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Database Model"));
    auto* layout = new QGridLayout(this);
    Model = ListWithLabel(*layout, 0, QStringLiteral("Model"), this);
    ClassList = ListWithLabel(*layout, 1, QStringLiteral("Class"), this);
    Plate = ListWithLabel(*layout, 2, QStringLiteral("Plate"), this);
    LoadImages = new QCheckBox(QStringLiteral("Load Colony Images"), this);
    LoadImages->setToolTip(QStringLiteral("You do not need them unless you are going to train a classifier"));
    LoadImages->setChecked(MainIniFile().ReadBool(LoadModelSection, LoadImagesKey, false));
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    layout->addWidget(LoadImages, 2, 0);
    layout->addWidget(Button1, 2, 1);
    layout->addWidget(Button2, 2, 2);

    connect(Model, &QListWidget::itemClicked, this, [this] { ModelClick(); });
    connect(Model, &QListWidget::itemDoubleClicked, this, [this] { ModelDblClick(); });
    connect(ClassList, &QListWidget::itemClicked, this, [this] { ClassListClick(); });
    // The clicked signal comes from the user and not from setChecked, so restoring the setting
    // above does not write it back.
    connect(LoadImages, &QCheckBox::clicked, this,
            [](bool checked) { MainIniFile().WriteBool(LoadModelSection, LoadImagesKey, checked); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 320);
}

// OK without a selected model counts as a cancel. On false ModelId keeps its earlier value, so the
// caller must test the result first.
bool TDBLoadModel::Execute() {
    TListItems models;
    MainDB().GetList("model", models);
    Fill(*Model, models);
    if (exec() != QDialog::Accepted) return false;
    const int id = SelectedId(*Model);
    if (id < 0) return false;
    ModelId = QByteArray::number(id);
    return true;
}

void TDBLoadModel::ModelClick() {
    const int id = SelectedId(*Model);
    if (id < 0) return;
    TListItems classes;
    // The link table model_class pairs classid with modelid; the condition joins it to the classes
    // and keeps those of the clicked model.
    MainDB().GetList("class,model_class", classes, "id=classid AND modelid=" + SqlInteger(id));
    Fill(*ClassList, classes);
}

void TDBLoadModel::ClassListClick() {
    const int id = SelectedId(*ClassList);
    if (id < 0) return;
    TListItems plates;
    // Same pattern one level down: class_plate links the plates to the clicked class.
    MainDB().GetList("plate,class_plate", plates, "id=plateid AND classid=" + SqlInteger(id));
    Fill(*Plate, plates);
}

// Ends the modal loop as OK does; Execute then reads the selected line.
void TDBLoadModel::ModelDblClick() { accept(); }

void TDBLoadModel::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The zero timer delays the call until the event loop runs again, after the show has been
    // handled. Shown is tested now but called later, so it must stay set until then.
    if (Shown) QTimer::singleShot(0, this, [this] { Shown(*this); });
}

void CreateDBLoadModel() {
    // A second call keeps the existing dialog, so references from DBLoadModel stay valid until
    // FreeDBLoadModel.
    if (!TheDBLoadModel) TheDBLoadModel = std::make_unique<TDBLoadModel>();
}

void FreeDBLoadModel() { TheDBLoadModel.reset(); }

TDBLoadModel& DBLoadModel() {
    if (!TheDBLoadModel) throw EAssertionFailed(QStringLiteral("The model load dialog is not created"));
    return *TheDBLoadModel;
}

}  // namespace zentrel
