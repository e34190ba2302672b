/*
 * Shows matrices queued by other threads as pictures in windows of their own. AddToqueue stores a
 * copy of the item under the lock and posts WM_USER to the hidden window, whose handler turns each
 * item into one or two viewers on the main thread. The viewers enter and leave the module's list
 * by themselves. StartImageView has to run first, since without the module AddToqueue drops the
 * item.
 */
#include "core/windows/ImageView.h"

#include "core/services/ErrorMessages.h"
#include "core/graphics/mycommon.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Messages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>

namespace zentrel {

namespace {

// The module's process-wide state: the queue under its lock, the open viewers
// and the hidden window on the main thread.
struct TImageViewModule {
    // Guards Queue only; Viewers is left to the main thread.
    std::mutex Lock;
    std::deque<TQueueItem> Queue;
    std::vector<TImageViewer*> Viewers;
    std::unique_ptr<TMessageWindow> Hidden;
};

std::unique_ptr<TImageViewModule> Module;

template <typename F>
TDoubleMatrix Part(const TComplexMatrix& c, F part) {
    TDoubleMatrix result(c.size());
    for (std::size_t y = 0; y < c.size(); ++y) {
        result[y].resize(c[y].size());
        std::transform(c[y].begin(), c[y].end(), result[y].begin(), part);
    }
    return result;
}

// Opens the viewers of one item. A matrix that cannot be pictured (rows of
// different lengths) is reported and skipped: the error must not escape into
// the event loop, and the items queued after it are still shown.
void ShowItem(const TQueueItem& item) {
    try {
        // A filled R wins over C, a complex matrix opens two viewers, and an item with both empty
        // opens none.
        if (!item.R.empty()) {
            TImageViewer::Create(DoubleMatrixAsBitmap(item.R), item.Caption);
        } else if (!item.C.empty()) {
            TImageViewer::Create(DoubleMatrixAsBitmap(item.Re()), "Re: " + item.Caption);
            TImageViewer::Create(DoubleMatrixAsBitmap(item.Im()), "Im: " + item.Caption);
        }
    } catch (const Exception& e) {
        ShowError("Image viewer: cannot show " + item.Caption + ": " + e.Message());
    }
}

// The hidden window's handler of WM_USER: empties the queue, opening the
// viewers of each item in queue order. Queuing threads wait meanwhile.
LRESULT ShowQueuedImages(unsigned msg, WPARAM, LPARAM) {
    if (msg != WM_USER || !Module) return 0;
    // One message empties the whole queue, so the posts of further items may find nothing left.
    // The mutex is not recursive: nothing called from ShowItem may call AddToqueue.
    std::lock_guard<std::mutex> guard(Module->Lock);
    while (!Module->Queue.empty()) {
        const TQueueItem item = std::move(Module->Queue.front());
        Module->Queue.pop_front();
        ShowItem(item);
    }
    return 0;
}

}  // namespace

TDoubleMatrix TQueueItem::Re() const {
    return Part(C, [](const Complex& z) { return z.X; });
}

TDoubleMatrix TQueueItem::Im() const {
    return Part(C, [](const Complex& z) { return z.Y; });
}

TImageViewer::TImageViewer(const QImage& bitmap, const QString& Caption)
    : FPicture(bitmap.copy()), Image1(new QLabel(this)), Panel1(new QLabel(Caption)),
      SaveBtn(new QPushButton("Save")) {
    // Closing the window deletes the viewer, so a pointer from Create or ImageViewers is good only
    // until then.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Image Viewer");
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(QPixmap::fromImage(FPicture));
    auto* panel = new QHBoxLayout;
    panel->addWidget(Panel1, 1);
    panel->addWidget(SaveBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Image1, 1);
    layout->addLayout(panel);
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
    // A viewer made without the module works but is not listed, so StopImageView does not delete
    // it.
    if (Module) Module->Viewers.push_back(this);
}

TImageViewer::~TImageViewer() {
    if (!Module) return;
    auto& viewers = Module->Viewers;
    viewers.erase(std::remove(viewers.begin(), viewers.end(), this), viewers.end());
}

TImageViewer* TImageViewer::Create(const QImage& bitmap, const QString& Caption) {
    auto* viewer = new TImageViewer(bitmap, Caption);
    viewer->show();
    return viewer;
}

TImageViewer* TImageViewer::CreateAndFree(QImage& bitmap, const QString& Caption) {
    TImageViewer* viewer = Create(bitmap, Caption);
    // Only the caller's image is released; the viewer holds its own copy.
    bitmap = QImage();
    return viewer;
}

QString TImageViewer::PanelCaption() const {
    return Panel1->text();
}

void TImageViewer::SaveBtnClick() {
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::fdSave;
    request.Caption = "Save picture";
    request.FileName = PanelCaption();
    request.Filter = "Pictures (*.png *.bmp *.jpg *.jpeg)";
    const QString path = FileDialog(request);
    if (path.isEmpty()) return;
    // No format is given, so Qt chooses it from the suffix of path.
    if (!FPicture.save(path)) ShowError("Image viewer: could not save the picture to " + path);
}

void StartImageView() {
    if (Module) return;
    Module = std::make_unique<TImageViewModule>();
    Module->Hidden = std::make_unique<TMessageWindow>(ShowQueuedImages);
}

void StopImageView() {
    if (!Module) return;
    // Works on a copy, because each destructor erases its viewer from Module->Viewers, which would
    // upset a loop over that list. The module goes last, and items still queued go with it
    // unshown.
    const std::vector<TImageViewer*> open = Module->Viewers;
    for (TImageViewer* viewer : open) delete viewer;
    Module.reset();
}

void AddToqueue(const TQueueItem& Item) {
    TImageViewModule* module = Module.get();
    if (!module) return;
    {
        std::lock_guard<std::mutex> guard(module->Lock);
        module->Queue.push_back(Item);
    }
    // Posted after the lock is released, so the handler need not wait for this thread.
    PostMessage(module->Hidden->Handle(), WM_USER);
}

std::vector<TImageViewer*> ImageViewers() {
    return Module ? Module->Viewers : std::vector<TImageViewer*>{};
}

}  // namespace zentrel
