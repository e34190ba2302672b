/*
 * Installs itself as the curve display on construction and stores each curve with its caption at
 * the same index; integer curves are converted to doubles and take the same path.
 */
#pragma once
// A curve display that keeps the curves the clustering shows.

#include "analysis/clustering/CurveDisplay.h"

#include <vector>

namespace zentrel::test {

class TCurveRecorder : public TCurveDisplay {
public:
    TCurveRecorder() { SetCurveDisplay(this); }
    // Without this the clustering would go on calling a destroyed recorder.
    ~TCurveRecorder() override { SetCurveDisplay(nullptr); }
    void ShowCurve(const TDoubleVector& data, const QString& caption) override {
        Curves.push_back(data);
        Captions.push_back(caption);
    }
    void ShowCurve(const TIntVector& data, const QString& caption) override {
        ShowCurve(TDoubleVector(data.begin(), data.end()), caption);
    }
    std::vector<TDoubleVector> Curves;
    std::vector<QString> Captions;
};

}  // namespace zentrel::test
