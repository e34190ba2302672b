/*
 * Keeps the first FCount entries of a buffer of fixed size in ascending order by shifting
 * neighbours; what lies behind them is left over and must not be read.
 */
#include "imaging/SortedWindow.h"

#include <algorithm>

namespace zentrel {

int TSortedWindow::Find(double value) const {
    return static_cast<int>(std::lower_bound(FValues.data(), FValues.data() + FCount, value) -
                            FValues.data());
}

// The buffer does not grow, so there must be room for one more value.
void TSortedWindow::Insert(double value) {
    double* a = FValues.data();
    int i = FCount;
    while (i > 0 && a[i - 1] > value) {
        a[i] = a[i - 1];
        --i;
    }
    a[i] = value;
    ++FCount;
}

void TSortedWindow::Remove(double value) {
    double* a = FValues.data();
    for (int i = Find(value); i + 1 < FCount; ++i) a[i] = a[i + 1];
    --FCount;
}

// Only the entries between the old and the new place move: in 1, 3, 5, 8 replacing 3 by 6 shifts
// the 5 left and gives 1, 5, 6, 8.
void TSortedWindow::Replace(double out, double in) {
    double* a = FValues.data();
    int i = Find(out);
    if (in > a[i]) {
        while (i + 1 < FCount && a[i + 1] < in) {
            a[i] = a[i + 1];
            ++i;
        }
    } else {
        while (i > 0 && a[i - 1] > in) {
            a[i] = a[i - 1];
            --i;
        }
    }
    a[i] = in;
}

}  // namespace zentrel
