// The microscope view: frames ignored while hidden, shown at their own size
// from the top left corner while shown.
#include "cameras/windows/MicroscopLive.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace zentrel {
namespace {

// A picture whose every pixel differs from its neighbours.
QImage Pattern(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // Red and green wrap after 256 pixels, and blue mixes both coordinates, so a shifted, mirrored
    // or transposed frame does not compare equal.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x * 7 + y * 3) % 256));
    return image;
}

TEST(MicroscopView, AHiddenViewIgnoresFrames) {
    TMicroscopView view;
    EXPECT_EQ(view.windowTitle(), "MicroscopView");
    EXPECT_TRUE(view.windowFlags() & Qt::WindowStaysOnTopHint);
    // The view's own size is taken first, since a hidden view has to keep it when the 123 x 45
    // frame arrives.
    const QSize size = view.size();
    view.ShowImage(Pattern(123, 45));
    EXPECT_EQ(view.size(), size);
    EXPECT_TRUE(view.Image->pixmap().isNull());
}

TEST(MicroscopView, AShownViewTakesEachFramesSizeAndShowsItsPixels) {
    TMicroscopView view;
    view.show();
    // The second frame is narrower but taller than the first, so the window has to shrink in one
    // direction and grow in the other.
    for (const QSize size : {QSize(320, 240), QSize(200, 300)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        const QImage frame = Pattern(size.width(), size.height());
        view.ShowImage(frame);
        // Pending resize and layout events are delivered before geometry and pixels are compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(view.size(), size);
        EXPECT_EQ(view.Image->geometry(), view.rect());
        EXPECT_EQ(view.grab().toImage().convertToFormat(QImage::Format_RGB32), frame);
    }
}

TEST(MicroscopView, TheModuleStartUpMakesOneHiddenWindowAndFreesIt) {
    EXPECT_EQ(MicroscopView(), nullptr);
    StartMicroscopView();
    // Stops the test on a null pointer, which the next line would dereference.
    ASSERT_NE(MicroscopView(), nullptr);
    EXPECT_FALSE(MicroscopView()->isVisible());
    StopMicroscopView();
    EXPECT_EQ(MicroscopView(), nullptr);
}

}  // namespace
}  // namespace zentrel
