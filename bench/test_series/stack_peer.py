# The image stack's processing in numpy: the frames (128 x pixels bytes in
# the file argv[1]) as a pixels x 128 matrix of doubles, the circular
# autocorrelation of every row by the real FFT, normalised to lag 0 (all ones
# for a row whose lag 0 is 0), the rows with a lag-1 correlation above 0.5
# and scaled values not all equal kept, the frames overwritten with the
# rounded scaled values (0 for dropped pixels) and mean, minimum and maximum
# per lag over the kept rows. Worked in blocks of pixels, as numpy is used on
# large data; prints "ms <median of 3 runs> kept <kept pixels> mean1 <mean
# of lag 1>".
import sys
import time

import numpy as np

LAGS = 128
BLOCK = 65536


def process(frames):
    pixels = frames.shape[1]
    out = np.empty_like(frames)
    total = np.zeros(LAGS)
    low = np.full(LAGS, 255.0)
    high = np.zeros(LAGS)
    kept = 0
    for first in range(0, pixels, BLOCK):
        m = frames[:, first:first + BLOCK].T.astype(np.float64)
        spectrum = np.fft.rfft(m, axis=1)
        ac = np.fft.irfft(spectrum.real ** 2 + spectrum.imag ** 2, n=LAGS, axis=1)
        lag0 = ac[:, 0].copy()
        dark = lag0 == 0
        lag0[dark] = 1.0
        r = ac / lag0[:, None]
        r[dark] = 1.0
        scaled = np.minimum(255.0, np.abs(r * 255.0))
        scaled[:, 0] = 255.0
        keep = (r[:, 1] > 0.5) & ~(scaled == scaled[:, :1]).all(axis=1)
        out[:, first:first + BLOCK] = np.where(keep[:, None], np.rint(scaled), 0).astype(np.uint8).T
        rows = scaled[keep]
        if len(rows):
            kept += len(rows)
            total += rows.sum(axis=0)
            low = np.minimum(low, rows.min(axis=0))
            high = np.maximum(high, rows.max(axis=0))
    mean = total / kept if kept else total
    return out, kept, mean, low, high


def main():
    frames = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(LAGS, -1)
    times = []
    for _ in range(3):
        start = time.perf_counter()
        _, kept, mean, _, _ = process(frames)
        times.append((time.perf_counter() - start) * 1000.0)
    times.sort()
    print("ms %.3f kept %d mean1 %.9f" % (times[1], kept, mean[1]))


main()
