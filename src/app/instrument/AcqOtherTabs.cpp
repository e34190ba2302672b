#include "app/instrument/AcqOtherTabs.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/instrument/AcqWidgets.h"

namespace zentrel {

using namespace acq;

void TAcqOtherTabs::BuildColonyTableTab(QWidget* page) {
    ColonyGrid = Named(new QTableWidget(0, 4, page), "ColonyGrid");
    ColonyGrid->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("X"), QStringLiteral("Y"),
                                           QObject::tr("Diameter")});
    ColonyGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    (new QVBoxLayout(page))->addWidget(ColonyGrid);
}

void TAcqOtherTabs::BuildProjectTab(QWidget* page) {
    ProjectPanel = Named(new QFrame(page), "ProjectPanel");
    (new QVBoxLayout(ProjectPanel))->setContentsMargins(0, 0, 0, 0);
    (new QVBoxLayout(page))->addWidget(ProjectPanel);
}

void TAcqOtherTabs::BuildLogTab(QWidget* page) {
    LogMemo = Named(new QPlainTextEdit(page), "LogMemo");
    LogMemo->setReadOnly(true);
    (new QVBoxLayout(page))->addWidget(LogMemo);
}

void TAcqOtherTabs::BuildJukeboxTab(QWidget* page) {
    auto* f = FormOf(page);
    Emergency = Row(f, QObject::tr("Move"),
                    Combo(page, "Emergency", {"x-1", "x+1", "y-1", "y+1", "z-1", "z+1"}, 1));
    EmergencyBtn = Button(page, "EmergencyBtn", QStringLiteral("<>"));
    f->addRow(EmergencyBtn);
}

}  // namespace zentrel
