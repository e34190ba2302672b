#pragma once
// TLaserCamera: the camera that records the light-scatter pattern of one
// colony when the laser passes through it (and, made as microscope, the
// instrument's microscope camera). Each frame is cut to the top-left square of
// Swidth x Swidth pixels of the driver's frame, reduced to 8 bits and measured
// over the circle inscribed in the square: the intensity-weighted centre of
// the in-band cells, the dark centre, radial moments, mean intensities inside
// the circle and in the ring outside the laser spot, the radial profile,
// entropy and the radius that holds a share of the light (Info, RadialProfile,
// RadialCount).
//
// All per-cell geometry (distances, radius indices, zones, moment terms) is
// tabulated once per square size (LaserCameraTables.cpp), so the per-frame
// pass (LaserCameraMeasures.cpp) only looks values up and adds.
//
// Zoom: the window writes NewZoom; the next take applies it in BeforeFrame
// (binning and a square ROI centred on the sensor, exposure kept in step with
// the binning), and the tables follow at that frame.
//
// Threads: BeforeFrame and ProcessFrame run on the thread that called Take,
// under the driver's lock. The thresholds, NewZoom, LaserDiameter, TempRadius
// and UseCenterOffset are atomics written by the main, colony and calibration
// threads and read at the next frame; CenterOffsetInMM sits under a lock of
// its own. The tables are touched only under the driver's lock; the getters
// of the camera's geometry (CenterInfo, CenterOffsetInPix,
// LaserDiameterPixel) read the driver under its lock, as a take on another
// thread may be changing the binning and ROI.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "cameras/application/UGetPicture.h"
#include "imaging/geometry/Points.h"
#include "platform/PointTypes.h"

namespace zentrel {

class TLaserCamera final : public TCustomCamera {
public:
    // Microscope: the instrument's microscope camera (whole sensor, frames
    // stamped MicroscopeCameraID) rather than its laser camera.
    TLaserCamera(TDeviceInfo* Owner, TVideoDevice* Device, uint8_t Model, bool Microscope);
    ~TLaserCamera() override;

    void ProcessFrame(TImageData& Frame) override;
    // Applies NewZoom when it differs from CurrentZoom.
    void BeforeFrame() override;

    // 1 gives 4, 2 gives 2, any other 1 (the PixeLINK driver's binnings).
    static int ZoomToBinning(int Zoom);
    // The binning of the zoom table for this camera's driver at Zoom; the
    // driver's present binning for a zoom outside the table (1 without a
    // driver).
    int ZoomBinning(int Zoom) const;
    TPoint CenterOffsetInPix() const;
    // The laser's point in the image: the centre moved by CenterOffsetInMM
    // with UseCenterOffset, else the image centre.
    TPointDouble CenterInfo() const;
    int LaserDiameterPixel() const;
    int LaserAreaInPixels() const;
    // The brightness measure of the frame by the program-wide MagicNumberMethod.
    int GetMagicNumber(const TImageData& Frame) const;
    // Measures 0 to 7; 0 for any other.
    int GetMagicNumber(const TImageData& Frame, int Measure) const;
    // The driver's ROI set to its largest centred square.
    void SetMaxSize();

    bool Microscope() const { return FMicroscope; }
    double LaserDiameter() const { return fLaserDiameter; }
    void SetLaserDiameter(double MM) { fLaserDiameter = MM; }
    TPointDouble CenterOffsetInMM() const;
    void SetCenterOffsetInMM(const TPointDouble& Offset);

    // Tables of the square (rebuilt when its size changes).
    TDoubleVector Sqrtab;           // ((i - Ymid) / Xmid)^2
    TDoubleVector Cubtab;           // ((i - Ymid) / Xmid)^3
    std::vector<int64_t> SqrtabInt;  // i^2
    std::vector<int64_t> CubtabInt;  // i^3
    TSingleMatrix RadiusTab;        // squared distance of each cell from the centre
    TIntMatrix RadiusInd;           // that distance rounded
    int32_t MaxRadiusInd = 0;
    double Xmid = 0.0;
    double Ymid = 0.0;
    int32_t RadialProfileSize = 0;
    std::atomic<double> fLaserDiameter{0.0};  // mm
    double fCenteringFactor = 1.0;
    int32_t CurrentZoom = 0;
    std::atomic<int32_t> LaserThresholdLow{0};
    std::atomic<int32_t> LaserThresholdSaveLow{0};
    std::atomic<int32_t> LaserThresholdHigh{255};
    std::atomic<int32_t> LaserThresholdSaveHigh{0};
    TIntVector RadiusDividers;  // circle cells per radius index, MaxRadiusInd + 1 entries
    std::atomic<double> TempRadius{0.0};
    std::atomic<bool> UseCenterOffset{false};
    std::atomic<int32_t> NewZoom{0};

private:
    struct TRowSpan {
        int32_t First = 0;  // first and last column inside the circle; First > Last: none
        int32_t Last = -1;
    };
    // A run of a row's circle cells with one radius index, up to column Last.
    struct TRadiusRun {
        int32_t Last = 0;
        int32_t Index = 0;
    };
    // Rebuilds the tables when the square's size or the spot's radius changed.
    void UpdateTables();
    void BuildTables(int Side, int SpotRadius);
    void BuildAxisTables(int Side);
    void BuildCellTables(int Side, int SpotRadius);
    // The square's side for the driver's width (11 .. min(Width, Height)).
    int SquareSide(int W) const;
    // The top-left square of the driver's frame in 8 bits into Frame.
    void ReadSquare(TImageData& Frame) const;
    void Measure(TImageData& Frame) const;
    // Row i of the circle's cells row into the histograms Counts (four of
    // 256 counts, by column modulo 4) and its radius runs' light into
    // Radial; returns the row's light.
    int64_t CountRow(int64_t i, const uint8_t* row, int32_t* Counts, std::vector<int64_t>& Radial) const;
    // CenterInfo for a camera of W x H pixels of Pitch mm.
    TPointDouble CenterInfo(double W, double H, double Pitch) const;
    // The zoom table: binning and side for the driver at Zoom; false for a
    // zoom outside it.
    bool ZoomSetting(int Zoom, int& Bin, int& Side) const;
    void ApplyZoom(int Zoom);
    // Centre of the square side s in (0, 0, MaxWidth, MaxHeight).
    void SetCentredSquare(int Side);

    bool FMicroscope = false;
    int32_t FSpotRadius = -1;  // LaserDiameterPixel div 2 the zones were made with
    std::vector<TRowSpan> FSpans;
    std::vector<TRowSpan> FSpotSpans;        // per row, the cells of zone 2
    std::vector<TRadiusRun> FRuns;           // the radius runs of all rows
    std::vector<size_t> FRunStart;           // per row, its first run in FRuns; one more entry at the end
    std::vector<int64_t> FTwiceOffsetSquared;  // (2 i - (side - 1))^2: four times the squared offset from the middle
    int32_t FCircleCells = 0;  // cells of zones 1 and 2
    int32_t FRingCells = 0;    // cells of zone 1
    mutable std::mutex FCenterOffsetLock;
    TPointDouble fCenterOffsetInMM;
};

}  // namespace zentrel
