// Printing the calibration and test targets (CalibrationTargets.h) through
// the dialog hook's print entry: one page, the document titled after the
// target; EditDPI shows the printer's horizontal resolution. All but the
// fine calibration plate take their dot radius from dotdiam (tenths of a mm
// across) first, so a text there that is not a number prints nothing.

#include <QLineEdit>
#include <QPaintDevice>

#include "app/instrument/AcqForm.h"
#include "app/instrument/AcqNumbers.h"
#include "app/instrument/CalibrationTargets.h"
#include "core/services/Syslogger.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "platform/Dialogs.h"

namespace zentrel {

void TAcqForm::PrintRoundCalibrationPlateClick() { PrintTargets(TCalibrationTarget::RoundCalibration); }

void TAcqForm::PrintRectCalibrationPlateClick() { PrintTargets(TCalibrationTarget::RectCalibration); }

void TAcqForm::PrintRoundTestPlateClick() { PrintTargets(TCalibrationTarget::RoundTest); }

void TAcqForm::FineplateClick() { PrintTargets(TCalibrationTarget::Fine); }

void TAcqForm::PrintTargets(TCalibrationTarget Kind) {
    if (Kind != TCalibrationTarget::Fine) CalDotRadius = acq::TextToDouble(dotdiam->text()) / 20;
    const uint8_t model = Instrument->GetGizmoType();
    TPrintRequest request;
    request.Title = TargetTitle(Kind);
    request.PaintPage = [this, Kind, model](QPainter& Painter, const QRect&, int) {
        const int dpi = Painter.device()->logicalDpiX();
        EditDPI->setText(QString::number(dpi));
        DrawTargets(Painter, Kind, dpi, model);
    };
    const QString printed = PrintDocument(request);
    if (!printed.isEmpty()) LogIfStarted(request.Title + " printed on " + printed);
}

}  // namespace zentrel
