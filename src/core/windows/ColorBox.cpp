/*
 * Fills a combo box with named colours and keeps the "Custom..." line last. A choice by the
 * operator arrives in Chosen, which reports a listed colour directly or passes one from the colour
 * dialog to SetSelected. Both paths record the line in fLastIndex for a later cancel.
 */
#include "core/windows/ColorBox.h"

#include <QColorDialog>
#include <QPixmap>
#include <algorithm>

namespace zentrel {

namespace {

struct TNamedColor {
    TColor Color;
    const char* Name;
};

constexpr TNamedColor NamedColors[] = {
    {0x000000, "Black"},   {0x000080, "Maroon"},     {0x008000, "Green"},  {0x008080, "Olive"},
    {0x800000, "Navy"},    {0x800080, "Purple"},     {0x808000, "Teal"},   {0x808080, "Gray"},
    {0xC0C0C0, "Silver"},  {0x0000FF, "Red"},        {0x00FF00, "Lime"},   {0x00FFFF, "Yellow"},
    {0xFF0000, "Blue"},    {0xFF00FF, "Fuchsia"},    {0xFFFF00, "Aqua"},   {0xFFFFFF, "White"},
    {0xC0DCC0, "Money Green"}, {0xF0CAA6, "Sky Blue"}, {0xF0FBFF, "Cream"}, {0xA4A0A0, "Medium Gray"},
};

// Qt::UserRole itself holds the colour of a line, so the mark of the custom line needs its own
// role.
constexpr int CustomRole = Qt::UserRole + 1;

QPixmap Swatch(TColor color) {
    QPixmap swatch(14, 14);
    swatch.fill(ToQColor(color));
    return swatch;
}

}  // namespace

TColorBox::TColorBox(QWidget* parent) : QComboBox(parent) {
    for (const TNamedColor& c : NamedColors) AddColor(c.Color, QString::fromLatin1(c.Name));
    addItem(tr("Custom..."));
    setItemData(count() - 1, true, CustomRole);
    connect(this, &QComboBox::activated, this, &TColorBox::Chosen);
}

int TColorBox::AddColor(TColor color, const QString& name) {
    // With 20 colours and the custom line, count is 21 and the new line goes to 20. Earlier lines
    // keep their index, so fLastIndex stays valid.
    const int at = std::max(0, count() - (count() > 0 && itemData(count() - 1, CustomRole).toBool() ? 1 : 0));
    insertItem(at, Swatch(color), name, QVariant::fromValue(uint(color & 0xFFFFFF)));
    return at;
}

TColor TColorBox::Selected() const {
    // No selection gives 0, the same value as black.
    return currentIndex() < 0 ? 0 : TColor(currentData().toUInt());
}

void TColorBox::SetSelected(TColor color) {
    color &= 0xFFFFFF;
    int i = findData(QVariant::fromValue(uint(color)));
    // Six padded digits name an unlisted colour: 0x0A0B0C becomes "$0A0B0C".
    if (i < 0) i = AddColor(color, QStringLiteral("$%1").arg(color, 6, 16, QLatin1Char('0')).toUpper());
    setCurrentIndex(i);
    fLastIndex = i;
    emit ColorChanged(color);
}

void TColorBox::Chosen(int index) {
    if (itemData(index, CustomRole).toBool()) {
        const QColor c = QColorDialog::getColor(ToQColor(Selected()), this);
        if (!c.isValid()) {
            // Cancel returns to the recorded line without raising ColorChanged.
            setCurrentIndex(fLastIndex);
            return;
        }
        SetSelected(MakeColor(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())));
        return;
    }
    fLastIndex = index;
    emit ColorChanged(Selected());
}

}  // namespace zentrel
