#pragma once
// A window of Doubles kept sorted ascending, for sliding rank filters: values
// enter and leave one at a time, so each step costs a short shift instead of
// a new sort. The operations are inline: a filter calls them once per pixel.

#include <cstring>
#include <vector>

namespace zentrel {

class TSortedWindow {
public:
    explicit TSortedWindow(int capacity) : FValues(capacity > 0 ? capacity : 1) {}

    void Clear() { FCount = 0; }
    int Count() const { return FCount; }
    double At(int q) const { return FValues[q]; }
    const double* Data() const { return FValues.data(); }

    void Insert(double value) {
        double* a = FValues.data();
        int i = FCount;
        while (i > 0 && a[i - 1] > value) {
            a[i] = a[i - 1];
            --i;
        }
        a[i] = value;
        ++FCount;
    }

    // Removes one element equal to value; the value must be in the window.
    void Remove(double value) {
        double* a = FValues.data();
        for (int i = Find(value); i + 1 < FCount; ++i) a[i] = a[i + 1];
        --FCount;
    }

    // Remove(out) followed by Insert(in): the values between the two places
    // move by one in a single block move.
    void Replace(double out, double in) {
        double* a = FValues.data();
        const int i = Find(out);
        const int j = Find(in);
        if (j > i) {
            std::memmove(a + i, a + i + 1, sizeof(double) * (j - 1 - i));
            a[j - 1] = in;
        } else {
            std::memmove(a + j + 1, a + j, sizeof(double) * (i - j));
            a[j] = in;
        }
    }

private:
    // Index of the first element not below value (a branch-free binary search).
    int Find(double value) const {
        const double* base = FValues.data();
        int n = FCount;
        while (n > 1) {
            const int half = n / 2;
            base = base[half - 1] < value ? base + half : base;
            n -= half;
        }
        return static_cast<int>(base - FValues.data()) + (n == 1 && *base < value);
    }

    std::vector<double> FValues;
    int FCount = 0;
};

}  // namespace zentrel
