/*
 * Keeps one top-level window whose label shows camera frames unscaled, resizing the window to each
 * non-null frame it is given while visible.
 */
#include "cameras/windows/MicroscopLive.h"

#include <QPixmap>
#include <memory>

namespace zentrel {

namespace {
std::unique_ptr<TMicroscopView> TheView;
}

TMicroscopView::TMicroscopView(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setWindowTitle("MicroscopView");
    Image = new QLabel(this);
    Image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image->setGeometry(rect());
}

void TMicroscopView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The label follows the window but does not scale its pixmap, so a window made smaller by hand
    // cuts the picture at the right and bottom.
    Image->setGeometry(rect());
}

void TMicroscopView::ShowImage(const QImage& B) {
    if (!isVisible() || B.isNull()) return;
    resize(B.size());
    Image->setGeometry(rect());
    Image->setPixmap(QPixmap::fromImage(B));
}

void StartMicroscopView() { TheView = std::make_unique<TMicroscopView>(); }

void StopMicroscopView() { TheView.reset(); }

TMicroscopView* MicroscopView() { return TheView.get(); }

}  // namespace zentrel
