#pragma once
// The "Snap" window: a chart's export picture shown in a window of its own
// that stays until the operator closes it (and is then freed). Main thread
// only.

#include <QImage>
#include <QLabel>
#include <QWidget>

namespace zentrel {

class TSnapForm : public QWidget {
public:
    // A top-level window whose client area is the picture's size.
    explicit TSnapForm(const QImage& picture);

    QLabel* Box;
};

}  // namespace zentrel
