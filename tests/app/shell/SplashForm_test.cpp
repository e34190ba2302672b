/*
 * Takes the splash through its life twice, first with a device and then without one. ShowSplash
 * puts up the form that SplashForm() then returns, the checks read its widgets and its painted
 * pixels, and FreeSplash has to leave SplashForm() null before the next round.
 */
#include "app/shell/SplashForm.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "platform/FormClass.h"

namespace zentrel {
namespace {

// The splash takes its picture's size, sits centred on the screen without a
// frame, and its red 21-pixel line tells the mode. With ZENTREL_SCREENSHOTS
// set it is grabbed there (from the screen when one is shown, under Xvfb).
TEST(SplashForm, ShowsItsPictureCentredWithTheModeInRed) {
    struct TCase {
        bool noDevice;
        const char* text;
        const char* shot;
    };
    for (const TCase& c : {TCase{false, "Initializing the Device...   Wait please...", "splash.png"},
                           TCase{true, "No Device Mode", "splash-no-device.png"}}) {
        ShowSplash(c.noDevice);
        TSplashForm* splash = SplashForm();
        ASSERT_NE(splash, nullptr);
        EXPECT_TRUE(splash->isVisible());
        EXPECT_EQ(FormClass(*splash), "TSplashForm");
        EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
        const QPixmap picture = splash->Image->pixmap();
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(splash->size(), picture.size());
        EXPECT_EQ(splash->Image->geometry(), splash->rect());
        EXPECT_EQ(splash->Label1->text(), c.text);
        EXPECT_EQ(splash->Label1->font().pixelSize(), 21);
        // Compares the label's width with the text's advance in the label's own font, since a
        // narrower label would clip the longer device line.
        EXPECT_GE(splash->Label1->width(), splash->Label1->fontMetrics().horizontalAdvance(c.text))
            << "the line is not cut";
        EXPECT_TRUE(splash->rect().contains(splash->Label1->geometry()));
        const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
        // QRect::center() rounds to whole pixels (0 to 399 gives 199), so one pixel of difference
        // is allowed, x and y added together.
        EXPECT_LE((splash->geometry().center() - centre).manhattanLength(), 1);
        const QImage shot = splash->grab().toImage();
        const QRect line = splash->Label1->geometry();
        int red = 0;
        for (int y = line.top(); y <= line.bottom(); ++y)
            for (int x = line.left(); x <= line.right(); ++x) {
                const QColor pixel = shot.pixelColor(x, y);
                // The condition adds 1 or 0 per pixel; pure red (255, 0, 0) counts, while glyph
                // edges blended with the picture may fail the limits.
                red += pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 60;
            }
        EXPECT_GT(red, 50) << "the text is painted red";
        const QString folder = qEnvironmentVariable("ZENTREL_SCREENSHOTS");
        if (!folder.isEmpty()) {
            const bool onScreen = QGuiApplication::platformName() == "xcb";
            // Window 0 is the whole desktop, so the splash's position and size cut it out; other
            // platforms render the widget itself.
            const QPixmap image = onScreen ? QGuiApplication::primaryScreen()->grabWindow(0, splash->x(), splash->y(),
                                                                                         splash->width(), splash->height())
                                           : splash->grab();
            EXPECT_TRUE(image.save(QDir(folder).filePath(c.shot)));
        }
        FreeSplash();
        EXPECT_EQ(SplashForm(), nullptr);
    }
}

}  // namespace
}  // namespace zentrel
