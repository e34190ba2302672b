#pragma once
// Small builders for the instrument window's controls. Every control gets
// its name as the Qt object name, because settings keys, help topics and
// tests find controls by that name.

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QTableWidget>
#include <QWidget>

namespace zentrel::acq {

template <class T>
T* Named(T* control, const char* name) {
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// A page (or panel) with a form layout: label on the left, control on the right.
QFormLayout* FormOf(QWidget* page);

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, const QString& hint = {});
QToolButton* Toggle(QWidget* parent, const char* name, const QString& caption, const QString& hint = {});
QCheckBox* Check(QWidget* parent, const char* name, const QString& caption, bool checked = false);
QLineEdit* Edit(QWidget* parent, const char* name, const QString& text);
QSpinBox* Spin(QWidget* parent, const char* name, int minimum, int maximum, int value);
QComboBox* Combo(QWidget* parent, const char* name, const QStringList& items, int index);
QSlider* Track(QWidget* parent, const char* name, int minimum, int maximum, int position, const QString& hint = {});
QScrollBar* Bar(QWidget* parent, const char* name, int minimum, int maximum, int position);

// A table of colonies with the header "Number", "X(mm)", "Y(mm)",
// "Diameter", "Roundness", "StageX", "StageY", read only.
QTableWidget* ColonyTable(QWidget* parent, const char* name);

// Sets a cell's text, making the cell when it has none.
void SetCell(QTableWidget* grid, int row, int col, const QString& text);
// Fixed-point text with the program's decimal separator.
QString Fixed(double value, int decimals);

// Adds a labelled row to a form layout and returns the control.
template <class T>
T* Row(QFormLayout* form, const QString& label, T* control) {
    form->addRow(label, control);
    return control;
}

}  // namespace zentrel::acq
