/*
 * Edits the colour and visibility of a list of series without knowing the chart: a change goes at
 * once to the series' Apply callback, with both values, and there is no cancel step. A line number
 * indexes fLooks, VisibleBoxes and ColorButtons alike, which is why the constructor fills the two
 * widget lists in the order of fLooks.
 */
#include "imaging/windows/SeriesLookEditor.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace zentrel {

namespace {

void Paint(QPushButton& button, const QColor& color) {
    QPixmap swatch(32, 14);
    swatch.fill(color);
    button.setIcon(swatch);
    button.setIconSize(swatch.size());
}

}  // namespace

TSeriesLookEditor::TSeriesLookEditor(QWidget* parent, std::vector<TSeriesLook> looks)
    : QDialog(parent), fLooks(std::move(looks)) {
    setWindowTitle(tr("Series"));
    // The dialog deletes itself when closed, so the pointer returned by OpenSeriesLookEditor must
    // not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* grid = new QGridLayout(this);
    if (fLooks.empty()) grid->addWidget(new QLabel(tr("The chart shows no series.")), 0, 0);
    for (int i = 0; i < int(fLooks.size()); ++i) {
        auto* box = new QCheckBox(fLooks[size_t(i)].Name);
        // Set before toggled is connected, so opening the editor does not call Apply.
        box->setChecked(fLooks[size_t(i)].Visible);
        auto* button = new QPushButton(tr("Colour..."));
        Paint(*button, fLooks[size_t(i)].Color);
        grid->addWidget(box, i, 0);
        grid->addWidget(button, i, 1);
        VisibleBoxes.push_back(box);
        ColorButtons.push_back(button);
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) { SetVisible(i, on); });
        connect(button, &QPushButton::clicked, this, [this, i] { AskColor(i); });
    }
    auto* close = new QPushButton(tr("Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    grid->addWidget(close, int(fLooks.size()) + 1, 1);
}

void TSeriesLookEditor::SetColor(int line, const QColor& color) {
    TSeriesLook& look = fLooks[size_t(line)];
    look.Color = color;
    Paint(*ColorButtons[size_t(line)], color);
    look.Apply(look.Color, look.Visible);
}

void TSeriesLookEditor::SetVisible(int line, bool visible) {
    TSeriesLook& look = fLooks[size_t(line)];
    look.Visible = visible;
    // A call from code has to update the box too. setChecked then fires toggled and enters
    // SetVisible a second time, where box and value agree and the nesting ends.
    if (VisibleBoxes[size_t(line)]->isChecked() != visible) VisibleBoxes[size_t(line)]->setChecked(visible);
    look.Apply(look.Color, look.Visible);
}

void TSeriesLookEditor::AskColor(int line) {
    const QColor color = QColorDialog::getColor(fLooks[size_t(line)].Color, this);
    // Cancelling the colour dialog gives an invalid colour, which leaves the series as it is.
    if (color.isValid()) SetColor(line, color);
}

TSeriesLookEditor* OpenSeriesLookEditor(QWidget* parent, std::vector<TSeriesLook> looks) {
    auto* editor = new TSeriesLookEditor(parent, std::move(looks));
    editor->show();
    return editor;
}

}  // namespace zentrel
