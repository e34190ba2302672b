// The default print entry: the named printer, else the printer dialog on the
// configured printers, or a PDF file when none is configured; and the
// default printer chooser.

#include <QDir>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include "platform/Dialogs.h"

namespace zentrel {

namespace {

// Paints all pages with one painter, so that they form a single print job; false when the painter
// cannot begin or end on the printer.
bool PaintPages(QPrinter& printer, const TPrintRequest& request) {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    for (int page = 0; page < request.PageCount; ++page) {
        // begin has already opened the first page; a newPage before page 0 would put a blank sheet
        // in front.
        if (page > 0) printer.newPage();
        if (request.PaintPage) request.PaintPage(painter, painter.viewport(), page);
    }
    return painter.end();
}

QString PdfFileName(const TPrintRequest& request) {
    QString folder = request.PdfFolder;
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString base = request.Title.isEmpty() ? QStringLiteral("document") : request.Title;
    // A slash in the title would be read as a folder: "a/b" becomes "a_b.pdf".
    base.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QDir(folder).filePath(base + ".pdf");
}

}  // namespace

// The answer names where the pages went: the PDF's path or the printer's name. It is empty when
// painting fails or the dialog is cancelled.
QString PrintWithQt(const TPrintRequest& request) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(request.Title);
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(PdfFileName(request));
        return PaintPages(printer, request) ? printer.outputFileName() : QString();
    }
    // A requested printer that is not in the list falls through to the dialog instead of failing.
    if (!request.PrinterName.isEmpty() && QPrinterInfo::availablePrinterNames().contains(request.PrinterName)) {
        printer.setPrinterName(request.PrinterName);
        return PaintPages(printer, request) ? printer.printerName() : QString();
    }
    // The dialog works on this same printer object, so the user's choices are in it when
    // PaintPages runs.
    QPrintDialog dialog(&printer);
    if (dialog.exec() != QDialog::Accepted) return {};
    return PaintPages(printer, request) ? printer.printerName() : QString();
}

// Only picks a name and prints nothing. An empty answer means either that no printer is configured
// or that the user cancelled.
QString PrinterSetupWithQt(const QString& Current) {
    if (QPrinterInfo::availablePrinterNames().isEmpty()) return {};
    QPrinter printer;
    if (!Current.isEmpty()) printer.setPrinterName(Current);
    QPrintDialog dialog(&printer);
    dialog.setWindowTitle(QStringLiteral("Printer Setup"));
    return dialog.exec() == QDialog::Accepted ? printer.printerName() : QString();
}

}  // namespace zentrel
