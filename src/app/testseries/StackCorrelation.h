#pragma once
// The autocorrelation of an image stack in time: for every pixel, the
// circular autocorrelation of its 128 grey values over the frames, scaled so
// that lag 0 is 255 and lag j is min(255, 255 |r_j|). A pixel is kept when
// its lag-1 correlation r_1 is above 0.5 and its scaled values are not all
// equal (a pixel dark in every frame correlates to 1 everywhere and is
// dropped so). Each frame is then overwritten with the rounded scaled value
// of its lag at each kept pixel and 0 at the others, and the mean, minimum
// and maximum of every lag over the kept pixels are taken.
//
// The pixels are worked in blocks of consecutive pixels on the parallel loop
// (each block writes only its own pixels); the sums of the means are added
// block by block in pixel order, so the result does not depend on the number
// of threads.

#include <cstdint>
#include <vector>

namespace zentrel {

inline constexpr int StackLog2 = 7;
inline constexpr int StackFrameCount = 1 << StackLog2;  // 128
// The lags each kept pixel carries into the stack's FCS file (CF0 .. CF64).
inline constexpr int StackFcsLags = 65;

struct TStackCorrelation {
    // Per lag over the kept pixels: mean (0 without kept pixels), minimum
    // (255 without) and maximum (0 without).
    std::vector<double> Mean, Min, Max;
    // The kept pixels in ascending order, and for each its first
    // StackFcsLags scaled values, one row after the other.
    std::vector<int64_t> KeptPixels;
    std::vector<float> KeptLags;

    int64_t KeptCount() const { return int64_t(KeptPixels.size()); }
};

// Scales one pixel's StackFrameCount values in place into its scaled
// autocorrelation; false when the pixel is dropped (lag-1 correlation not
// above 0.5, or all scaled values equal). Row must hold StackFrameCount values.
bool ScalePixelCorrelation(std::vector<double>& Row);

// Frames: StackFrameCount grey images of Pixels bytes each, overwritten as
// described above. Raises Exception for another number of frames.
TStackCorrelation CorrelateStack(const std::vector<uint8_t*>& Frames, int64_t Pixels);

}  // namespace zentrel
