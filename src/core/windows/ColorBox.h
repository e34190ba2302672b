#pragma once
// A drop-down list of colours: the sixteen standard colours, the extended
// ones and a "Custom..." line that asks for any colour, each shown with a
// swatch and its plain name. Colours are TColor integers (0x00BBGGRR).

#include "core/graphics/ColorTypes.h"

#include <QComboBox>

namespace zentrel {

class TColorBox : public QComboBox {
    Q_OBJECT
public:
    explicit TColorBox(QWidget* parent = nullptr);
    TColor Selected() const;
    // Selects the colour, adding it as a custom line when it is not listed;
    // raises ColorChanged like a choice of the operator.
    void SetSelected(TColor color);

signals:
    void ColorChanged(TColor color);

private:
    void Chosen(int index);
    int AddColor(TColor color, const QString& name);
    int fLastIndex = -1;
};

}  // namespace zentrel
