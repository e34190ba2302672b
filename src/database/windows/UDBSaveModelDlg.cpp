/*
 * Asks for a model name in a modal dialog and hands the caller's class list to MainDB to be saved
 * under it. Execute lends the list to the dialog through fModel while exec runs, and Button1Click
 * reports the outcome back through fSaved. One program-wide instance sits in a file-local pointer,
 * so CreateDBSaveModel has to run before DBSaveModel.
 */
#include "database/windows/UDBSaveModelDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "analysis/project/ClassList.h"
#include "database/storage/MainDB.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"

namespace zentrel {

namespace {
std::unique_ptr<TDBSaveModel> TheDBSaveModel;
}  // namespace

TDBSaveModel::TDBSaveModel(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Enter Model Name"));
    Model = new QComboBox(this);
    Model->setEditable(true);
    Model->setInsertPolicy(QComboBox::NoInsert);
    Model->setEditText(QStringLiteral("Model"));
    Model->setMinimumWidth(260);
    Warning = new QLabel(this);
    Warning->setStyleSheet(QStringLiteral("color: red"));
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    connect(Model, &QComboBox::editTextChanged, this, [this] { ModelChange(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(Model, 0, 0, 1, 2);
    layout->addWidget(Warning, 1, 0, 1, 2);
    layout->addWidget(Button1, 2, 0);
    layout->addWidget(Button2, 2, 1);
}

bool TDBSaveModel::Execute(TClassList& ClassList) {
    if (!MainDB().ConnectedToDB()) return false;
    fModel = &ClassList;
    fSaved = false;
    TListItems names;
    MainDB().GetList("model", names);
    Model->clear();
    for (const TListItem& item : names) Model->addItem(item.Name, item.Id);
    Warning->clear();
    Model->setEditText(ClassList.LastName);
    // Setting a text the box already shows emits no signal, and filling an empty box can select
    // its first item, so the warning is worked out here once more.
    ModelChange();
    // Button1Click accepts the dialog even after a failed save, so the dialog result alone does
    // not prove that a model was stored.
    const bool ok = exec() == QDialog::Accepted && fSaved;
    fModel = nullptr;
    return ok;
}

void TDBSaveModel::ModelChange() {
    const QString name = Model->currentText().trimmed();
    const bool stored = !name.isEmpty() && Model->findText(name, Qt::MatchFixedString) >= 0;
    Warning->setText(stored ? QStringLiteral("Warning! Model with that name already exists!") : QString());
}

void TDBSaveModel::Button1Click() {
    QString name = Model->currentText().trimmed();
    if (name.isEmpty()) name = QStringLiteral("NA");
    // The name goes into the caller's list before the save and stays there whatever SaveModel
    // answers.
    fModel->LastName = name;
    fSaved = MainDB().SaveModel(*fModel, false) > 0;
    if (!fSaved) MessageDlg(QStringLiteral("The model was not saved."), TMsgDlgType::mtWarning, mbOK);
    accept();
}

void TDBSaveModel::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The show event comes before exec starts its loop; the zero timer delays the call until that
    // loop runs and can be ended.
    if (Shown) QTimer::singleShot(0, this, [this] { Shown(*this); });
}

void CreateDBSaveModel() {
    if (!TheDBSaveModel) TheDBSaveModel = std::make_unique<TDBSaveModel>();
}

void FreeDBSaveModel() { TheDBSaveModel.reset(); }

TDBSaveModel& DBSaveModel() {
    if (!TheDBSaveModel) throw EAssertionFailed(QStringLiteral("The model save dialog is not created"));
    return *TheDBSaveModel;
}

}  // namespace zentrel
