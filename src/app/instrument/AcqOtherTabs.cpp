/*
 * Builds the contents of four smaller tabs, one method for each page, and keeps the controls in
 * fields for the window to use. The methods don't depend on one another, but each expects a page
 * that has no layout yet.
 */
#include "app/instrument/AcqOtherTabs.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/instrument/AcqWidgets.h"

namespace zentrel {

using namespace acq;

void TAcqOtherTabs::BuildColonyTableTab(QWidget* page) {
    Table = ColonyTable(page, "Table");
    ClearSamples = Button(page, "ClearSamples", QObject::tr("Delete Samples"));
    auto* column = new QVBoxLayout(page);
    column->addWidget(Table, 1);
    column->addWidget(ClearSamples, 0, Qt::AlignLeft);
}

void TAcqOtherTabs::BuildProjectTab(QWidget* page) {
    // The frame starts empty, with a layout of its own and no margins, so a pane added to that
    // layout fills it to the edges.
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
