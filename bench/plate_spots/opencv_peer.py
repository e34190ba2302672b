#!/usr/bin/python3
"""The OpenCV peer of the plate-spot benchmark.

Arguments: the image file (float64 pixels, row by row), its side and the
threshold. The pixels are rounded to bytes and thresholded as the colony
finder does (at or above the threshold and not 255: foreground), then
cv2.connectedComponentsWithStats with 8-connectivity is timed on that
image. Prints the mean seconds per call and the number of components
(the background not counted).
"""
import sys
import time

import cv2
import numpy as np

path, side, threshold = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
grey = np.clip(np.rint(np.fromfile(path, dtype=np.float64)), 0, 255).astype(np.uint8).reshape(side, side)
binary = np.where((grey >= threshold) & (grey != 255), 255, 0).astype(np.uint8)

runs = 20
count = 0
t = time.perf_counter()
for _ in range(runs):
    count, labels, stats, centroids = cv2.connectedComponentsWithStats(binary, connectivity=8)
seconds = (time.perf_counter() - t) / runs
print(seconds, count - 1)
