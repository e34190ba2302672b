// Camera frames in the instrument window: the handler of WM_CAMERAFRAME, the
// drawing of live frames into the live views (or, during a calibration, onto
// the plate view), the laser frame's measures and the calibration's matrix.
//
// A frame message carries the camera's live image. Messages of the same
// camera still queued behind the one handled are taken out (their frames
// marked handled), so a slow window skips stale frames; frames of the other
// cameras stay queued, because each camera's next frame is asked for only by
// the handler of its own frame, and dropping one would end that live view.

#include <QCoreApplication>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QTableWidget>
#include <QScrollBar>
#include <QToolButton>
#include <cmath>

#include "analysis/plates/Plate.h"
#include "app/instrument/AcqForm.h"
#include "app/instrument/AcqOverlay.h"
#include "app/instrument/AcqWidgets.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/LaserCamera.h"
#include "cameras/application/PlateCamera.h"
#include "cameras/windows/MicroscopLive.h"
#include "chart/control/LumoChart.h"
#include "core/graphics/FittedImage.h"
#include "core/graphics/mycommon.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "imaging/images/FerruxTools.h"
#include "platform/ThreadHandoff.h"

namespace zentrel {

using acq::Fixed;
using acq::SetCell;

namespace {

TImageData* FrameOf(WPARAM wParam) { return reinterpret_cast<TImageData*>(wParam); }

// A queued frame is of the camera when it is the same live image, or a
// pending image (which its camera leaves alone) stamped with its number.
bool SameCamera(WPARAM queued, WPARAM handled, int32_t camera) {
    if (queued == handled) return true;
    TImageData* frame = FrameOf(queued);
    return NewImagePending(*frame) && frame->Info.CameraID == camera;
}

}  // namespace

LRESULT TAcqForm::WMCameraFrame(WPARAM wParam, LPARAM) {
    // The instrument is gone while it is being freed: its threads may still
    // deliver a frame then.
    if (Closing || !wParam || !Instrument) return 0;
    TImageData& frame = *FrameOf(wParam);
    TakeOver(&frame);
    const int32_t camera = frame.Info.CameraID;
    const auto stale = RemovePostedMessages(Handle(), WM_CAMERAFRAME, [wParam, camera](WPARAM queued, LPARAM) {
        return SameCamera(queued, wParam, camera);
    });
    for (const TPostedMessage& m : stale)
        if (m.wParam != wParam) SetNewImage(*FrameOf(m.wParam), false);
    if (!NewImagePending(frame)) return 0;
    ShowLiveFrame(frame, false);
    if (camera == PlateCameraID) PlateFrameShown(frame);
    else if (camera == LaserCameraID) LaserFrameShown(frame);
    else MicroscopeFrameShown(frame);
    // Pending messages are answered once per outermost frame: a frame
    // handled in there must not start another round, or a fast live view
    // would nest frame handlers without end.
    if (FFrameDepth > 0) return 0;
    ++FFrameDepth;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    --FFrameDepth;
    return 0;
}

void TAcqForm::PlateFrameShown(TImageData& Frame) {
    SetNewImage(Frame, false);
    TPlateCamera* plate = Instrument->PlateCamera.get();
    if (plate && LivePlateBtn->isChecked()) plate->Shoot();
    SetPlateExposurePosition();
}

void TAcqForm::LaserFrameShown(TImageData& Frame) {
    FillMeasures(Frame);
    LumoChart->XMinMan = true;
    LumoChart->MinXMan = 0;
    TLaserCamera* laser = Instrument->LaserCamera();
    TGetColoniesThread& colonies = *Instrument->GetColonies;
    if (laser && !colonies.Running && !CalibrationMode && AutoExposureBox->isChecked())
        colonies.AutoExposure(laser, Frame);
    if (ShowPlot->currentIndex() == 1) {
        LumoChart->QuickPlot(std::vector<int>(Frame.Histogram.begin(), Frame.Histogram.end()));
    } else if (ShowPlot->currentIndex() == 2) {
        LumoChart->QuickPlot(Frame.RadialProfile);
    }
    SetLaserExposurePosition();
    CenteringMode->setCurrentIndex(colonies.CenterMode);
    SetNewImage(Frame, false);
    if (laser && LiveLaserBtn->isChecked()) laser->Shoot();
}

// The microscope's stream goes on while its own live button is down, and
// while it stands in for the laser camera with the laser's live button down.
void TAcqForm::MicroscopeFrameShown(TImageData& Frame) {
    SetNewImage(Frame, false);
    TLaserCamera* microscope = Instrument->MicroscopCamera();
    if (!microscope) return;
    const bool standIn = Instrument->LaserCamera() == microscope && LiveLaserBtn->isChecked();
    if (LiveMicroscopBtn->isChecked() || standIn) microscope->Shoot();
}

void TAcqForm::ShowLiveFrame(TImageData& ImageData, bool OnPlateImage) {
    if (ImageData.Width() == 0 || ImageData.Height() == 0) return;
    const QImage bitmap = ImageData.Info.Color ? ImageData.GetColorBitmap() : ImageData.GetBitmap();
    switch (ImageData.Info.CameraID) {
    case LaserCameraID: ShowLaserFrame(ImageData, bitmap); break;
    case MicroscopeCameraID:
        if (TMicroscopView* view = MicroscopView()) view->ShowImage(bitmap);
        break;
    default:
        if (OnPlateImage) {
            DrawFrameOnPlateImage(bitmap, *Plate().SpotList);
        } else {
            DrawImageFitted(bitmap, Canvas(LivePlateImage), 0, bitmap.width() / 2, bitmap.height() / 2);
            ShowCanvas(LivePlateImage);
        }
    }
}

void TAcqForm::ShowLaserFrame(const TImageData& ImageData, const QImage& Bitmap) {
    QLabel* target = RemoteControls.IsOn && RemoteControls.LaserImage ? RemoteControls.LaserImage : LiveLaserImage;
    QImage shown = Bitmap;
    if (CenterThresholdCheck->isChecked())
        ZeroOutsideRange(shown, CenterThresholdLowscroll->value(), CenterThresholdHighScroll->value());
    if (Colorify->isChecked()) shown = PseudoColorCopy(shown);
    TFittedImage fitted;
    fitted.Setup(shown, Canvas(target), 0);
    fitted.Draw();
    fitted.DrawCross();
    fitted.DrawMarker(std::round(ImageData.Info.CenterX), std::round(ImageData.Info.CenterY),
                      MakeColor(255, 255, 0));
    fitted.DrawCircle(ImageData.Info.midrad, MakeColor(255, 0, 0));
    fitted.DrawCircle(ImageData.Info.CenteringRadius, MakeColor(255, 255, 0));
    LiveLaserImageScale = fitted.Scale;
    ShowCanvas(target);
}

void TAcqForm::DrawFrameOnPlateImage(const QImage& Bitmap, const TSpotList& Spots) {
    QImage& canvas = Canvas(PlateImage);
    QRect fitted;
    DrawImageFitted(Bitmap, canvas, 0, 0, 0, &fitted);
    QPainter painter(&canvas);
    painter.drawImage(fitted, SpotOverlay(Bitmap.size(), Spots, Palette, false));
    painter.end();
    ShowCanvas(PlateImage);
}

void TAcqForm::ShowCalibrationMatrix(const TByteMatrix& Matrix) {
    if (Matrix.empty() || Matrix.front().empty()) return;
    ShowGraphicInImage(ByteMatrixAsBitmap(Matrix), *PlateImage);
}

void TAcqForm::FillMeasures(TImageData& ImageData) {
    const TImageInfo& info = ImageData.Info;
    SetCell(SnapCenterTable, 0, 0, Fixed(info.CenterX, 2));
    SetCell(SnapCenterTable, 0, 1, Fixed(info.CenterY, 2));
    ShowLaserSpot();
    SetCell(SnapCenterTable, 4, 0, ImageData.DiameterStr());
    SetCell(SnapCenterTable, 4, 1, QString::number(ImageData.Density(ImageData.ScatterRadius(AutoExposureFraction))));
    SetCell(SnapCenterTable, 5, 0, Fixed(info.sigma, 3));
    SetCell(SnapCenterTable, 5, 1, Fixed(info.asymmetry, 5));
    SetCell(SnapCenterTable, 6, 0, Fixed(info.Entropy, 5));
    SetCell(SnapCenterTable, 6, 1, Fixed(info.midrad, 5));
    SetCell(SnapCenterTable, 7, 0, Fixed(info.Intensity, 5));
    SetCell(SnapCenterTable, 7, 1, Fixed(info.Intensity2, 5));
}

// The laser's spot in the camera image: the image centre moved by the
// camera's centre offset when it uses one, else the middle pixel.
void TAcqForm::ShowLaserSpot() {
    TLaserCamera* laser = Instrument->LaserCamera();
    const bool driver = laser && laser->Cam();
    const double width = driver ? laser->Width() : 1024;
    const double height = driver ? laser->Height() : 1280;
    double x = (width - 1) / 2, y = (height - 1) / 2;
    if (driver && laser->UseCenterOffset && laser->PixelPitch() > 0) {
        const TPointDouble offset = laser->CenterOffsetInMM();
        x = width / 2 + offset.X / laser->PixelPitch();
        y = height / 2 + offset.Y / laser->PixelPitch();
    }
    SetCell(SnapCenterTable, 2, 0, Fixed(x, 2));
    SetCell(SnapCenterTable, 2, 1, Fixed(y, 2));
}

}  // namespace zentrel
