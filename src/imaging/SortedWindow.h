#pragma once
// A window of Doubles kept sorted ascending, for sliding rank filters: values
// enter and leave one at a time, so each step costs a short shift instead of
// a new sort.

#include <vector>

namespace zentrel {

class TSortedWindow {
public:
    explicit TSortedWindow(int capacity) : FValues(capacity > 0 ? capacity : 1) {}

    void Clear() { FCount = 0; }
    int Count() const { return FCount; }
    double At(int q) const { return FValues[q]; }
    const double* Data() const { return FValues.data(); }

    void Insert(double value);
    // Removes one element equal to value; the value must be in the window.
    void Remove(double value);
    // Remove(out) followed by Insert(in), in one shift.
    void Replace(double out, double in);

private:
    int Find(double value) const;

    std::vector<double> FValues;
    int FCount = 0;
};

}  // namespace zentrel
