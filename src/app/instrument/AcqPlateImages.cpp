// Plate images from elsewhere than a colony scan: the plate image button,
// the raw image (one plate-camera frame at the stage's place, without filter
// or colony finding), a picture file in place of the camera (the test and
// load buttons), and saving the last plate image as a bitmap or PNG file.

#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include "analysis/plates/Plate.h"
#include "app/instrument/AcqForm.h"
#include "app/instrument/PlatePictures.h"
#include "cameras/application/ImageData.h"
#include "cameras/application/LaserCamera.h"
#include "cameras/application/TakeImage.h"
#include "core/services/ErrorMessages.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "imaging/images/PngImage.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"

namespace zentrel {

namespace {

const QString PictureFilter = QStringLiteral("Image Files (*.bmp *.png)");

bool EndsWithPng(const QString& FileName) { return FileName.endsWith(QLatin1String(".png"), Qt::CaseInsensitive); }

// The picture of the picture dialog as new image data, its file kept in
// Chosen; none when the dialog was cancelled. A file that does not load
// raises its reader's error.
std::unique_ptr<TImageData> ChosenPicture(const QString& Caption, QString& Chosen) {
    const QString path = FileDialog({TFileDialogKind::fdOpen, Caption, {}, {}, PictureFilter});
    if (path.isEmpty()) return nullptr;
    Chosen = path;
    const QImage picture = ReadPlatePicture(path);
    auto frame = std::make_unique<TImageData>();
    frame->Import(picture);
    frame->Error = 0;
    return frame;
}

// The raw frame becomes the plate image; the old one stays on an error.
void RawImageTaken(TAcqForm& w, std::unique_ptr<TImageData> frame) {
    TDevice& d = *w.Instrument;
    if (d.Gear()) d.Gear()->SetRawMode(false);
    d.PlateLight(0);
    w.TakingPlateImage = false;
    if (!frame || frame->Error != 0) {
        ShowError(" Error taking Plate Image!");
        return;
    }
    w.ClearAll();
    TPlate& plate = w.Plate();
    plate.Exposure = frame->Info.Exposure;
    plate.Image = frame->GetBitmap().copy();
    plate.DateTime = w.NowTime();
    plate.Saved = false;
    plate.DPM = d.Dot_Per_MM;
    plate.CameraSerial = d.LaserCamera() ? d.LaserCamera()->Serial() : 0;
    plate.DeviceID = StrToGizmoModel(InstrumentID);
    plate.RobotID = InstrumentRobotID;
    w.CopyFindSettings();
    w.DrawPlate();
    d.PlateLight(0);
}

}  // namespace

void TAcqForm::PlateImageBtnClick() {
    ManualPlateImageClick = true;
    TakePlateImage();
}

// The plate is cleared only when the new frame has come: a frame that
// failed leaves the old plate image in place.
void TAcqForm::PlateRawImageClick() {
    if (ScanRunning() || TakingPlateImage) return;
    TDevice& d = *Instrument;
    TakingPlateImage = true;
    d.Laser(0);
    Timer->stop();
    auto frame = std::make_unique<TImageData>();
    // The move-and-shoot thread passes over a request without a camera.
    if (!d.PlateCamera) {
        frame->Error = 2;
        RawImageTaken(*this, std::move(frame));
        return;
    }
    TGizmo* stage = d.Gear();
    const double x = stage ? stage->Xpos() : 0, y = stage ? stage->Ypos() : 0;
    d.TakeImage->Take(x, y, d.PlateCamera.get(), frame.release(),
                      [this](TImageData* frame) { RawImageTaken(*this, std::unique_ptr<TImageData>(frame)); });
}

void TAcqForm::TestPlateImageClick() {
    std::unique_ptr<TImageData> frame = ChosenPicture(tr("Test Plate Image"), PlateFileName);
    if (frame) PlateImageTaken(frame.release());
}

void TAcqForm::LoadPlateImageBtnClick() {
    if (ScanRunning() || TakingPlateImage || LapseInfo.TestMode) return;
    std::unique_ptr<TImageData> frame = ChosenPicture(tr("Load Plate Image"), PlateFileName);
    if (!frame) return;
    ShowLiveFrame(*frame, false);
    PlateImageTaken(frame.release());
}

void TAcqForm::SavePlateImageBtnClick() {
    if (OriginalPlateImage.isNull()) {
        ShowMessage(tr("No Plate Image to save"));
        return;
    }
    const QString path = FileDialog({TFileDialogKind::fdSave, tr("Save Plate Image"), {}, {},
                                     QStringLiteral("Bitmap (*.bmp);;PNG Image (*.png)"), QStringLiteral("bmp")});
    if (path.isEmpty()) return;
    if (EndsWithPng(path)) {
        TPngImage(OriginalPlateImage).SaveToFile(path);
        return;
    }
    if (!OriginalPlateImage.save(path, "BMP"))
        throw Exception(path + ": " + tr("the bitmap file could not be written"));
}

}  // namespace zentrel
