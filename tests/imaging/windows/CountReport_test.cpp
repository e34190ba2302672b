/*
 * Checks the count report: its two text lines, and the picture it composes from them and the plate
 * image. Execute fills the form, shows it and puts the composed picture on the clipboard, and an
 * edit of a field composes it anew. The tests read the result from the system clipboard, which
 * they share.
 */
#include "imaging/windows/CountReport.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace zentrel {
namespace {

// Measures with a painter on an image, as font metrics depend on the device painted on and a
// widget's may differ.
QFontMetrics BitmapFontMetrics() {
    QImage probe(1, 1, QImage::Format_RGB32);
    QPainter painter(&probe);
    return painter.fontMetrics();
}

TEST(CountReport, LinesCarryPlateDateAndCount) {
    EXPECT_EQ(CountReportLine1("P1"), "Plate: P1");
    EXPECT_EQ(CountReportLine2("2026-12-17 07:00:00", "17"), "Date: 2026-12-17 07:00:00     COUNT: 17");
}

TEST(CountReport, ClipboardPictureIsImageBelowFiveTextHeights) {
    const QFontMetrics metrics = BitmapFontMetrics();
    const int h = metrics.height();
    const QString date = "2026-12-17 07:00:00";
    const int textWidth = metrics.horizontalAdvance(CountReportLine2(date, "17"));
    // One image is narrower than the text and one wider, so each side of the width maximum is used
    // once.
    for (int imageWidth : {textWidth / 2, textWidth * 2}) {
        QImage picture(imageWidth, 80, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        TCountForm form;
        form.Execute(picture, "P1", date, "17");
        EXPECT_TRUE(form.isVisible());
        const QImage copied = QApplication::clipboard()->image();
        EXPECT_EQ(copied.width(), std::max(imageWidth, textWidth)) << imageWidth;
        EXPECT_EQ(copied.height(), 80 + 5 * h);
        // Row 5 * h is the first row of the image; the rows above it are the white text band.
        EXPECT_EQ(QColor(copied.pixel(0, 5 * h)), QColor(Qt::blue));
        EXPECT_EQ(QColor(copied.pixel(0, 0)), QColor(Qt::white));
    }
}

TEST(CountReport, AnEditComposesTheClipboardAgain) {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    TCountForm form;
    form.Execute(picture, "P1", "2026-12-17", "17");
    const QImage before = QApplication::clipboard()->image();
    QTest::keyClicks(form.PlateEdit, " with a much longer plate name than before");
    const QImage after = QApplication::clipboard()->image();
    EXPECT_GT(after.width(), before.width());
    // Composing once more without an edit must give the very picture already copied.
    EXPECT_EQ(form.Compose(), after);
}

}  // namespace
}  // namespace zentrel
