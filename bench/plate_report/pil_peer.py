#!/usr/bin/python3
"""The Pillow peer of the plate-report benchmark.

Arguments: the plate image file (8-bit grey pixels, row by row), its side,
the ring file (one line "cx cy r w" per colony, in the pixels of the picture
4 times the image) and the output folder. The image is stretched to 4 times
its side without smoothing, made RGB, ringed and saved as a JPEG at quality
75. Prints the mean seconds per run.
"""
import os
import sys
import time

from PIL import Image, ImageDraw

path, side, rings_path, out = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
with open(path, "rb") as f:
    grey = Image.frombytes("L", (side, side), f.read())
with open(rings_path) as f:
    rings = [tuple(int(v) for v in line.split()) for line in f if line.strip()]
colours = [(230, 25, 75), (60, 180, 75), (0, 130, 200), (245, 130, 48), (145, 30, 180), (255, 0, 0)]

runs = 3
t = time.perf_counter()
for _ in range(runs):
    picture = grey.resize((side * 4, side * 4), Image.NEAREST).convert("RGB")
    draw = ImageDraw.Draw(picture)
    for i, (cx, cy, r, w) in enumerate(rings):
        half = r + w
        draw.ellipse((cx - half, cy - half, cx + half, cy + half), outline=colours[i % len(colours)], width=w)
    picture.save(os.path.join(out, "PlateImage.jpg"), quality=75)
print((time.perf_counter() - t) / runs)
