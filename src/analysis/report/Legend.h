#pragma once
// TLegend: the key of a ringed plate picture. One row per class with its
// colour, name and the number of colonies counted for it; Total counts every
// entry, negative classes included, so the shares show how much of the plate
// each class covers.

#include "core/graphics/ColorTypes.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

namespace zentrel {

class TLegend {
public:
    static constexpr int GrowBy = 8;

    // Total + 1 always; a negative class adds nothing more; a listed class
    // gets its count raised (its first colour and name stay); a new class
    // becomes a row with count 1.
    void Add(int32_t ClassN, TColor Color, const QString& cName);
    int Count() const { return fCount; }
    // The share column of a row: "(" + its rounded percentage of Total + "%) ".
    QString ShareText(int row) const;
    // A new picture of the legend in the default font; a null image without rows.
    QImage Image() const;

    std::vector<int32_t> Classes;
    std::vector<TColor> Cols;
    std::vector<QString> Names;
    int fCount = 0;
    int Total = 0;
    std::vector<int32_t> Counts;

private:
    void Grow();
};

}  // namespace zentrel
