/*
 * Items put on a queue, from any thread, become viewer windows once events are processed. The
 * tests queue matrices, wait with ProcessEventsUntil for an exact number of viewers, and then read
 * caption, picture and order from ImageViewers(). The fixture starts the module before a test and
 * stops it afterwards; the last test has no fixture, so it meets a module that is not running. Two
 * tests make a viewer directly, without the queue, to close it or save from it.
 */
#include "core/windows/ImageView.h"
#include "core/graphics/mycommon.h"
#include "platform/Dialogs.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <mutex>
#include <thread>

#include "TestSupport.h"

namespace zentrel {
namespace {

class ImageView : public testing::Test {
protected:
    void SetUp() override { StartImageView(); }
    void TearDown() override { StopImageView(); }

    static bool ViewersAre(std::size_t n) { return ImageViewers().size() == n; }
};

TEST_F(ImageView, RealMatrixOpensOneViewer) {
    const TDoubleMatrix mask = {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}};
    AddToqueue(TQueueItem(mask, "Mask"));
    ASSERT_TRUE(test::ProcessEventsUntil([] { return ViewersAre(1); }));
    TImageViewer* viewer = ImageViewers()[0];
    EXPECT_EQ(viewer->PanelCaption(), "Mask");
    EXPECT_EQ(viewer->windowTitle(), "Image Viewer");
    EXPECT_EQ(viewer->Picture().size(), QSize(4, 3));
    EXPECT_TRUE(viewer->isVisible());
    // The picture is scaled to the matrix's own range: the least value, 0, becomes grey 0 and the
    // greatest, 11, becomes 255. The matrix has 3 rows of 4 values, hence the width of 4 and
    // height of 3 above.
    const TByteMatrix grey = BitmapToByteMatrix(viewer->Picture());
    EXPECT_EQ(grey[0][0], 0);
    EXPECT_EQ(grey[2][3], 255);
}

TEST_F(ImageView, ComplexMatrixOpensRealAndImaginaryViewers) {
    const TComplexMatrix c = {{{1, -1}, {2, -2}}, {{3, -3}, {4, -4}}};
    EXPECT_EQ(TQueueItem(c, "").Re(), (TDoubleMatrix{{1, 2}, {3, 4}}));
    EXPECT_EQ(TQueueItem(c, "").Im(), (TDoubleMatrix{{-1, -2}, {-3, -4}}));
    AddToqueue(TQueueItem(TDoubleMatrix{}, "Nothing"));  // neither part: no window
    AddToqueue(TQueueItem(c, "Spectrum"));
    ASSERT_TRUE(test::ProcessEventsUntil([] { return ViewersAre(2); }));
    const auto viewers = ImageViewers();
    EXPECT_EQ(viewers[0]->PanelCaption(), "Re: Spectrum");
    EXPECT_EQ(viewers[1]->PanelCaption(), "Im: Spectrum");
    EXPECT_EQ(BitmapToByteMatrix(viewers[1]->Picture())[0][0], 255);  // -1 is the largest
}

TEST_F(ImageView, ItemsFromWorkerThreadsShowInQueueOrder) {
    constexpr int threads = 4, perThread = 10;
    std::mutex order;
    int next = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < perThread; ++i) {
                // The counter fixes the queue order across the threads.
                std::lock_guard<std::mutex> guard(order);
                const int n = next++;
                // Queued under the same lock as the increment. With the lock released in between,
                // the thread holding 6 could overtake the one holding 5, and the captions would no
                // longer match the positions.
                AddToqueue(TQueueItem(TDoubleMatrix{{double(n), 0}}, QString::number(n)));
            }
        });
    // Joined before any event is processed, so AddToqueue must return without waiting for the main
    // thread; a blocking call would hang here.
    for (auto& w : workers) w.join();
    ASSERT_TRUE(test::ProcessEventsUntil([] { return ViewersAre(threads * perThread); }));
    const auto viewers = ImageViewers();
    for (int n = 0; n < threads * perThread; ++n) EXPECT_EQ(viewers[n]->PanelCaption(), QString::number(n));
}

// A matrix whose rows differ in length cannot be pictured: it is reported
// and skipped instead of raising out of the event loop, and the items queued
// after it still show.
TEST_F(ImageView, RaggedMatrixIsSkippedRegression) {
    AddToqueue(TQueueItem(TDoubleMatrix{{1, 2, 3}, {4}}, "Ragged"));
    // Both parts of this matrix are ragged (rows of 1 and 2 values), so neither the real nor the
    // imaginary viewer may open.
    AddToqueue(TQueueItem(TComplexMatrix{{{1, 0}}, {{2, 0}, {3, 0}}}, "Ragged spectrum"));
    AddToqueue(TQueueItem(TDoubleMatrix{{1, 2}}, "After"));
    ASSERT_TRUE(test::ProcessEventsUntil([] { return ViewersAre(1); }));
    EXPECT_EQ(ImageViewers()[0]->PanelCaption(), "After");
}

TEST_F(ImageView, ClosingAViewerFreesIt) {
    QImage bitmap(5, 2, QImage::Format_RGB32);
    TImageViewer* viewer = TImageViewer::CreateAndFree(bitmap, "Temp");
    EXPECT_TRUE(bitmap.isNull());
    EXPECT_EQ(viewer->Picture().size(), QSize(5, 2));
    ASSERT_TRUE(ViewersAre(1));
    viewer->close();
    EXPECT_TRUE(test::ProcessEventsUntil([] { return ViewersAre(0); }));
}

TEST_F(ImageView, SaveOffersTheCaptionAndSavesByExtension) {
    QTemporaryDir dir;
    const QString path = dir.filePath("saved.png");
    TFileDialogRequest asked;
    // The hook answers the file dialog with the path and keeps the request. It refers to locals,
    // so the earlier hook is put back before they go out of scope.
    TDialogHook hook = SetDialogHook({nullptr, [&](const TFileDialogRequest& r) {
                                          asked = r;
                                          return path;
                                      }});
    TImageViewer* viewer = TImageViewer::Create(ByteMatrixAsBitmap({{0, 200}, {90, 255}}), "Filter output");
    viewer->SaveBtnClick();
    SetDialogHook(hook);
    EXPECT_EQ(asked.Kind, TFileDialogKind::fdSave);
    EXPECT_EQ(asked.FileName, "Filter output");
    QImage saved(path);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(2, 2));
    // Column 1 of row 0 is the 200 of the matrix; PNG is lossless, so the value comes back
    // exactly.
    EXPECT_EQ(qGray(saved.pixel(1, 0)), 200);
}

TEST(ImageViewStopped, QueueingWithoutTheModuleDoesNothing) {
    AddToqueue(TQueueItem(TDoubleMatrix{{1}}, "Dropped"));
    EXPECT_TRUE(ImageViewers().empty());
}

}  // namespace
}  // namespace zentrel
