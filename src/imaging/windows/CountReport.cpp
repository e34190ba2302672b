/*
 * Shows a counted picture under three editable texts and keeps a composed bitmap of both on the
 * clipboard. Execute stores the picture and fills the fields; Compose then reads the texts back
 * from the fields, so the report follows what the window shows. Operator edits lead straight to
 * Compose again. The window lives in a file-level holder, and CreateCountForm has to run before
 * CountForm is used.
 */
#include "imaging/windows/CountReport.h"
#include "platform/LongLivedWindow.h"

#include "core/windows/ControlHelpers.h"
#include "platform/FormClass.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace zentrel {

QString CountReportLine1(const QString& PlateName) { return "Plate: " + PlateName; }

QString CountReportLine2(const QString& Date, const QString& Count) {
    return "Date: " + Date + "     COUNT: " + Count;
}

TCountForm::TCountForm(QWidget* parent) : QDialog(parent) {
    SetFormClass(*this, "TCountForm");
    setWindowTitle("Count Form is copied to Clipborad");
    setModal(false);
    PlateEdit = new QLineEdit;
    DateEdit = new QLineEdit;
    CountEdit = new QLineEdit;
    Image = new QLabel;
    auto* texts = new QFormLayout;
    texts->addRow("Plate", PlateEdit);
    texts->addRow("Date", DateEdit);
    texts->addRow("COUNT", CountEdit);
    auto* scroll = new QScrollArea;
    scroll->setWidget(Image);
    scroll->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(texts);
    layout->addWidget(scroll, 1);
    // textEdited fires for typing but not for setText, so filling the fields in Execute does not
    // compose half-filled reports; Execute composes once itself.
    for (QLineEdit* edit : {PlateEdit, DateEdit, CountEdit})
        connect(edit, &QLineEdit::textEdited, this, [this] { Compose(); });
    resize(700, 760);
}

void TCountForm::Execute(const QImage& Im, const QString& PlateName, const QString& Date, const QString& Count) {
    FPicture = Im;
    SetImageBitmap(*Image, Im);
    PlateEdit->setText(PlateName);
    DateEdit->setText(Date);
    CountEdit->setText(Count);
    Compose();
    show();
}

QImage TCountForm::Compose() {
    const QString line1 = CountReportLine1(PlateEdit->text());
    const QString line2 = CountReportLine2(DateEdit->text(), CountEdit->text());
    QImage probe(1, 1, QImage::Format_RGB32);
    // The report's size depends on the text size before the report exists, so the font is measured
    // through a painter on a one-pixel image of the same format.
    QPainter measure(&probe);
    const QFontMetrics metrics = measure.fontMetrics();
    measure.end();
    const int h = metrics.height();
    const int width = std::max({FPicture.width(), metrics.horizontalAdvance(line1), metrics.horizontalAdvance(line2)});
    QImage report(std::max(width, 1), FPicture.height() + 5 * h, QImage::Format_RGB32);
    report.fill(Qt::white);
    QPainter painter(&report);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, h, width, h), Qt::AlignLeft | Qt::AlignTop, line1);
    painter.drawText(QRect(0, 3 * h, width, h), Qt::AlignLeft | Qt::AlignTop, line2);
    if (!FPicture.isNull()) painter.drawImage(0, 5 * h, FPicture);
    painter.end();
    QGuiApplication::clipboard()->setImage(report);
    return report;
}

namespace {
TLongLivedWindow<TCountForm> TheCountForm("count report");
}  // namespace

void CreateCountForm() { TheCountForm.Create(); }

void FreeCountForm() { TheCountForm.Free(); }

TCountForm& CountForm() { return TheCountForm.Get(); }

}  // namespace zentrel
