// The plate image of a colony scan: taking it (through the move-and-shoot
// thread, as a sum of several frames on the main thread, or from a picture
// file), its completion, the background filter and the colours of the found
// spots. The colony finding itself is AcqFindColonies.cpp.

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "analysis/plates/Plate.h"
#include "app/instrument/AcqForm.h"
#include "app/instrument/PlateFrameSum.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/ImageData.h"
#include "cameras/application/LaserCamera.h"
#include "cameras/application/PlateCamera.h"
#include "cameras/application/TakeImage.h"
#include "core/services/ErrorMessages.h"
#include "core/services/Syslogger.h"
#include "core/text/TextHelpers.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "imaging/filters/Filters.h"
#include "imaging/filters/ImageHelpers.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

// The rank the background filter always gets; the value of the Rank control is only stored with
// the finding settings and does not reach FilterPlateImage.
constexpr int FilterRankPercent = 20;

// The whole text as an integer, or Default.
int RepsOr(const QString& text, int Default) {
    // toInt takes the trimmed text as a whole, so " 3 " gives 3, while "", "3x" and "2.5" give
    // Default.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : Default;
}

double GainOr(const QString& text, double Default) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : Default;
}

// A finding setting's number, with the runtime's conversion error.
double FindSetting(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

// The picture of the picture dialog as a new frame: error 0, 2 when the
// file does not load, 3 when the dialog was cancelled.
std::unique_ptr<TImageData> PictureFrame() {
    // The result is never null: every outcome travels in the frame's Error, so TakePlateImage can
    // hand it to PlateImageTaken unchecked.
    auto frame = std::make_unique<TImageData>();
    const QString path = FileDialog({TFileDialogKind::fdOpen, QObject::tr("Plate Image"), {}, {},
                                     QStringLiteral("Image Files (*.bmp *.png)")});
    if (path.isEmpty()) {
        frame->Error = 3;
        return frame;
    }
    QImage picture;
    const bool png = QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0;
    if (!picture.load(path, png ? "PNG" : nullptr) || picture.isNull()) {
        LogIfStarted("Plate image file " + path + " could not be read");
        frame->Error = 2;
        return frame;
    }
    frame->Import(picture.convertToFormat(QImage::Format_RGB32));
    frame->Error = 0;
    return frame;
}

}  // namespace

// The sum of Reps frames of the plate camera at the plate image position,
// scaled to 0 .. 255 by the gamma scale of the gain; runs on the main thread.
static void SumPlateFrames(TDevice& d, int Reps, double Gain, TImageData& Frame) {
    // The camera is dereferenced unchecked, so the caller must have made sure there is one.
    TPlateCamera& camera = *d.PlateCamera;
    TDoubleMatrix sum;
    for (int i = 0; i < Reps; ++i) {
        TImageData shot;
        // Only the first frame moves the stage; the others are taken where it stands, so that the
        // frames cover each other pixel by pixel.
        const bool taken = i == 0 ? camera.TakeAt(d.PlatePositionX, d.PlatePositionY, &shot) : camera.Take(&shot);
        if (!taken) {
            // A failure ends the whole sum. A camera that gives no code of its own is reported as
            // 2, because Error 0 would pass for a good frame.
            Frame.Error = shot.Error ? shot.Error : 2;
            return;
        }
        // The first shot is assigned whole, so Frame has its accompanying data such as the
        // exposure; its pixels are replaced by the scaled sum below.
        if (i == 0) Frame.Assign(shot);
        AccumulateFrame(sum, shot.AsMatrix());
    }
    ScaleFrameSum(sum, Gain);
    Frame.FromMatrix(sum);
    Frame.Error = 0;
}

// Each way of taking the image ends in PlateImageTaken, called directly or as the completion of
// TakeImage, and that is where the light and the busy flag are reset.
void TAcqForm::TakePlateImage() {
    TDevice& d = *Instrument;
    const uint8_t model = d.GetGizmoType();
    // SafetyCheck stands last because it can ask the user about the current plate; it is reached
    // only when nothing else forbids the image.
    if (NoGizmoMode || model == 0 || model == 255 || ScanRunning() || TakingPlateImage || !SafetyCheck()) return;
    // Set before any device work: it keeps a second image from starting and OpenDBClick from
    // replacing the plate meanwhile.
    TakingPlateImage = true;
    if (TestFindColonies->isChecked()) {
        PlateImageTaken(PictureFrame().release());
        return;
    }
    d.Laser(0);
    if (model != 5) d.PlateLight(1);
    Timer->stop();
    // With the stage already in place there is no travel between switching on the light and the
    // exposure, hence the short wait.
    if (d.Gear() && d.GetXPos() == d.PlatePositionX && d.GetYPos() == d.PlatePositionY) QThread::msleep(50);
    ClearAll();
    if (d.PlateCamera) d.PlateCamera->PositiveImage = PositiveImage->isChecked();
    auto done = [this](TImageData* frame) { PlateImageTaken(frame); };
    // Rotary models have their own plate position and take one frame in raw mode, whatever
    // PlateImageReps says; PlateImageTaken switches raw mode off again.
    if (IsRotaryModel(model)) {
        if (d.Gear()) d.Gear()->SetRawMode(true);
        d.TakeImage->Take(d.BB_PlatePositionX, d.BB_PlatePositionY, d.PlateCamera.get(), new TImageData, done);
        return;
    }
    // Text that is no integer counts as 1, and 0 or a negative number also takes the single-frame
    // way below.
    const int reps = RepsOr(PlateImageReps->text(), 1);
    if (reps < 2) {
        d.TakeImage->Take(d.PlatePositionX, d.PlatePositionY, d.PlateCamera.get(), new TImageData, done);
        return;
    }
    auto frame = std::make_unique<TImageData>();
    if (!d.PlateCamera) {
        frame->Error = 2;
    } else {
        try {
            SumPlateFrames(d, reps, GainOr(PlateGain->text(), 0), *frame);
        } catch (...) {
            // The exception skips PlateImageTaken, so the flag and the light are reset here;
            // otherwise every later plate image would be refused.
            TakingPlateImage = false;
            d.PlateLight(0);
            throw;
        }
        if (frame->Error == 0) ShowLiveFrame(*frame, false);
    }
    PlateImageTaken(frame.release());
}

// Takes ownership of ImageData; null counts as a failed frame. The device is reset before the
// error is looked at, so a failed image also leaves the light off and the next one possible.
void TAcqForm::PlateImageTaken(TImageData* ImageData) {
    std::unique_ptr<TImageData> frame(ImageData);
    TDevice& d = *Instrument;
    TPlate& plate = Plate();
    if (d.Gear()) d.Gear()->SetRawMode(false);
    d.PlateLight(0);
    TakingPlateImage = false;
    // An image asked for by the button is not treated as a time-lapse step, even in test mode.
    const bool timeLapse = LapseInfo.TestMode && !ManualPlateImageClick;
    if (!frame || frame->Error != 0) {
        ShowError(" Error taking Plate Image!");
        if (threeinonemode && RobotMode) EndUnsavedRun();
    } else {
        plate.Exposure = frame->Info.Exposure;
        // Both are deep copies, as the frame is freed below. OriginalPlateImage is what the save
        // button writes; RawImage, with the background cut, is the source for FilterPlateImage.
        OriginalPlateImage = frame->GetBitmap().copy();
        RawImage = frame->GetBitmapBackgroundCut().copy();
        plate.DateTime = NowTime();
        plate.Saved = false;
        plate.DPM = d.Dot_Per_MM;
        plate.CameraSerial = d.LaserCamera() ? d.LaserCamera()->Serial() : 0;
        plate.DeviceID = StrToGizmoModel(InstrumentID);
        plate.RobotID = InstrumentRobotID;
        // Must come before the colony finding, which is to use the current settings, and throws
        // when one of the texts is not a number.
        CopyFindSettings();
        // A picture from a file stays unfiltered and may keep its colours; the filter would turn
        // it into 8-bit grey.
        if (TestFindColonies->isChecked()) plate.Image = RawImage.copy();
        else FilterPlateImage();
        FindPlateColonies();
        // The lassos choose among the spots just found, so they follow the finding and precede the
        // drawing and the table.
        ApplyLassos();
        DrawPlate();
        FillSpotTable();
        const TPoint at = d.Gear() ? d.Gear()->Position() : TPoint();
        LogIfStarted(QStringLiteral("Plate Image at x=%1, y=%2").arg(at.X).arg(at.Y));
        if (!timeLapse) {
            if (threeinonemode) ToggleScan(this);
            else ManualPlateImageClick = false;
        } else {
            // A difference of 0.5 day gives 720 minutes. A plating time in the future is cut to 0,
            // as a negative number would wrap to a huge one in the unsigned field.
            plate.IncubationTime = uint32_t(std::max(0, RoundToInt32((NowTime() - plate.PlatingDateTime) * 1440)));
            // Without colonies to scan, the end-of-scan handler is called directly, so the time
            // lapse takes the same way on as after a scan.
            if (LapseInfo.SaveColonies) ToggleScan(this);
            else WMScanFinished(0, 0);
        }
    }
    frame.reset();
    // The request is used up here even when a scan has started meanwhile; only the clearing of the
    // red zone is left out then.
    if (GetlostFlag) {
        if (!ScanRunning()) d.ClearRedZone();
        GetlostFlag = false;
    }
}

// Reads RawImage and writes plate.Image, so it can be repeated with another diameter without
// filtering an already filtered picture.
void TAcqForm::FilterPlateImage() {
    TPlate& plate = Plate();
    if (!Instrument->Plate || RawImage.isNull()) return;
    const QImage rgb = RawImage.convertToFormat(QImage::Format_RGB32);
    TByteMatrix grey(size_t(rgb.height()), std::vector<uint8_t>(size_t(rgb.width())));
    // Grey is the mean of the three channels, rounded down: (10, 20, 31) gives 61 / 3 = 20.
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            grey[size_t(y)][size_t(x)] = uint8_t((qRed(line[x]) + qGreen(line[x]) + qBlue(line[x])) / 3);
    }
    const TByteMatrix mask = MakeMask(!Instrument->RectPlate, rgb.width(), rgb.height());
    TFilterBackground filter;
    // The largest colony diameter becomes pixels: at 10 dots per mm, 2.5 mm gives 25. plate.DPM
    // must therefore be set before. The filter works in place on grey.
    filter.Filter(grey, RoundToInt32(plate.DPM * FindSetting(Maxdiameter->text())), mask, FilterRankPercent);
    QImage filtered(rgb.width(), rgb.height(), QImage::Format_Grayscale8);
    // Copied row by row because QImage pads its scan lines to multiples of 4 bytes.
    for (int y = 0; y < rgb.height(); ++y) std::copy(grey[size_t(y)].begin(), grey[size_t(y)].end(), filtered.scanLine(y));
    plate.Image = filtered;
}

// The settings are gathered in the instrument's record and reach the plate only in the last line,
// so a text that does not convert leaves the plate's parameters as they were.
void TAcqForm::CopyFindSettings() {
    TPlateParametersRecord& p = Instrument->PlateParameters;
    p.HalfFilterWidth = FilterWidth->value();
    p.Rank = Rank->value();
    p.Threshold = Threshold->value();
    p.MinDiameter = FindSetting(MinDiameter->text());
    p.MaxDiameter = FindSetting(Maxdiameter->text());
    p.Roundness = FindSetting(Roundness->text());
    Plate().Parameters = p;
}

void TAcqForm::MeasureSpotColours() {
    TPlate& plate = Plate();
    TSpotList& spots = *plate.SpotList;
    // A filtered image has 8 bits per pixel and no colour to measure; its spots all become white.
    const bool colour = plate.Image.depth() >= 24;
    // A 10-bit camera gives a shift of 2; 8 bits or fewer, or no camera, give 0.
    const int shift = Instrument->PlateCamera ? std::max(0, Instrument->PlateCamera->PixelBitSize() - 8) : 0;
    for (int i = 0; i < spots.Count(); ++i) {
        TPointList& spot = spots[i];
        if (!colour || spot.Count() == 0) {
            spot.Color = 0xFFFFFFu;
            continue;
        }
        int64_t r = 0, g = 0, b = 0;
        for (int k = 0; k < spot.Count(); ++k) {
            const TPoint& p = spot.data(k);
            const QRgb c = plate.Image.pixel(p.X, p.Y);
            r += qRed(c), g += qGreen(c), b += qBlue(c);
        }
        const int64_t n = spot.Count();
        // The mean is rounded down: a sum of 601 over 3 pixels gives 200 before the shift. Empty
        // spots were passed over above, so n is not 0.
        auto channel = [&](int64_t sum) { return int((sum / n) >> shift) & 0xFF; };
        // qRgb sets the alpha byte to 0xFF; the mask removes it, so the value has the same form as
        // the white 0xFFFFFF above.
        spot.Color = qRgb(channel(r), channel(g), channel(b)) & 0xFFFFFFu;
    }
}

}  // namespace zentrel
