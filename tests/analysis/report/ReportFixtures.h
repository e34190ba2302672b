#pragma once
// Plates for the report tests: a grey plate image at a chosen resolution and
// samples placed in plate millimetres.

#include "analysis/plates/Plate.h"

#include <QImage>
#include <memory>

namespace zentrel::test {

inline TPlate& WithImage(TPlate& plate, int width, int height, double dpm, int grey = 128) {
    plate.Image = QImage(width, height, QImage::Format_RGB32);
    plate.Image.fill(QColor(grey, grey, grey));
    plate.DPM = dpm;
    return plate;
}

inline TSample& AddSample(TPlate& plate, int32_t ClassN, double X, double Y, double D, bool Checked = true) {
    auto s = std::make_unique<TSample>();
    s->ClassN = ClassN;
    s->xydr.ind = plate.Count();
    s->xydr.X = X;
    s->xydr.Y = Y;
    s->xydr.D = D;
    s->Checked = Checked;
    return plate.Add(std::move(s));
}

}  // namespace zentrel::test
