/*
 * Checks both ways a print request can go: painted into a PDF in the request's folder, or handed
 * to an installed dialog hook. The hook is shared by the whole process, so the test that replaces
 * it puts the previous one back.
 */
#include <QFile>
#include <QPainter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/Dialogs.h"

namespace zentrel {
namespace {

// The test machine has no printer: the document becomes a PDF file named
// after its title, with every page painted.
TEST(PrintDocumentTest, WithoutAPrinterTheDocumentIsAPdfFile) {
    // The PDF result depends on this, so the test stops here on a machine that has a printer.
    ASSERT_TRUE(QPrinterInfo::availablePrinterNames().isEmpty());
    QTemporaryDir dir;
    QList<int> painted;
    TPrintRequest request{"Plate P/1", 2, [&](QPainter& painter, const QRect& page, int index) {
                              painter.drawText(page, Qt::AlignCenter, QString("page %1").arg(index));
                              painted << index;
                          },
                          dir.path()};
    const QString written = PrintDocument(request);
    // The slash cannot stand in a file name, so "Plate P/1" becomes "Plate P_1.pdf".
    EXPECT_EQ(written, dir.filePath("Plate P_1.pdf"));
    EXPECT_EQ(painted, (QList<int>{0, 1}));
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
}

TEST(PrintDocumentTest, TheHookTakesThePrintOver) {
    TDialogHook hook = DefaultDialogHook();
    QString asked;
    hook.Print = [&](const TPrintRequest& r) {
        asked = r.Title;
        return QStringLiteral("test printer");
    };
    const TDialogHook previous = SetDialogHook(hook);
    // The paint callback can stay empty, as the hook answers without painting.
    EXPECT_EQ(PrintDocument({"Targets", 1, {}}), "test printer");
    EXPECT_EQ(asked, "Targets");
    SetDialogHook(previous);
}

}  // namespace
}  // namespace zentrel
