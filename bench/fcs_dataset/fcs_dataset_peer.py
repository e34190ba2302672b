"""The display-matrix steps and k-means of bench_fcs_dataset in numpy and
scikit-learn, on the same events. argv: events file (float32 rows of 12),
spillover file (float64 8 x 8, rows as in "$SPILLOVER"), centres file
(float32 8 x 12). Prints "step milliseconds" lines, medians of 3 runs."""
import sys
import time

import numpy as np
from sklearn.cluster import KMeans

PARS = 12
SPILL = list(range(2, 10))  # the compensated and logarithmic parameters


def median_ms(step, rounds=3):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        result = step()
        times.append((time.perf_counter() - start) * 1000)
    return sorted(times)[len(times) // 2], result


def compensate(events, inverse):
    out = events.copy()
    out[:, SPILL] = (out[:, SPILL].astype(np.float64) @ inverse).astype(np.float32)
    return out


def crop(m):
    n = m.shape[0]
    for j in range(PARS):
        col = m[:, j]
        q = np.partition(col, [n // 4, 3 * n // 4])
        q1, q3 = q[n // 4], q[3 * n // 4]
        lo = max(q1 - 1.5 * (q3 - q1), col.min())
        hi = min(q3 + 1.5 * (q3 - q1), col.max())
        np.clip(col, lo, hi, out=col)
    return m


def scale(m):
    stats = []
    for j in range(PARS):
        if j in SPILL:
            m[:, j] = np.arcsinh(m[:, j]) / np.log(10)
        stats.append((m[:, j].mean(dtype=np.float64), m[:, j].std(ddof=1, dtype=np.float64)))
    return m


def main():
    events = np.fromfile(sys.argv[1], dtype=np.float32).reshape(-1, PARS)
    spill = np.fromfile(sys.argv[2], dtype=np.float64).reshape(8, 8)
    centres = np.fromfile(sys.argv[3], dtype=np.float32).reshape(8, PARS)
    inverse = np.linalg.inv(spill)
    ms, compensated = median_ms(lambda: compensate(events, inverse))
    print("compensate", ms)
    ms, _ = median_ms(lambda: crop(compensated.copy()))
    print("crop", ms)
    cropped = crop(compensated.copy())
    ms, _ = median_ms(lambda: scale(cropped.copy()))
    print("scale", ms)
    ms, display = median_ms(lambda: scale(crop(compensate(events, inverse))))
    print("matrix", ms)
    km = KMeans(n_clusters=8, init=centres, n_init=1, algorithm="lloyd", tol=0, max_iter=300)
    data = np.ascontiguousarray(display)
    ms, fitted = median_ms(lambda: km.fit(data), 1)
    print("kmeans", ms, fitted.n_iter_)


if __name__ == "__main__":
    main()
