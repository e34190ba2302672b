/*
 * Sorts a list of sample pointers by one chosen key. Sort stores the key and direction, then
 * std::sort calls Compare, which picks the field through CompareBy and turns the sign for
 * descending order. The samples themselves do not move.
 */
#include "analysis/plates/SortSampleList.h"

#include "analysis/plates/Sample.h"

#include <algorithm>
#include <cmath>

namespace zentrel {

namespace {

template <typename T>
int Order(T a, T b) {
    return a > b ? 1 : (a < b ? -1 : 0);
}

// A total order, so that the sort stays within its bounds whatever the values.
int Order(double a, double b) {
    // Compares the flags "is a number": NaN against 3 becomes false against true, hence -1.
    if (std::isnan(a) || std::isnan(b)) return Order(!std::isnan(a), !std::isnan(b));
    // The explicit template argument selects the template above; a plain call would recurse into
    // this overload.
    return Order<double>(a, b);
}

int CompareBy(TSortOrder order, const TSample& a, const TSample& b) {
    switch (order) {
        case TSortOrder::soNone: return 0;
        case TSortOrder::soNumber: return Order(a.xydr.ind, b.xydr.ind);
        case TSortOrder::soClass: return Order(a.ClassN, b.ClassN);
        case TSortOrder::soProbability: return Order(a.probability, b.probability);
        case TSortOrder::soX: return Order(a.xydr.X, b.xydr.X);
        case TSortOrder::soY: return Order(a.xydr.Y, b.xydr.Y);
        case TSortOrder::soDiameter: return Order(a.xydr.D, b.xydr.D);
        case TSortOrder::soRoundness: return Order(a.xydr.R, b.xydr.R);
        case TSortOrder::soCenterX: return Order(a.CenterX, b.CenterX);
        case TSortOrder::soCenterY: return Order(a.CenterY, b.CenterY);
    }
    return 0;
}

}  // namespace

int TSortSampleList::Compare(const TSample& Item1, const TSample& Item2) const {
    const int result = CompareBy(SortOrder, Item1, Item2);
    // Equal stays 0 when negated, so the descending order remains valid for std::sort.
    return Desc ? -result : result;
}

void TSortSampleList::Sort(TSortOrder Order, bool Descending) {
    // Must be stored before sorting, because Compare reads both members.
    SortOrder = Order;
    Desc = Descending;
    std::sort(FItems.begin(), FItems.end(),
              [this](const TSample* a, const TSample* b) { return Compare(*a, *b) < 0; });
}

}  // namespace zentrel
