/*
 * Lets a threshold be tried on a plate with immediate effect. Moving the scroll bar, resizing the
 * window and Execute itself all lead to Find, which writes the threshold into the plate, runs its
 * detection, paints the preview and rebuilds the samples. The plate is thus changed while the
 * dialog is open, and the result of Execute tells just how it was closed.
 */
#include "imaging/windows/FindColonidlg.h"
#include "platform/LongLivedWindow.h"

#include "analysis/plates/Plate.h"
#include "core/graphics/FittedImage.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

namespace zentrel {

TFindColonies::TFindColonies(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Find Colonies");
    setModal(true);
    Image = new QLabel;
    Image->setMinimumSize(64, 64);
    // Ignoring the label's size hint lets the layout decide its size; otherwise a large preview
    // would push the window wider.
    Image->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    Threshold = new QScrollBar(Qt::Horizontal);
    Threshold->setRange(0, 255);
    lbl = new QLabel("0");
    lbl->setMinimumWidth(lbl->fontMetrics().horizontalAdvance("0000"));
    Button1 = new QPushButton("Set");
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(Image, 0, 0, 1, 3);
    layout->addWidget(Threshold, 1, 0);
    layout->addWidget(lbl, 1, 1);
    layout->addWidget(Button1, 2, 2);
    layout->setRowStretch(0, 1);
    layout->setColumnStretch(0, 1);
    connect(Threshold, &QScrollBar::valueChanged, this, [this] { Find(Plate); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    resize(631, 649);
}

bool TFindColonies::Execute(TPlate* aPlate) {
    if (!aPlate) return false;
    Plate = aPlate;
    // Called directly, because valueChanged does not fire when the scroll bar still holds its
    // value from the previous use.
    Find(Plate);
    return exec() == QDialog::Accepted;
}

void TFindColonies::Find(TPlate* aPlate) {
    if (!aPlate) return;
    lbl->setText(QString::number(Threshold->value()));
    aPlate->Parameters.Threshold = Threshold->value();
    aPlate->FindColonies(SpotList);
    QImage preview = aPlate->Image.convertToFormat(QImage::Format_RGB32);
    for (int i = 0; i < SpotList.Count(); ++i) {
        const TPointList& spot = SpotList[i];
        for (int k = 0; k < spot.Count(); ++k) {
            const TPoint& p = spot.data(k);
            if (preview.valid(p.X, p.Y)) preview.setPixel(p.X, p.Y, qRgb(255, 0, 0));
        }
    }
    ShowGraphicInImage(preview, *Image);
    // The backup comes before the clearing, or the former samples would be lost; FakeSamples then
    // refills the plate from SpotList.
    aPlate->MoveToBackup();
    aPlate->ClearSampleList();
    aPlate->FakeSamples(SpotList);
}

void TFindColonies::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The preview is fitted to the label, so a new size needs a new run; before the first Execute
    // Plate is null and Find returns.
    Find(Plate);
}

namespace {
TLongLivedWindow<TFindColonies> TheFindColonies("find-colonies dialog");
}  // namespace

void CreateFindColonies() { TheFindColonies.Create(); }

void FreeFindColonies() { TheFindColonies.Free(); }

TFindColonies& FindColonies() { return TheFindColonies.Get(); }

}  // namespace zentrel
