// Printing from the instrument window through the dialog hook's print
// entry: the plate image at true scale (the plate image's pop-up menu) and
// the plate camera's distortion map (Staff Only tab), whose printer
// resolution is shown in EditDPI.

#include <QLineEdit>
#include <QPaintDevice>
#include <QPainter>

#include "analysis/plates/Plate.h"
#include "app/instrument/AcqForm.h"
#include "app/instrument/PlatePrint.h"
#include "cameras/application/PlateCamera.h"
#include "devices/instrument/Device.h"
#include "platform/Dialogs.h"

namespace zentrel {

void TAcqForm::Print1Click() {
    TPlate* plate = Instrument->Plate.get();
    if (!plate) {
        ShowMessage(QStringLiteral("Plate not found"));
        return;
    }
    if (plate->Image.isNull()) {
        ShowMessage(QStringLiteral("Plate has no image to print"));
        return;
    }
    if (plate->DPM == 0) {
        ShowMessage(QStringLiteral("Old Plate No DPI infornmation! Default DPI is applyed."));
        plate->DPM = DefaultPlateDPM;
    }
    TPrintRequest request;
    request.Title = plate->PlateName.isEmpty() ? QStringLiteral("Plate") : plate->PlateName;
    request.PaintPage = [image = plate->Image, dpm = plate->DPM](QPainter& painter, const QRect&, int) {
        PaintPlateImage(painter, image, dpm);
    };
    PrintDocument(request);
}

void TAcqForm::PrintMapClick() {
    const TPlateCamera* camera = Instrument->PlateCamera.get();
    if (!camera || camera->CorrectedMap.empty()) {
        ShowMessage(QStringLiteral("The Instrument is not calibrated"));
        return;
    }
    TPrintRequest request;
    request.Title = QStringLiteral("Calibration");
    request.PaintPage = [this, map = camera->CorrectedMap, width = camera->Width()](QPainter& painter,
                                                                                   const QRect& page, int) {
        EditDPI->setText(QString::number(painter.device()->logicalDpiX()));
        PaintDistortionMap(painter, page, map, width);
    };
    PrintDocument(request);
}

}  // namespace zentrel
