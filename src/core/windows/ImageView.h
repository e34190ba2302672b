#pragma once
// A debug viewer for matrices: any thread may queue a real or complex matrix
// with a caption (AddToqueue); the main thread opens one TImageViewer window
// per real matrix, or two (real and imaginary part) per complex matrix, each
// showing the matrix as a grey picture (minimum black, maximum white) that can
// be saved to a file.
//
// StartImageView (main thread) makes the queue, the list of open viewers and
// the hidden window that receives the "queue holds items" message;
// StopImageView closes the viewers and frees them. Without the module,
// AddToqueue drops the item.

#include "platform/numerics/MatrixTypes.h"

#include <QImage>
#include <QString>
#include <QWidget>
#include <vector>

class QLabel;
class QPushButton;

namespace zentrel {

// One queued matrix: R (real) or C (complex) is set, never both.
struct TQueueItem {
    QString Caption;
    TDoubleMatrix R;
    TComplexMatrix C;

    TQueueItem(TDoubleMatrix r, QString caption) : Caption(std::move(caption)), R(std::move(r)) {}
    TQueueItem(TComplexMatrix c, QString caption) : Caption(std::move(caption)), C(std::move(c)) {}

    // The real and imaginary parts of C, shaped as C.
    TDoubleMatrix Re() const;
    TDoubleMatrix Im() const;
};

// A window "Image Viewer" showing a copy of an image, with the caption on its
// panel and a Save button. Freed when closed. Main thread only.
class TImageViewer : public QWidget {
public:
    // A viewer of a copy of the bitmap, shown at once (not modal).
    static TImageViewer* Create(const QImage& bitmap, const QString& Caption);
    // Create, then the caller's bitmap is released.
    static TImageViewer* CreateAndFree(QImage& bitmap, const QString& Caption);

    QImage Picture() const { return FPicture; }
    QString PanelCaption() const;
    // Offers the save dialog with the panel's caption as the file name; the
    // picture is saved in the format of the chosen extension.
    void SaveBtnClick();

    ~TImageViewer() override;

private:
    TImageViewer(const QImage& bitmap, const QString& Caption);

    QImage FPicture;
    QLabel* Image1;
    QLabel* Panel1;
    QPushButton* SaveBtn;
};

void StartImageView();
void StopImageView();

// Queues a copy of the item and tells the main thread; returns at once. Any thread.
void AddToqueue(const TQueueItem& Item);

// The open viewers, oldest first. Main thread only.
std::vector<TImageViewer*> ImageViewers();

}  // namespace zentrel
