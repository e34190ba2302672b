/*
 * Deletes a plate together with what depends on it, after asking or on a remembered answer.
 * Execute checks the plate id, reads the dependent classes and models into c and m, and then
 * either shows the dialog or deletes straight away. OkBtnClick works from pid, c and m alone, so
 * these have to be filled before it runs. The answer travels back through the caller's variable,
 * which lets one dialog object serve a series of plates.
 */
#include "database/windows/DeletePlateDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "core/services/Syslogger.h"
#include "platform/AnsiCodec.h"
#include "database/connection/SafeSql.h"
#include "database/storage/MainDB.h"

namespace zentrel {

namespace {

// The rows of a statement with a first column that is an id; rows whose
// id cell is not a whole number are dropped.
TMysqlResult IdRows(const QByteArray& query) {
    // This filter is what lets IdOf dereference the parsed id without a check of its own.
    TMysqlResult rows;
    for (TMysqlRow& row : MainDB().Select(query))
        if (!row.empty() && ParseSqlId(row[0])) rows.push_back(std::move(row));
    return rows;
}

// Expects a row that passed IdRows; the id is parsed and written out again as a number, so the raw
// cell text does not enter the SQL.
QByteArray IdOf(const TMysqlRow& row) { return SqlInteger(*ParseSqlId(row[0])); }

QString NameOf(const TMysqlRow& row) { return row.size() > 1 ? FromAnsi(row[1]) : QString(); }

}  // namespace

TDelPlateDlg::TDelPlateDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Delete Plate"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    PlateName = new QLabel(this);
    QFont bold = PlateName->font();
    bold.setBold(true);
    PlateName->setFont(bold);
    Warning = new QLabel(this);
    Warning->setStyleSheet(QStringLiteral("color: red"));
    ClassList = new QListWidget(this);
    ModelList = new QListWidget(this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    OkBtn = new QPushButton(QStringLiteral("Agree"), this);
    RemeberAnswer = new QCheckBox(QStringLiteral("Remeber Answer"), this);
    // The deletion runs before accept(), so it is complete and Answer is set by the time exec()
    // returns.
    connect(OkBtn, &QPushButton::clicked, this, [this] {
        OkBtnClick();
        accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, [this] {
        Answer = 2;
        reject();
    });

    auto* layout = new QGridLayout(this);
    layout->addWidget(PlateName, 0, 0, 1, 2);
    layout->addWidget(Warning, 1, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Classes"), this), 2, 0);
    layout->addWidget(new QLabel(QStringLiteral("Models"), this), 2, 1);
    layout->addWidget(ClassList, 3, 0);
    layout->addWidget(ModelList, 3, 1);
    layout->addWidget(RemeberAnswer, 4, 0, 1, 2);
    layout->addWidget(CancelBtn, 5, 0);
    layout->addWidget(OkBtn, 5, 1);
    resize(420, 320);
}

// With several plates and one variable starting at 0, "Agree" with the box ticked at the first
// plate sets it to 1, and the later plates are deleted without a showing. After a ticked "Cancel"
// it is 2 and later calls return at once.
void TDelPlateDlg::Execute(const QByteArray& plateid, const QString& aPlateName, int& aAnswer) {
    if (aAnswer == 2) return;
    const std::optional<int64_t> plateId = ParseSqlId(plateid);
    if (!plateId) {
        LogIfStarted("Delete Plate: not a plate id: " + QString::fromLatin1(plateid));
        return;
    }
    pid = plateid.trimmed();
    PlateName->setText("Plate \"" + aPlateName + "\" will be deleted!");
    // Needed even when nothing is shown, because the deletion takes its class and model ids from
    // these lists.
    ReadDependants(*plateId);
    if (aAnswer == 0) {
        Warning->setText(c.empty() ? QString() : QStringLiteral("All dependent classes and models will be deleted as well!!!"));
        // Reset for each showing: closing the dialog by Escape sets no answer, and a value left
        // from the previous plate would otherwise be passed on.
        Answer = 0;
        exec();
        if (RemeberAnswer->isChecked()) aAnswer = Answer;
    } else if (aAnswer == 1) {
        OkBtnClick();
    }
    c.clear();
    m.clear();
}

// Keeps m parallel to c: m[i] holds the models of c[i]. The left joins keep link rows whose class
// or model row is missing. A model linked to two classes is listed twice, and its second DELETE
// then matches no row.
void TDelPlateDlg::ReadDependants(int64_t plateId) {
    c = IdRows("select cp.classid, c.name from class_plate cp left join class c on cp.classid=c.id where cp.plateid=" +
               SqlInteger(plateId));
    m.clear();
    ClassList->clear();
    ModelList->clear();
    for (const TMysqlRow& cls : c) {
        ClassList->addItem(NameOf(cls));
        m.push_back(IdRows("select mc.modelid, m.name from model_class mc left join model m on mc.modelid=m.id "
                           "where mc.classid=" + IdOf(cls)));
        for (const TMysqlRow& model : m.back()) ModelList->addItem(NameOf(model));
    }
}

// The single results are not looked at; Commit tells whether the whole transaction went through.
bool TDelPlateDlg::OkBtnClick() {
    TMysqlMoltrax& db = MainDB();
    const std::optional<int64_t> plateId = ParseSqlId(pid);
    if (!plateId) return false;
    db.StartTransaction();
    for (const TMysqlResult& models : m)
        for (const TMysqlRow& model : models) db.MysqlQuery("DELETE FROM model WHERE id=" + IdOf(model));
    for (const TMysqlRow& cls : c) db.MysqlQuery("DELETE FROM class WHERE id=" + IdOf(cls));
    db.MysqlQuery("DELETE FROM plate WHERE id=" + SqlInteger(*plateId));
    // These two run after the models are gone, or the deleted models would still count as users.
    // They cover the whole tables, not just this plate's rows. NOT EXISTS also works when a
    // model's reference is NULL, where NOT IN would match nothing.
    db.MysqlQuery(QByteArrayLiteral(
        "DELETE FROM featureset WHERE NOT EXISTS (SELECT 1 FROM model WHERE model.featuresetid=featureset.id)"));
    db.MysqlQuery(QByteArrayLiteral("DELETE FROM svm WHERE NOT EXISTS (SELECT 1 FROM model WHERE model.svmid=svm.id)"));
    const bool committed = db.Commit();
    if (!committed)
        LogIfStarted("Plate " + QString::fromLatin1(pid) + " not deleted: a statement failed, nothing was changed (" +
            db.LastErrorStr + ")");
    // Answer records the user's choice; the outcome of the deletion is the return value.
    Answer = 1;
    return committed;
}

void TDelPlateDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (Shown) QTimer::singleShot(0, this, [this] { Shown(*this); });
}

}  // namespace zentrel
