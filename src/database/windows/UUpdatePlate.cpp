/*
 * Asks what to do with a plate that is already stored and reports the answer in two parts. The
 * result of Execute tells whether to go on, and ReplaceEntirePlate tells how much to replace. The
 * flag is written only by the two replace buttons, so it has a meaning only after Execute has
 * returned true.
 */
#include "database/windows/UUpdatePlate.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "platform/Exceptions.h"
#include "platform/FormClass.h"

namespace zentrel {

namespace {

// Has no Qt parent to delete it, so it must be freed before the QApplication goes away.
std::unique_ptr<TUpdatePlateDlg> TheUpdatePlateDlg;

}  // namespace

TUpdatePlateDlg::TUpdatePlateDlg(QWidget* parent) : QDialog(parent) {
    SetFormClass(*this, "TUpdatePlateDlg");
    setWindowTitle(QStringLiteral("Warning"));
    // Set before the dialog is first shown, since changing window flags hides a visible window.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    Label1 = new QLabel(QStringLiteral("The plate exists in the database!"), this);
    QFont large = Label1->font();
    // Scales from the label's own font, so the heading follows the user's settings: 10 points
    // become 16.
    large.setPointSizeF(large.pointSizeF() * 1.6);
    large.setBold(true);
    Label1->setFont(large);
    Label5 = new QLabel(QStringLiteral("Would you like to"), this);
    PlateInfobtn = new QPushButton(QStringLiteral("Replace Plate Info"), this);
    Label2 = new QLabel(QStringLiteral("or"), this);
    EntirePlateBtn = new QPushButton(QStringLiteral("Replace Entire Plate"), this);
    Label3 = new QLabel(QStringLiteral("or"), this);
    Cancelbtn = new QPushButton(QStringLiteral("Cancel"), this);
    Label4 = new QLabel(QStringLiteral("this operation."), this);
    Plateidlbl = new QLabel(this);
    connect(PlateInfobtn, &QPushButton::clicked, this, [this] {
        ReplaceEntirePlate = false;
        accept();
    });
    connect(EntirePlateBtn, &QPushButton::clicked, this, [this] {
        ReplaceEntirePlate = true;
        accept();
    });
    // Leaves ReplaceEntirePlate as an earlier run set it.
    connect(Cancelbtn, &QPushButton::clicked, this, [this] { reject(); });

    auto* layout = new QGridLayout(this);
    layout->addWidget(Label1, 0, 0, 1, 3, Qt::AlignHCenter);
    layout->addWidget(Plateidlbl, 1, 0, 1, 3, Qt::AlignHCenter);
    layout->addWidget(Label5, 2, 0, 1, 3);
    layout->addWidget(PlateInfobtn, 3, 1);
    layout->addWidget(Label2, 4, 1, Qt::AlignHCenter);
    layout->addWidget(EntirePlateBtn, 5, 1);
    layout->addWidget(Label3, 6, 1, Qt::AlignHCenter);
    layout->addWidget(Cancelbtn, 7, 1);
    layout->addWidget(Label4, 8, 0, 1, 3, Qt::AlignRight);
    // Columns 0 and 2 share the spare width equally, which keeps the buttons in column 1 centred.
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(2, 1);
}

bool TUpdatePlateDlg::Execute(int PlateId) {
    // The same dialog object serves every call, so the id has to be written anew before each run.
    Plateidlbl->setText("Plate ID: " + QString::number(PlateId));
    return exec() == QDialog::Accepted;
}

void TUpdatePlateDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Calling Shown directly would run it inside the show event, before exec has entered its loop;
    // the zero timer puts it off until that loop handles events.
    if (Shown) QTimer::singleShot(0, this, [this] { Shown(*this); });
}

void CreateUpdatePlateDlg() {
    // A repeated call keeps the existing dialog, so references from UpdatePlateDlg stay valid
    // until FreeUpdatePlateDlg.
    if (!TheUpdatePlateDlg) TheUpdatePlateDlg = std::make_unique<TUpdatePlateDlg>();
}

void FreeUpdatePlateDlg() { TheUpdatePlateDlg.reset(); }

TUpdatePlateDlg& UpdatePlateDlg() {
    if (!TheUpdatePlateDlg) throw EAssertionFailed(QStringLiteral("The update-plate dialog is not created"));
    return *TheUpdatePlateDlg;
}

}  // namespace zentrel
