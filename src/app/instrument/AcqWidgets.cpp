/*
 * Implements the small control builders used to fill the instrument window's pages. The builders
 * create a control under the given parent, which then owns it, name it through Named, set its
 * starting state and return it for the caller to keep. They connect no signals, so setting the
 * initial values here runs no handler of the window. SetCell and Fixed serve the tables' contents
 * instead.
 */
#include "app/instrument/AcqWidgets.h"

#include <QHeaderView>

namespace zentrel::acq {

// The new layout is installed on the page at once, so the page must not have a layout yet.
QFormLayout* FormOf(QWidget* page) {
    auto* form = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
    auto* b = Named(new QPushButton(caption, parent), name);
    b->setToolTip(hint);
    return b;
}

QToolButton* Toggle(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
    auto* b = Named(new QToolButton(parent), name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setCheckable(true);
    return b;
}

QCheckBox* Check(QWidget* parent, const char* name, const QString& caption, bool checked) {
    auto* c = Named(new QCheckBox(caption, parent), name);
    c->setChecked(checked);
    return c;
}

QLineEdit* Edit(QWidget* parent, const char* name, const QString& text) {
    return Named(new QLineEdit(text, parent), name);
}

QSpinBox* Spin(QWidget* parent, const char* name, int minimum, int maximum, int value) {
    auto* s = Named(new QSpinBox(parent), name);
    // The range comes before the value: a new spin box only allows 0 to 99, so a start value of
    // 500 set first would be cut to 99.
    s->setRange(minimum, maximum);
    s->setValue(value);
    return s;
}

QComboBox* Combo(QWidget* parent, const char* name, const QStringList& items, int index) {
    auto* c = Named(new QComboBox(parent), name);
    c->addItems(items);
    // The items must exist before one can be chosen. An index of -1 leaves the box with no
    // selection.
    c->setCurrentIndex(index);
    return c;
}

QSlider* Track(QWidget* parent, const char* name, int minimum, int maximum, int position, const QString& hint) {
    auto* t = Named(new QSlider(Qt::Horizontal, parent), name);
    // As in Spin, the range is set first, because the default upper limit of 99 would clamp larger
    // positions.
    t->setRange(minimum, maximum);
    t->setValue(position);
    t->setToolTip(hint);
    return t;
}

QScrollBar* Bar(QWidget* parent, const char* name, int minimum, int maximum, int position) {
    auto* b = Named(new QScrollBar(Qt::Horizontal, parent), name);
    b->setRange(minimum, maximum);
    b->setValue(position);
    return b;
}

QTableWidget* ColonyTable(QWidget* parent, const char* name) {
    // Starts with two rows and seven columns, one per header label. The cells hold no items until
    // SetCell makes them.
    auto* table = Named(new QTableWidget(2, 7, parent), name);
    table->setHorizontalHeaderLabels({QObject::tr("Number"), QObject::tr("X(mm)"), QObject::tr("Y(mm)"),
                                      QObject::tr("Diameter"), QObject::tr("Roundness"), QObject::tr("StageX"),
                                      QObject::tr("StageY")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With this policy right clicks reach the table as ordinary mouse events and are not passed to
    // the parent as a menu request.
    table->setContextMenuPolicy(Qt::PreventContextMenu);
    return table;
}

void SetCell(QTableWidget* grid, int row, int col, const QString& text) {
    // item() is null for a cell that was never filled. A new item passes to the grid, which
    // deletes it.
    if (QTableWidgetItem* cell = grid->item(row, col)) cell->setText(text);
    else grid->setItem(row, col, new QTableWidgetItem(text));
}

// QString::number ignores the system locale, so the separator is a point: 2.5 with two decimals
// gives "2.50".
QString Fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

}  // namespace zentrel::acq
