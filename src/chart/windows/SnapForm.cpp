/*
 * Copies a picture into a label that fills a margin-free window of the same size.
 */
#include "chart/windows/SnapForm.h"

#include <QPixmap>
#include <QVBoxLayout>

namespace zentrel {

TSnapForm::TSnapForm(const QImage& picture) : QWidget(nullptr), Box(new QLabel(this)) {
    setWindowTitle(QStringLiteral("Snap"));
    // Closing the window deletes it, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Box);
    Box->setPixmap(QPixmap::fromImage(picture));
    Box->setFixedSize(picture.size());
    resize(picture.size());
}

}  // namespace zentrel
