#pragma once
// Builders of small classification projects: plates of checked samples with
// given feature rows, and plate lists of them as classes.

#include "analysis/plates/PlateList.h"
#include "analysis/project/ClassList.h"
#include "imaging/images/ULumoBitmap.h"

#include <memory>

namespace zentrel::test {

// A sample whose features are one item holding row.
inline std::unique_ptr<TSample> FeatureSample(const TDoubleVector& row, float x) {
    auto s = std::make_unique<TSample>();
    s->Checked = true;
    s->xydr.X = x;
    auto fd = std::make_unique<TFeatureData>();
    fd->FeatureID = FeatureIdFromText(QStringLiteral("ROWS"));
    fd->Data = row;
    s->FeaturesNew.Add(std::move(fd));
    return s;
}

// A plate with one checked sample per row (the barcode is not in the plate
// stream, so it stays empty); the first sample's x makes the hash its own.
inline std::unique_ptr<TPlate> FeaturePlate(const TDoubleMatrix& rows, const QString& name, float x = 1) {
    auto p = std::make_unique<TPlate>();
    p->PlateName = name;
    for (const auto& r : rows) p->Add(FeatureSample(r, x++));
    return p;
}

inline std::unique_ptr<TPlateList> FeatureClass(const QString& name, const TDoubleMatrix& rows) {
    auto list = std::make_unique<TPlateList>();
    list->cname = name;
    auto plate = FeaturePlate(rows, name + QStringLiteral("-plate"));
    list->Add(plate);
    return list;
}

// A checked sample whose image is a disc of brightness a on black, with
// pixel (0, 0) = a and (0, 1) = b for an extractor that reads them.
inline std::unique_ptr<TSample> ImageSample(uint8_t a, uint8_t b, float x) {
    auto s = std::make_unique<TSample>();
    s->Checked = true;
    s->xydr.X = x;
    const int side = TSample::ImageSide;
    TByteMatrix rows(size_t(side), TByteVector(size_t(side), 0));
    for (int y = 0; y < side; ++y)
        for (int k = 0; k < side; ++k)
            if ((y - side / 2) * (y - side / 2) + (k - side / 2) * (k - side / 2) < 150 * 150)
                rows[size_t(y)][size_t(k)] = a;
    rows[0][0] = a;
    rows[1][0] = b;
    auto image = std::make_unique<TSampleBitmap>();
    image->Assign(rows);
    s->SetImage(std::move(image));
    return s;
}

}  // namespace zentrel::test
