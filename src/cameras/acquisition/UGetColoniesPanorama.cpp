// The microscope panorama of the colony thread: the stage steps over a grid
// below the microscope camera and each grid point's image is written as an
// 8-bit grey bitmap "row_column_stamp.bmp" into PanoramaDir, from which a
// panorama of the plate can be assembled. The grid's origin is the
// instrument's microscope position; it runs row by row towards smaller Y,
// each row from the origin's X towards smaller X, with the offsets 0, step,
// 2 step, ... (accumulated by repeated subtraction) as long as they do not
// exceed the grid's extent. The whole grid is built before the first move.
//
// A grid step of 0 or below (or a grid value that is no number) is refused
// when the panorama is asked for: such a grid would never end. A move that
// fails skips its grid point, so that no image is saved under a point the
// stage never reached; so does a take that gives no frame. XStart and
// YStart are kept with the grid's settings but do not move it.

#include <QDir>
#include <QImage>
#include <cmath>
#include <exception>

#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/ImageData.h"
#include "cameras/application/LaserCamera.h"
#include "core/graphics/ColorTypes.h"
#include "core/graphics/mycommon.h"
#include "core/services/Syslogger.h"
#include "devices/constants/DeviceInfo.h"
#include "devices/stages/Gizmo.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/Messages.h"
#include "platform/Rounding.h"
#include "platform/ThreadHandoff.h"

namespace zentrel {

namespace {

// The colour of the grey palette of a panorama image.
constexpr TColor PanoramaGreyTint = 0xFFFFFF;

// Why a grid cannot be walked; empty when it can.
QString GridFault(const TPanoramaData& d) {
    if (!(d.XStep > 0) || !(d.YStep > 0)) return "a grid step is 0 or below";
    if (!std::isfinite(d.XStep) || !std::isfinite(d.YStep) || !std::isfinite(d.XEnd) || !std::isfinite(d.YEnd))
        return "a grid value is no number";
    return {};
}

QString TileName(int Row, int Column) { return QString::number(Row) + "_" + QString::number(Column); }

}  // namespace

void TPanoramaData::SaveToIni(const QString& Section, TIniFile& ini) const {
    ini.WriteString(Section, "PanoramaDir", PanoramaDir);
    ini.WriteFloat(Section, "XStart", XStart);
    ini.WriteFloat(Section, "XStep", XStep);
    ini.WriteFloat(Section, "XEnd", XEnd);
    ini.WriteFloat(Section, "YStart", YStart);
    ini.WriteFloat(Section, "YStep", YStep);
    ini.WriteFloat(Section, "YEnd", YEnd);
}

void TPanoramaData::LoadFromIni(const QString& Section, TIniFile& ini) {
    PanoramaDir = ini.ReadString(Section, "PanoramaDir", PanoramaDir);
    XStart = ini.ReadFloat(Section, "XStart", XStart);
    XStep = ini.ReadFloat(Section, "XStep", XStep);
    XEnd = ini.ReadFloat(Section, "XEnd", XEnd);
    YStart = ini.ReadFloat(Section, "YStart", YStart);
    YStep = ini.ReadFloat(Section, "YStep", YStep);
    YEnd = ini.ReadFloat(Section, "YEnd", YEnd);
}

void TGetColoniesThread::Panorama(double XStart, double XStep, double XEnd, double YStart, double YStep,
                                  double YEnd, const QString& Directory) {
    if (Running) return;
    PanoramaData = {Directory, XStart, XStep, XEnd, YStart, YStep, YEnd};
    if (Owner && Owner->ConfigFile) PanoramaData.SaveToIni("Microscop", *Owner->ConfigFile);
    if (const QString fault = GridFault(PanoramaData); !fault.isEmpty()) {
        LogIfStarted("Panorama refused: " + fault);
        PostToOwner(WM_SCANFINISHED, 0);
        return;
    }
    Running = true;
    Killed = false;
    PanoramaMode = true;
    StartEvent.SetEvent();
}

std::vector<TPointDouble> TGetColoniesThread::PanoramaGrid() const {
    if (!Owner) throw Exception("No instrument for the panorama");
    const TPointDouble o(Owner->MicroscopPositionX, Owner->MicroscopPositionY);
    std::vector<TPointDouble> grid;
    TPointDouble p = o;
    for (;;) {
        grid.push_back(p);
        p.X -= PanoramaData.XStep;
        if (o.X - p.X <= PanoramaData.XEnd) continue;
        p.X = o.X;
        p.Y -= PanoramaData.YStep;
        if (o.Y - p.Y > PanoramaData.YEnd) return grid;
    }
}

void TGetColoniesThread::RunPanorama() {
    const QDateTime now = PanoramaClock ? PanoramaClock() : QDateTime::currentDateTime();
    const QString stamp = now.toString("yyyyMMddhhmmss");
    try {
        for (const TPointDouble& p : PanoramaGrid())
            if (!PanoramaTile(p, stamp)) break;
    } catch (const std::exception& e) {
        LogIfStarted("Main Loop Error: " + QString::fromUtf8(e.what()));
    } catch (...) {
        LogIfStarted("Main Loop Error: unknown error");
    }
    PostToOwner(WM_SCANFINISHED, 0);
}

bool TGetColoniesThread::PanoramaTile(const TPointDouble& p, const QString& stamp) {
    TLaserCamera* camera = MicroscopCamera();
    TGizmo* gear = Gear;
    if (!camera || !gear) throw Exception("No microscope camera or stage");
    const int row = RoundToInt32(std::fabs((p.Y - Owner->MicroscopPositionY) / PanoramaData.YStep));
    const int column = RoundToInt32(std::fabs((p.X - Owner->MicroscopPositionX) / PanoramaData.XStep));
    const bool reached = gear->MoveWait(float(p.X), float(p.Y));
    if (Killed) return false;
    if (!reached) {
        LogIfStarted("Panorama image " + TileName(row, column) + " skipped: the stage did not reach it");
        return true;
    }
    if (!camera->Take(ImDat.get())) {
        LogIfStarted("Panorama image " + TileName(row, column) + " skipped: the microscope camera gave no image");
        return true;
    }
    PanoramaFile = TileName(row, column) + "_" + stamp + ".bmp";
    // A thread that Kill gave up on saves nothing more.
    if (FAbandoned) return false;
    if (!CritSection.try_lock()) {
        LogIfStarted("Critical Section is busy. Terminating Panorama");
        return false;
    }
    {
        std::unique_lock section(CritSection, std::adopt_lock);
        HandOver(this);
        Synchronize([this] {
            TakeOver(this);
            SavePanoramaImage();
            HandOver(this);
        });
        TakeOver(this);
    }
    PostToOwner(WM_SAMPLECAPTURED, 0);
    return true;
}

void TGetColoniesThread::SavePanoramaImage() {
    QImage bmp = CreateTintedGreyBitmap(PanoramaGreyTint, ImDat->Info.Width, ImDat->Info.Height);
    ByteBufferToBitmap(bmp, ImDat->bwimage, 1);
    const QString path = PanoramaData.PanoramaDir + "/" + PanoramaFile;
    if (!bmp.save(path, "BMP")) throw Exception("Cannot write the panorama image " + QDir::toNativeSeparators(path));
}

}  // namespace zentrel
