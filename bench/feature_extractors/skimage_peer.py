# scikit-image's peer of THaralick: the co-occurrence matrix of the image at
# distance 1 over the angles 0 and pi/2 with 16 levels, symmetric, and its
# properties, timed per image. argv: the image file (512 x 512 bytes) and the
# number of repetitions. Prints the seconds per image.
import sys
import time

import numpy as np
from skimage.feature import graycomatrix, graycoprops

image = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(512, 512) >> 4
repeats = int(sys.argv[2])
start = time.perf_counter()
for _ in range(repeats):
    P = graycomatrix(image, [1], [0, np.pi / 2], levels=16, symmetric=True)
    M = (P[:, :, 0, 0] + P[:, :, 0, 1]).astype(np.float64)
    M[0, 0] = 0
    M[15, 15] = 0
    props = [graycoprops(M[:, :, None, None], p) for p in
             ("ASM", "contrast", "correlation", "dissimilarity", "energy", "homogeneity")]
print((time.perf_counter() - start) / repeats)
