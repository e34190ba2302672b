// The plate camera's flat field and distortion map: building them, and
// keeping them in the ".bgr" and ".tab" files beside the instrument settings.
#include <QFileInfo>
#include <algorithm>

#include "cameras/application/PlateCamera.h"
#include "cameras/application/PlateCameraFiles.h"
#include "core/services/ErrorMessages.h"
#include "core/services/Syslogger.h"
#include "core/text/FileHelpers.h"
#include "core/threads/UMultiThread.h"
#include "devices/constants/DeviceInfo.h"
#include "imaging/fourier/myfft.h"
#include "platform/IniFile.h"

namespace zentrel {

namespace {

// Limits the gain of pixels darker than a tenth of the brightest: with a peak of 40000, a smoothed
// value of 2000 would need 20 and gets 10.
constexpr float MaxFlatFieldGain = 10.0f;

}  // namespace

// Runs Change between the device's Acquire and Release. Without a device there is nothing to hold,
// and Change runs directly.
void TPlateCamera::UnderDeviceLock(const std::function<void()>& Change) {
    if (!fCam) {
        Change();
        return;
    }
    fCam->Acquire();
    try {
        Change();
    } catch (...) {
        // An exception from Change must not leave the device acquired, so it is released before
        // the exception goes on.
        fCam->Release();
        throw;
    }
    fCam->Release();
}

void TPlateCamera::SetBackground(TSingleVector Gains) {
    // Only the swap happens under the lock; the old gains, now in the parameter, are freed after
    // the release.
    UnderDeviceLock([&] { Background.swap(Gains); });
}

void TPlateCamera::SetCorrectedMap(TIntMatrix Map) {
    UnderDeviceLock([&] { CorrectedMap.swap(Map); });
}

// ---- flat field ----

bool TPlateCamera::Hasbackground() const { return !Background.empty(); }

// Hands the gains to the caller and leaves Background empty, so ApplyFlatField skips them until
// SetBackground puts a vector back.
TSingleVector TPlateCamera::DetachBackground() {
    TSingleVector kept;
    UnderDeviceLock([&] { kept.swap(Background); });
    return kept;
}

void TPlateCamera::CreateBackground(float Dpm) {
    const size_t pixels = size_t(std::max(Width(), 0)) * size_t(std::max(Height(), 0));
    UnderDeviceLock([&] {
        if (!fCam) return;
        // BufSize counts bytes. A buffer shorter than the picture gives a short copy, which
        // FilterBackground rejects by its size, leaving the present gains in force.
        const size_t held = std::min(pixels, size_t(std::max(fCam->BufSize, 0)) / sizeof(uint16_t));
        BackgroundFrame.assign(fCam->Buf, fCam->Buf + held);
    });
    FilterBackground(Dpm);
}

// Each gain is the smoothed frame's peak over the pixel's smoothed value: 50000 over 25000 gives
// 2.0, the peak itself 1.0. BackgroundFrame stays unsmoothed, so this can run again with another
// Dpm until FreeBackgroundFrame.
bool TPlateCamera::FilterBackground(float Dpm) {
    const int W = Width(), H = Height();
    if (W <= 0 || H <= 0 || BackgroundFrame.size() != size_t(W) * size_t(H)) return false;
    // From here the old gains are gone: a frame that smooths to all zeros returns false with no
    // flat field, whereas a wrong size returned above with the old one kept.
    SetBackground({});
    std::vector<uint16_t> smooth = BackgroundFrame;
    SmoothBackground16(smooth.data(), W, H, double(Dpm) * 8.0);
    const uint16_t e = *std::max_element(smooth.begin(), smooth.end());
    if (e == 0) return false;
    TSingleVector gains(smooth.size());
    std::transform(smooth.begin(), smooth.end(), gains.begin(), [e](uint16_t v) {
        return v > 0 ? std::min(float(e) / float(v), MaxFlatFieldGain) : MaxFlatFieldGain;
    });
    SetBackground(std::move(gains));
    return true;
}

// Swapping with an empty temporary gives the memory back, which clear() need not do.
void TPlateCamera::FreeBackgroundFrame() { std::vector<uint16_t>().swap(BackgroundFrame); }

QByteArray TPlateCamera::BackgroundFile() const {
    const int W = Width(), H = Height();
    // Gains of another picture size give an empty array, and SaveBackground then leaves the file
    // as it is.
    if (Background.empty() || Background.size() != size_t(std::max(W, 0)) * size_t(std::max(H, 0))) return {};
    TMemoryStream st;
    WriteFlatField(st, fCam && fCam->ColorCCD, W, H, Background);
    return st.Bytes();
}

void TPlateCamera::SaveBackground() {
    const QByteArray bytes = BackgroundFile();
    if (!bytes.isEmpty()) SaveFileAtomically(Owner ? Owner->BackgroundFileName() : QString(), bytes, false);
}

void TPlateCamera::LoadBackground() {
    const QString name = Owner ? Owner->BackgroundFileName() : QString();
    // A missing file keeps the present gains; one that fails to read clears them below.
    if (name.isEmpty() || !QFileInfo(name).isFile()) return;
    try {
        TMemoryStream st;
        st.LoadFromFile(name);
        SetBackground(ReadFlatField(st, Width(), Height()));
    } catch (const EStreamError& e) {
        SetBackground({});
        ShowError(QStringLiteral("Flat field file %1 not read (%2): the camera runs without flat field")
                      .arg(name, e.Message()));
    }
}

// ---- distortion map ----

void TPlateCamera::BuildMap() {
    TMultiThread pool(0);
    BuildMap(pool);
}

void TPlateCamera::BuildMap(TMultiThread& Pool) {
    const int W = std::max(Width(), 0), H = std::max(Height(), 0);
    ImgToLaserMap.BuildReverseMap(W, H, Pool);
    TIntMatrix map(size_t(H), TIntVector(size_t(W), 0));
    for (size_t y = 0; y < size_t(H); ++y)
        for (size_t x = 0; x < size_t(W); ++x) {
            const TPoint& source = ImgToLaserMap.ReverseMap[y][x];
            // The source position is flattened to an index into the frame: at W = 640, X = 3 and Y
            // = 2 give 1283. Undistort looks samples up by it.
            map[y][x] = W * source.Y + source.X;
        }
    TPointArrays().swap(ImgToLaserMap.ReverseMap);
    SetCorrectedMap(std::move(map));
}

// Rebuilds the map before writing it, so this and SaveMap also replace the CorrectedMap in use.
QByteArray TPlateCamera::MapFile() {
    BuildMap();
    TMemoryStream st;
    WriteDistortionFile(st, ImgToLaserMap.src, ImgToLaserMap.dst, CorrectedMap);
    return st.Bytes();
}

void TPlateCamera::SaveMap() { SaveFileAtomically(Owner ? Owner->DistortionFileName() : QString(), MapFile(), false); }

void TPlateCamera::LoadMap() {
    SetCorrectedMap({});
    if (NoCamera()) return;
    const QString name = Owner ? Owner->DistortionFileName() : QString();
    bool rewrite = false;
    if (!name.isEmpty() && QFileInfo(name).isFile() && QFileInfo(name).size() > 4) {
        TDistortionFile file;
        try {
            TMemoryStream st;
            st.LoadFromFile(name);
            ReadDistortionFile(st, Width(), Height(), file);
        } catch (const EStreamError& e) {
            // A read that broke off may have filled part of the map. With the map empty and the
            // flag false, the coefficients are taken from the settings below.
            file.Map.clear();
            file.OlderLayout = false;
            LogIfStarted(QStringLiteral("Distortion map %1 not read: %2").arg(name, e.Message()));
        }
        ImgToLaserMap.src = std::move(file.Src);
        ImgToLaserMap.dst = std::move(file.Dst);
        rewrite = file.OlderLayout;
        SetCorrectedMap(std::move(file.Map));
    }
    // An older layout without a map skips this: its Src and Dst are kept and only the map is built
    // anew.
    if (CorrectedMap.empty() && !rewrite) {
        ShowError(QStringLiteral("Have not found Distortion Map. Creating..."));
        if (TIniFile* ini = ConfigFile()) {
            ImgToLaserMap.CoX.LoadFromIniFile(*ini, QStringLiteral("Coeff"), QStringLiteral("ImToPicX"));
            ImgToLaserMap.CoY.LoadFromIniFile(*ini, QStringLiteral("Coeff"), QStringLiteral("ImToPicY"));
        }
    }
    if (!CorrectedMap.empty()) return;
    try {
        // SaveMap installs the new map before it writes, so a failed write still leaves that map
        // in use.
        SaveMap();
    } catch (const EStreamError& e) {
        ShowError(QStringLiteral("Distortion map not saved: %1").arg(e.Message()));
    }
}

}  // namespace zentrel
