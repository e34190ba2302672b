#pragma once
// Image routines of the plate model's tools: the shrinking of byte images by
// block means, the squaring of images to an 8-bit N x N bitmap, an edge
// strength filter, the JPEG save and the blanking of a grey-value window.

#include "platform/numerics/MatrixTypes.h"

#include <QImage>
#include <QString>

namespace zentrel {

// A new matrix of (rows div factor) x (columns of row 0 div factor): each
// element the integer mean of its factor x factor block of B. Rows and columns
// beyond the last whole block are dropped; factor 1 (or less) gives a copy.
// In a ragged matrix the elements missing from a short row count as 0.
TByteMatrix ShrinkByteMatrix(const TByteMatrix& B, int factor);

// The image as an 8-bit grey-palette image: an 8-bit image keeps its indices
// (its palette ignored), a colour image gives the rounded mean of its channels.
QImage Grey8(const QImage& image);

// An 8-bit grey size x size bitmap from bmp. When bmp is already size x size
// it is switched to 8 bits in place (an 8-bit image keeps its indices as
// greys, its palette ignored; colour pixels become the mean of their
// channels) and returned, bmp keeping it. Otherwise bmp is stretched over the
// whole of a new size x size bitmap (aspect ratio not kept), bmp becomes a
// null image and the new bitmap is returned.
QImage SquareBitmap8(QImage& bmp, int size);

// The edge strength of B: the largest of the horizontal and vertical
// differences across each interior element and of the larger diagonal
// difference times 1/sqrt(2) (rounded, ties to even). The border rows and
// columns are 0. Raises Exception when a row is not as long as row 0.
TByteMatrix GradientMagnitude(const TByteMatrix& B);

// Saves the bitmap as a JPEG file with the default settings; a null bitmap
// does nothing. Raises Exception when the file cannot be written.
void SaveBitmapAsJpeg(const QImage& bitmap, const QString& fileName);

// In place on an 8-bit bitmap: every pixel below low or above high becomes 0.
// Raises Exception for a bitmap of another depth.
void ZeroOutsideRange(QImage& bitmap, int low, int high);

}  // namespace zentrel
